import QtQuick
import QtQuick.Controls
import Quonta.CenterFilter
import Quonta.Theme
import Quonta.Widgets

// One ambient colour: the colour picker's single-colour form, with the field's sixteen presets.
// Every change applies at once (the box and the slider 150 ms after they stop); Apply takes the
// colour and closes. The dialog stays open until its close control, Escape or a click beside it.
Popup {
    id: dialog

    property string field
    property string title
    property color initialColor: "#60A5FA"
    property var presets: []
    // The settings window keeps its keys (Escape closes it) once this dialog is gone.
    property Item returnFocus: null

    signal colorPicked(string field, color color)

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: 360
    Overlay.modal: ModalBarrier { color: Colors.shade(0x42 / 255) }
    background: Item {}

    onAboutToShow: {
        returnFocus = (parent && parent.Window.window) ? parent.Window.window.activeFocusItem : null
        picker.restart()
    }
    onClosed: if (returnFocus) returnFocus.forceActiveFocus()

    contentItem: ColorFilterPicker { // qmllint disable deferred-property-id
        id: picker
        objectName: "ambientColorPicker"
        width: dialog.width
        singleColorMode: true
        perColorTolerance: true
        initialTolerance: 50
        title: dialog.title
        presetColors: dialog.presets
        initialColor: "#" + dialog.initialColor.toString().substring(1, 7)
        onColorPicked: color => dialog.colorPicked(dialog.field, color)
        onCloseRequested: dialog.close()
    }
}
