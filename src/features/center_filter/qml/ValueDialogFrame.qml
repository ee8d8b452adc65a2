import QtQuick
import Quonta.Theme
import Quonta.Widgets

// The frame of a value dialog: a frosted panel with the kind's icon, the title and a close
// button over a thin divider, then the dialog's own body.
Item {
    id: frame
    property string title
    property string icon
    default property alias body: holder.data
    signal closeRequested()

    width: 300

    GlassModalContainer {
        anchors.fill: parent
        blurSigma: 6
        showAmbientGlow: true
    }
    Item {
        id: header
        width: frame.width
        height: 44
        MaterialIcon {
            id: glyph
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            name: frame.icon
            size: 16
            color: Theme.colorScheme.primary
        }
        Text {
            objectName: "valueDialogTitle"
            anchors.left: glyph.right
            anchors.leftMargin: 8
            anchors.right: close.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: frame.title
            elide: Text.ElideRight
            font.family: Typography.family
            font.pixelSize: 14
            font.weight: 600
            color: Theme.colorScheme.onSurface
        }
        QuontaHoverable {
            id: close
            objectName: "valueDialogClose"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            height: 28
            borderRadius: 16
            hoverScale: 1.15
            tapAction: () => frame.closeRequested()
            Item {
                width: 28
                height: 28
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "close"
                    size: 16
                    opacity: 0.5
                    color: Theme.colorScheme.onSurface
                }
            }
        }
    }
    Rectangle {
        y: header.height
        x: 12
        width: frame.width - 24
        height: 0.5
        color: Colors.withAlpha(Theme.colorScheme.outline, 0.5)
    }
    Item {
        id: holder
        x: 12
        y: header.height + 8
        width: frame.width - 24
        height: frame.height - y - 8
    }
}
