pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetPicker

// The asset picker over the whole window, holding the picker's grid. A click on a card (single
// selection) or the confirm button (multi-select) answers true (the choice is the controller's);
// the close control, Escape or a click on the barrier answers undefined.
FloatingWindowDialog {
    id: dialog

    property AssetPickerController controller: null

    title: controller !== null ? controller.title : ""
    barrierName: "assetPickerBarrier"
    windowName: "assetPickerWindow"
    barrierColor: Colors.shade(0x8A / 0xFF)
    initialSize: Qt.size(800, 600) // qmllint disable type
    minSize: Qt.size(600, 450) // qmllint disable type

    Connections {
        target: dialog.controller
        function onAssetPicked() { dialog.finish(true) }
        function onSelectionConfirmed() { dialog.finish(true) }
    }

    AssetPickerGrid {
        anchors.fill: parent
        focus: true
        controller: dialog.controller
    }
}
