import QtQuick
import Quonta.Widgets

// The tile of an asset without any picture: its kind's gradient and icon.
DiagonalGradientBox {
    id: tile
    property string icon: "insert_drive_file"
    property int iconSize: 64
    property real borderRadius: 12

    start: "#64748B"
    end: "#1E293B"
    radius: borderRadius
    MaterialIcon {
        anchors.centerIn: parent
        name: tile.icon
        size: tile.iconSize
        color: Qt.rgba(1, 1, 1, 0.55)
    }
}
