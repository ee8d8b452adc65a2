import QtQuick
import Quonta.SettingsPages
import Quonta.Widgets

// A switch over one field of a page's state: it shows the stored value, writes each toggle at
// once and, when the write is refused, shows the stored value again.
QuontaSwitch {
    id: control

    property SettingsPageState pageState: null
    property string field
    readonly property bool stored: {
        if (!pageState)
            return false
        pageState.revision
        return pageState.value(field) === true
    }

    objectName: "settingsSwitch:" + field
    checked: stored
    onToggled: {
        if (pageState)
            pageState.set(field, checked)
        checked = Qt.binding(() => control.stored)
    }
}
