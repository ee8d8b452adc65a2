import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.SettingsPages

// Beta features: three switches, English in both languages, not filtered by the
// settings search. The two lower ones count only while beta features are on.
Flickable {
    id: page

    property SettingsContext context: null
    readonly property alias pageState: pst
    readonly property bool betaOn: { pst.revision; return pst.value("betaFeaturesEnabled") === true }
    readonly property bool usable: betaOn && !pst.loading

    contentWidth: width
    contentHeight: column.implicitHeight + 40
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    BetaSettingsPageState { id: pst; context: page.context }

    Column {
        id: column
        x: 24
        y: 8
        width: page.width - 48
        spacing: 8
        SettingsSectionTitle { width: column.width; title: "Beta features" }
        QuontaSettingRow {
            width: column.width
            title: "Enable Beta Features"
            description: "Beta features are unfinished, may change, and can be disabled at any time."
            trailing: SettingsSwitch { pageState: pst; field: "betaFeaturesEnabled"; enabled: !pst.loading }
        }
        Rectangle { width: column.width; height: 1; color: Theme.isDark ? Colors.light(0.08) : Colors.shade(0.08) }
        QuontaSettingRow {
            width: column.width
            opacity: page.usable ? 1 : 0.45
            title: "Show Automations"
            description: "Adds the Automations workspace back to the activity bar when Beta Features are enabled."
            trailing: SettingsSwitch { pageState: pst; field: "automationsEnabled"; enabled: page.usable }
        }
        QuontaSettingRow {
            width: column.width
            opacity: page.usable ? 1 : 0.45
            title: "Show Extensions"
            description: "Requires Beta Features. Adds the Extensions workspace for local extension development and internal fixtures."
            trailing: SettingsSwitch { pageState: pst; field: "developerModeEnabled"; enabled: page.usable }
        }
    }
}
