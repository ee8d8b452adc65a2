import QtQuick
import Quonta.Shell
import Quonta.Theme
import Quonta.Icons
import Quonta.Widgets

// The library picker of the title bars: the open library's icon and name; a press opens the
// library menu at the pointer.
Item {
    id: selector

    // A long name shrinks to this and ends with an ellipsis; the whole name is then its tooltip.
    property real maximumLabelWidth: 260
    // The width that shows the whole name: the title bar makes room for it where it can.
    readonly property real wantedWidth: name.implicitWidth + 66

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 8

    LibraryDropdown { id: dropdown }

    Row {
        id: row
        x: 8
        y: 4
        spacing: 0
        QuontaIcon {
            anchors.verticalCenter: parent.verticalCenter
            size: 18
            iconId: dropdown.iconId !== "" ? dropdown.iconId : "material:folder_open"
            color: dropdown.iconId !== "" && dropdown.hasIconColor ? dropdown.iconColor : Theme.current.secondaryTextColor
        }
        Item { width: 8; height: 1 }
        QuontaTooltip {
            anchors.verticalCenter: parent.verticalCenter
            width: name.width
            height: name.height
            message: name.truncated ? dropdown.label : ""
            Text {
                id: name
                objectName: "libraryName"
                width: Math.min(implicitWidth, selector.maximumLabelWidth)
                text: dropdown.label
                elide: Text.ElideRight
                font.family: Typography.family
                font.pixelSize: Typography.bodyLarge
                font.weight: Font.DemiBold
                color: Theme.current.primaryTextColor
            }
        }
        Item { width: 4; height: 1 }
        // The drop-down arrow is no library icon: one of the interface's own glyphs.
        QuontaIcon {
            anchors.verticalCenter: parent.verticalCenter
            size: 20
            iconId: "ui:arrow_drop_down"
            color: Theme.current.secondaryTextColor
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onPressed: (mouse) => {
            const p = selector.mapToItem(null, mouse.x, mouse.y)
            dropdown.press(selector, p.x, p.y)
        }
    }
}
