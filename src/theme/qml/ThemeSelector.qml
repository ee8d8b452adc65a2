pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme

// The preset picker of the appearance settings: dark presets, then light presets, each under
// its header; a tap applies and stores the preset.
Column {
    id: root

    // The host sets this from the active localisation.
    property bool french: Qt.uiLanguage.startsWith("fr")

    readonly property var darkPresets: [...Theme.presets].filter(p => p.isDark)
    readonly property var lightPresets: [...Theme.presets].filter(p => !p.isDark)

    spacing: 0

    component SectionHeader: Text {
        font.family: Typography.family
        font.pixelSize: Typography.caption
        font.weight: 800
        font.letterSpacing: 1.2
        color: Theme.isDark ? "#61FFFFFF" : "#61000000"
    }

    component PresetGrid: Flow {
        property var presets: []
        width: root.width
        spacing: 32

        Repeater {
            model: parent.presets

            delegate: Column {
                id: item
                required property var modelData
                readonly property bool selected: modelData.id === Theme.current.id
                spacing: 12

                ThemeSwatch {
                    anchors.horizontalCenter: parent.horizontalCenter
                    preset: item.modelData
                    selected: item.selected
                    currentIsDark: Theme.isDark
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: item.modelData.name
                    font.family: Typography.family
                    font.pixelSize: Typography.small
                    font.weight: item.selected ? 600 : 400
                    color: item.selected ? Theme.colorScheme.onSurface : Theme.colorScheme.onSurfaceVariant
                }

                TapHandler {
                    onTapped: Theme.setTheme(item.modelData.id)
                }
            }
        }
    }

    SectionHeader {
        visible: root.darkPresets.length > 0
        text: root.french ? "MOTIF SOMBRE" : "DARK MOTIF"
    }
    Item { visible: root.darkPresets.length > 0; width: 1; height: 16 }
    PresetGrid { visible: root.darkPresets.length > 0; presets: root.darkPresets }
    Item { visible: root.darkPresets.length > 0; width: 1; height: 40 }

    SectionHeader {
        visible: root.lightPresets.length > 0
        text: root.french ? "MOTIF CLAIR" : "LIGHT MOTIF"
    }
    Item { visible: root.lightPresets.length > 0; width: 1; height: 16 }
    PresetGrid { visible: root.lightPresets.length > 0; presets: root.lightPresets }
}
