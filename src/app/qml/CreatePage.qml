import QtQuick
import Quonta.Widgets

// The create workspace; the boards feature fills it in.
Item {
    QuontaGlassContainer {
        anchors.fill: parent
        surface: QuontaGlassContainer.Canvas
    }
}
