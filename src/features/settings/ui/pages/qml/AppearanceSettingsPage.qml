import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.SettingsPages

// Appearance: the theme presets and the ambient lighting. Its search words are
// English in both languages.
Flickable {
    id: page

    property SettingsContext context: null
    property string searchQuery
    readonly property var texts: Localization.current

    contentWidth: width
    contentHeight: column.implicitHeight + 40
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    function has(words) { return page.searchQuery === "" || words.indexOf(page.searchQuery) >= 0 }

    Column {
        id: column
        x: 24
        y: 8
        width: page.width - 48
        spacing: 12

        Column {
            objectName: "appearanceThemeSection"
            visible: page.has("theme appearance look feel color")
            width: column.width
            spacing: 8
            SettingsSectionTitle { width: column.width; title: page.texts.text("settingsAppearanceTheme") }
            ThemeSelector { width: column.width; french: page.texts.localeName.startsWith("fr") }
        }
        AmbientLightingSettingsSection {
            objectName: "ambientLightingSection"
            visible: page.has("ambient lighting glow color spread blur flat appearance")
            width: column.width
            context: page.context
        }
    }
}
