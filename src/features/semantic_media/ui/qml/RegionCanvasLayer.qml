pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.SemanticMedia
import Quonta.Theme

// The region editor canvas over the picture, and the menu that picks one of several regions
// under a click. Lies in the viewer's zoomed content; `viewScale` is the viewer's zoom.
Item {
    id: layer
    property RegionToolHost host: null
    property real viewScale: 1
    readonly property bool panning: canvas.panning

    RegionEditorCanvas {
        id: canvas
        objectName: "regionEditorCanvas"
        anchors.fill: parent
        host: layer.host
        viewScale: layer.viewScale
        accent: Theme.colorScheme.primary
        focus: true
        Component.onCompleted: forceActiveFocus()
        onChooserRequested: (labels, x, y) => {
            chooser.labels = labels
            chooser.picked = -1
            chooser.popup(canvas, x, y)
        }
    }

    Menu {
        id: chooser
        objectName: "regionChooser"
        property var labels: []
        property int picked: -1
        onClosed: canvas.choose(picked)
        Repeater {
            model: chooser.labels
            MenuItem {
                required property string modelData
                required property int index
                height: 48
                text: modelData
                onTriggered: chooser.picked = index
            }
        }
    }
}
