import QtQuick
import Quonta.Widgets

// The extensions workspace; the plug-in feature fills it in.
Item {
    QuontaGlassContainer {
        anchors.fill: parent
        surface: QuontaGlassContainer.Canvas
    }
}
