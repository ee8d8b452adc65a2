pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.SemanticMedia
import Quonta.Theme

// The region editor canvas over the picture, and the menu that picks one of several regions
// under a click. Lies in the viewer's zoomed content; `viewScale` is the viewer's zoom.
Item {
    id: regionLayer
    property RegionToolHost host: null
    property real viewScale: 1
    readonly property bool panning: canvas.panning

    // Kept as a picture at the screen's resolution while one fits a texture (past that zoom
    // drawn straight), so frames that change only the edited region do not draw every saved
    // outline again.
    RegionSavedOutlines {
        id: outlines
        readonly property real density: regionLayer.viewScale * Screen.devicePixelRatio
        anchors.fill: parent
        canvas: canvas
        visible: canvas.visible
        layer.enabled: width * density <= 4096 && height * density <= 4096
        layer.textureSize: Qt.size(Math.ceil(width * density), Math.ceil(height * density)) // qmllint disable type
        layer.smooth: true
    }

    RegionEditorCanvas {
        id: canvas
        objectName: "regionEditorCanvas"
        anchors.fill: parent
        host: regionLayer.host
        viewScale: regionLayer.viewScale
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
