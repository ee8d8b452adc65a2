import QtQuick
import QtQuick.Controls.Basic
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// The folder search: every keystroke narrows the tree at once; the clear button ends it.
Item {
    id: bar
    property var panel: null // LibraryPanelState
    readonly property string query: panel ? panel.searchQuery : ""
    readonly property var texts: Localization.current

    height: 48
    // A search changed elsewhere (a library switch resets it) shows in the field.
    onQueryChanged: if (field.text !== query) field.text = query

    Rectangle {
        x: 12
        y: 8
        width: bar.width - 24
        height: 32
        radius: 6
        color: Colors.withAlpha(Theme.colorScheme.onSurface, hover.hovered ? 0.1 : 0.05)
        border.width: 1
        border.color: hover.hovered ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.2) : "transparent"
        HoverHandler { id: hover }

        MaterialIcon {
            id: searchIcon
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: 16
            color: Theme.colorScheme.onSurfaceVariant
        }
        TextField {
            id: field
            objectName: "folderSearchField"
            anchors.left: searchIcon.right
            anchors.leftMargin: 6
            anchors.right: clear.visible ? clear.left : parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            padding: 0
            background: null
            text: bar.query
            placeholderText: bar.texts.text("folderSearchHint")
            placeholderTextColor: Colors.withAlpha(Theme.colorScheme.onSurface, 0.4)
            font.family: Typography.family
            font.pixelSize: 12
            color: Theme.current.primaryTextColor
            onTextEdited: if (bar.panel) bar.panel.setSearchQuery(text)
        }
        QuontaTooltip {
            id: clear
            visible: field.text.length > 0
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            message: bar.texts.text("folderSearchClear")
            QuontaHoverable {
                objectName: "folderSearchClear"
                anchors.fill: parent
                borderRadius: 10
                hoverScale: 1.15
                tapAction: () => {
                    field.text = ""
                    if (bar.panel)
                        bar.panel.setSearchQuery("")
                }
                Item {
                    width: 20
                    height: 20
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: "close"
                        size: 14
                        color: Theme.colorScheme.onSurfaceVariant
                    }
                }
            }
        }
    }
}
