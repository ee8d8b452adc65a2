import QtQuick
import Quonta.Theme
import Quonta.Widgets

// A section's title row: the title, its count, a chevron while the pointer is over it, and an
// optional add button. A tap anywhere on it flips the section.
Item {
    id: header
    property string title
    property bool expanded: true
    property int count: -1
    property bool canAdd: false
    property string addTooltip
    signal toggled()
    signal addRequested()

    implicitHeight: 32
    height: 32

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: header.toggled()
    }

    Row {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0
        Text {
            objectName: "sectionTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, header.width - 80)
            text: header.title
            elide: Text.ElideRight
            font.family: Typography.family
            font.pixelSize: 11
            font.weight: 600
            font.letterSpacing: 0.5
            color: Theme.current.secondaryTextColor
        }
        Item { width: 6; height: 1 }
        Text {
            objectName: "sectionCount"
            visible: header.count >= 0
            anchors.verticalCenter: parent.verticalCenter
            text: String(header.count)
            font.family: Typography.family
            font.pixelSize: 10
            font.weight: 500
            color: Colors.withAlpha(Theme.colorScheme.onSurfaceVariant, 0.7)
        }
        Item { width: header.count >= 0 ? 4 : 0; height: 1 }
        Item {
            width: 16
            height: 16
            anchors.verticalCenter: parent.verticalCenter
            MaterialIcon {
                anchors.centerIn: parent
                visible: hover.hovered
                name: header.expanded ? "expand_more" : "chevron_right"
                size: 16
                color: Theme.colorScheme.onSurfaceVariant
            }
        }
    }

    QuontaTooltip {
        visible: header.canAdd
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        width: 24
        height: 24
        message: header.addTooltip
        QuontaHoverable {
            objectName: "sectionAddButton"
            anchors.fill: parent
            borderRadius: 12
            tapAction: () => header.addRequested()
            Item {
                width: 24
                height: 24
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "add"
                    size: 14
                    color: Theme.colorScheme.onSurfaceVariant
                }
            }
        }
    }
}
