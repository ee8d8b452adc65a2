import QtQuick
import Quonta.Localization
import Quonta.Widgets

// "Reset Settings?": answered(true) for "Reset to Defaults", false for "Cancel", nothing for a
// click on the barrier. Security settings (the master password, mobile access) stay.
GlassConfirmationDialog {
    objectName: "resetSettingsDialog"
    readonly property var texts: Localization.current
    title: texts.text("settingsResetSettingsTitle")
    message: texts.text("settingsResetSettingsMessage") + "\n\n" + texts.text("settingsResetSettingsNote")
    confirmLabel: texts.text("settingsResetSettingsConfirm")
    cancelLabel: texts.text("settingsCancel")
    isDestructive: true
    Accessible.name: texts.text("settingsResetSettingsBarrier")
}
