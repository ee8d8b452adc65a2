pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.Boards
import Quonta.Create

// The create page's landing over the theme's background: the heading, the new-board card, the
// section bar (search, sort, refresh, grid or list) and the library's boards.
Item {
    id: landing

    required property CreatePageModel model

    readonly property var texts: Localization.current

    QuontaAppBackdrop { anchors.fill: parent }

    Flickable {
        id: scroller
        objectName: "createLandingScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 64
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            x: 40
            y: 32
            width: scroller.width - 80
            spacing: 20

            Column {
                spacing: 6
                Text {
                    text: landing.texts.text("createTitle")
                    font.family: Typography.family
                    font.pixelSize: Typography.display
                    font.weight: 700
                    color: Theme.colorScheme.onSurface
                }
                Text {
                    text: landing.texts.text("createSubtitle")
                    font.family: Typography.family
                    font.pixelSize: Typography.bodyLarge
                    color: Theme.colorScheme.onSurfaceVariant
                }
            }

            NewDocumentCard {
                objectName: "createNewBoardCard"
                width: Math.min(560, column.width)
                title: landing.texts.text("createNewBoard")
                text: landing.texts.text("createNewBoardText")
                onActivated: landing.model.newBoard()
            }

            Flow {
                id: sectionBar
                width: column.width
                spacing: 12
                Item {
                    width: 180
                    height: 40
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: landing.texts.text("createRecentBoards")
                        font.family: Typography.family
                        font.pixelSize: Typography.titleLarge
                        font.weight: 600
                        color: Theme.colorScheme.onSurface
                    }
                }
                TextField {
                    objectName: "createSearchField"
                    width: column.width >= 600 ? 280 : 200
                    height: 40
                    leftPadding: 36
                    placeholderText: landing.texts.text("createSearch")
                    placeholderTextColor: Colors.withAlpha(Theme.colorScheme.onSurface, 0.45)
                    color: Theme.colorScheme.onSurface
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    text: landing.model.query
                    onTextEdited: landing.model.query = text
                    background: Rectangle {
                        radius: 10
                        color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.06)
                        border.width: 1
                        border.color: Colors.withAlpha(Theme.colorScheme.outlineVariant, 0.6)
                        MaterialIcon {
                            anchors.left: parent.left
                            anchors.leftMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            name: "search"
                            size: 18
                            color: Theme.colorScheme.onSurfaceVariant
                        }
                    }
                }
                ComboBox {
                    id: sortChoice
                    objectName: "createSortChoice"
                    width: 190
                    height: 40
                    flat: true
                    model: [landing.texts.text("createSortDate"), landing.texts.text("createSortName")]
                    currentIndex: landing.model.sortByName ? 1 : 0
                    onActivated: (index) => landing.model.sortByName = index === 1
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    contentItem: Text {
                        leftPadding: 8
                        text: sortChoice.displayText
                        verticalAlignment: Text.AlignVCenter
                        font: sortChoice.font
                        color: Theme.colorScheme.onSurface
                    }
                }
                BoardIconButton {
                    objectName: "createRefresh"
                    y: 4
                    icon: "refresh"
                    message: landing.texts.text("createRefresh")
                    onActivated: landing.model.refresh()
                }
                BoardIconButton {
                    objectName: "createGridView"
                    y: 4
                    icon: "grid_view"
                    selected: !landing.model.listView
                    message: landing.texts.text("createGridView")
                    onActivated: landing.model.listView = false
                }
                BoardIconButton {
                    objectName: "createListView"
                    y: 4
                    icon: "view_list"
                    selected: landing.model.listView
                    message: landing.texts.text("createListView")
                    onActivated: landing.model.listView = true
                }
            }

            Item {
                width: column.width
                height: 120
                visible: landing.model.status === CreatePageModel.Loading
                QuontaBusyIndicator {
                    anchors.centerIn: parent
                    running: parent.visible
                    implicitWidth: 28
                    implicitHeight: 28
                }
            }
            RecentBoardsNotice {
                objectName: "createBoardsFailed"
                width: column.width
                visible: landing.model.status === CreatePageModel.Failed
                icon: "error"
                title: landing.texts.text("boardsUnavailable")
                text: landing.texts.text("createBoardsFailedText")
            }
            RecentBoardsNotice {
                objectName: "createNoBoards"
                width: column.width
                visible: landing.model.status === CreatePageModel.Ready && !landing.model.hasBoards
                icon: "dashboard_customize"
                title: landing.texts.text("createNoBoards")
                text: landing.texts.text("createNoBoardsText")
                buttonLabel: landing.texts.text("createNewBoard")
                onActivated: landing.model.newBoard()
            }
            Item {
                objectName: "createNoMatch"
                width: column.width
                height: 120
                visible: landing.model.status === CreatePageModel.Ready && landing.model.hasBoards && landing.model.boards.count === 0
                Text {
                    anchors.centerIn: parent
                    text: landing.texts.text("createNoMatch")
                    font.family: Typography.family
                    font.pixelSize: Typography.bodyLarge
                    color: Theme.colorScheme.onSurfaceVariant
                }
            }
            Flow {
                id: boardFlow
                objectName: "createBoards"
                width: column.width
                visible: landing.model.status === CreatePageModel.Ready && landing.model.boards.count > 0
                spacing: landing.model.listView ? 8 : 14
                readonly property real cardWidth: landing.model.listView ? width : landing.model.cardWidthFor(width)
                Repeater {
                    model: landing.model.boards
                    delegate: RecentBoardCard {
                        required property string boardId
                        required title
                        required itemCount
                        required date
                        required itemRects
                        objectName: "recentBoardCard"
                        width: boardFlow.cardWidth
                        listForm: landing.model.listView
                        onActivated: landing.model.openBoard(boardId)
                    }
                }
            }
        }
    }
}
