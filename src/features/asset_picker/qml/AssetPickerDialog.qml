pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetPicker

// The asset picker over the whole window: a movable, resizable panel on a dark barrier holding
// the picker's grid in single selection. A click on a card answers true (the asset is the
// controller's); the close control, Escape or a click on the barrier answers undefined. It is an
// item of the window's root overlay, not a popup, so toasts raised while it is open show above it.
FocusScope {
    id: dialog

    property AssetPickerController controller: null
    property bool opened: false
    property bool settled: false
    // The answer given, handed out once the closing fade has run.
    property var result: undefined
    // Where the keyboard focus was: it goes back there when the dialog closes.
    property Item returnFocus: null

    signal answered(var result)

    function open() {
        returnFocus = Window.activeFocusItem
        opened = true
        forceActiveFocus()
    }
    function finish(answer) {
        if (settled)
            return
        settled = true
        result = answer
        opened = false
        if (returnFocus)
            returnFocus.forceActiveFocus()
        closing.start()
    }

    anchors.fill: parent
    visible: opened || opacity > 0
    opacity: opened ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: QuontaMotion.durationOf(150) } }
    Keys.onEscapePressed: finish(undefined)
    Accessible.role: Accessible.Dialog
    Accessible.name: controller !== null ? controller.title : ""

    Timer {
        id: closing
        interval: QuontaMotion.durationOf(150)
        onTriggered: dialog.answered(dialog.result)
    }

    Connections {
        target: dialog.controller
        function onAssetPicked() { dialog.finish(true) }
    }

    // The barrier: it takes every pointer event, and a click on it closes the picker.
    Rectangle {
        objectName: "assetPickerBarrier"
        anchors.fill: parent
        color: Colors.shade(0x8A / 0xFF)
        Accessible.name: dialog.controller !== null ? dialog.controller.title : ""
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onClicked: dialog.finish(undefined)
            onWheel: (wheel) => wheel.accepted = true
        }
    }

    DraggableResizableWindow {
        id: window
        objectName: "assetPickerWindow"
        anchors.fill: parent
        title: dialog.controller !== null ? dialog.controller.title : ""
        initialSize: Qt.size(800, 600) // qmllint disable type
        minSize: Qt.size(600, 450) // qmllint disable type
        margin: 12
        onClose: dialog.finish(undefined)

        AssetPickerGrid {
            anchors.fill: parent
            focus: true
            controller: dialog.controller
        }
    }
}
