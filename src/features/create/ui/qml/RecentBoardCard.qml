import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.Create

// One of the library's boards on the landing: 242 high in the grid with the board's miniature
// on top, 82 in the list with a board tile; then the title over the item count and the date.
Rectangle {
    id: card

    property string title
    property int itemCount: 0
    property string date
    property list<rect> itemRects
    property bool listForm: false
    signal activated()

    readonly property var texts: Localization.current

    height: listForm ? 82 : 242
    radius: 14
    color: hover.hovered ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.07) : Colors.withAlpha(Theme.colorScheme.onSurface, 0.04)
    border.width: 1
    border.color: hover.hovered ? Colors.withAlpha(Theme.colorScheme.primary, 0.6) : Colors.withAlpha(Theme.colorScheme.outlineVariant, 0.6)

    Item {
        id: miniature
        visible: !card.listForm
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8
        height: card.height - 82 - 8
        Rectangle {
            anchors.fill: parent
            radius: 10
            color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.04)
        }
        SavedBoardPreview {
            objectName: "recentBoardPreview"
            anchors.fill: parent
            visible: card.itemRects.length > 0
            itemRects: card.itemRects
            color: Theme.colorScheme.primary
        }
        MaterialIcon {
            anchors.centerIn: parent
            visible: card.itemRects.length === 0
            name: "dashboard_customize"
            size: 36
            color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.35)
        }
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.bottom: parent.bottom
        height: 82
        spacing: 12
        Rectangle {
            visible: card.listForm
            anchors.verticalCenter: parent.verticalCenter
            width: 50
            height: 50
            radius: 10
            color: Colors.withAlpha(Theme.colorScheme.primary, 0.14)
            MaterialIcon {
                anchors.centerIn: parent
                name: "dashboard_customize"
                size: 24
                color: Theme.colorScheme.primary
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 36 - (card.listForm ? 62 : 0)
            spacing: 4
            Text {
                objectName: "recentBoardTitle"
                width: parent.width
                text: card.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Typography.family
                font.pixelSize: Typography.subtitle
                font.weight: 600
                color: Theme.colorScheme.onSurface
            }
            Text {
                objectName: "recentBoardLine"
                width: parent.width
                text: card.texts.text("boardItemCount").replace("{count}", card.itemCount) + " · " + card.date
                elide: Text.ElideRight
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Theme.colorScheme.onSurfaceVariant
            }
        }
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"
            size: 22
            color: Theme.colorScheme.onSurfaceVariant
        }
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: card.activated() }
}
