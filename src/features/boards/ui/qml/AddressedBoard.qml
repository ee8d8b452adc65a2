import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.Boards

// A board item shown in the detail view: the board's workspace in place, a spinner while it
// loads, "Boards unavailable" with Try again when it cannot be loaded.
Item {
    id: root

    property string boardId
    signal closed()

    readonly property var texts: Localization.current

    AddressedBoardModel {
        id: board
        boardId: root.boardId
        onClosed: root.closed()
    }

    QuontaBusyIndicator {
        anchors.centerIn: parent
        visible: board.status === AddressedBoardModel.Loading
        running: visible
        implicitWidth: 32
        implicitHeight: 32
    }
    Column {
        objectName: "addressedBoardUnavailable"
        anchors.centerIn: parent
        visible: board.status === AddressedBoardModel.Unavailable
        spacing: 12
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.texts.text("boardsUnavailable")
            font.family: Typography.family
            font.pixelSize: Typography.title
            color: Theme.colorScheme.onSurface
        }
        QuontaButton {
            objectName: "addressedBoardRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            variant: QuontaButton.Variant.Text
            label: root.texts.text("boardTryAgain")
            action: () => board.retry()
        }
    }
    Loader {
        anchors.fill: parent
        active: board.workspace !== null
        // Qt 6.4 refuses bound components in a Loader, hence the unqualified lookups.
        sourceComponent: BoardWorkspace {
            model: board.workspace // qmllint disable unqualified
            backLabel: root.texts.text("boardBack") // qmllint disable unqualified
        }
    }
}
