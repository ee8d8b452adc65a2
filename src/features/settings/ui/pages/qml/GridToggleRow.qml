import QtQuick
import Quonta.Widgets
import Quonta.SettingsPages

// A grid setting with a switch; hidden while the settings search holds a text that neither its
// title nor its description contains.
QuontaSettingRow {
    id: row

    property alias pageState: control.pageState
    property alias field: control.field
    property alias enabledState: control.enabled

    topPadding: 6
    bottomPadding: 6
    trailing: SettingsSwitch { id: control }
}
