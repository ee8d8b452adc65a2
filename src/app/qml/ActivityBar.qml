import QtQuick
import Quonta.Widgets

// The workspace switcher column; the workspace shell fills it in. Until then it carries the
// logo tile.
Item {
    QuontaLogo {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 10
        size: 32
        padding: 4
        radius: 8
    }
}
