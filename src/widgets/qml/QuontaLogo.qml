import QtQuick
import Quonta.Theme

// The logo tile. The program's tiles: 68 with padding 9 and radius 19 on 0xFF1A1D24, and 32
// or 44 with padding 4 and radius 8.
Item {
    id: root

    property real size: 44
    property real padding: 4
    property real radius: 8
    property var background: undefined

    readonly property bool dark: Theme.colorScheme.isDark

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size

    BoxShadow {
        color: root.dark ? Qt.rgba(Theme.colorScheme.primary.r, Theme.colorScheme.primary.g, Theme.colorScheme.primary.b, 0.18)
                         : Colors.shade(0.1)
        blur: root.dark ? 6 : 4
        spread: root.dark ? -1 : 0
        offsetY: root.dark ? 1 : 2
        radius: root.radius
    }
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: root.background !== undefined ? root.background : (root.dark ? "transparent" : Colors.darkTile)
        antialiasing: true
    }
    Image {
        anchors.fill: parent
        anchors.margins: root.padding
        source: "qrc:/Quonta/Widgets/assets/images/logo.png"
        fillMode: Image.PreserveAspectFit
        sourceSize.width: 256
        sourceSize.height: 256
        smooth: true
        mipmap: true
    }
}
