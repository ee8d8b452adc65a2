import QtQuick
import Quonta.Widgets

// One grid setting: its title over its description, and its control on the right. Hidden while
// the settings search holds a text that neither contains.
QuontaSettingRow {
    topPadding: 6
    bottomPadding: 6
}
