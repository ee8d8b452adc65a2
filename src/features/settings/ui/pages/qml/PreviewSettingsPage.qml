pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.SettingsPages

// Viewer: the grid's hover preview, the detail view's background and the media
// view's context rail, playback overlay and filmstrip. Rows are found by their texts and by
// fixed English keywords, in both languages.
Flickable {
    id: page

    property SettingsContext context: null
    property string searchQuery
    readonly property var texts: Localization.current
    readonly property alias pageState: pst

    contentWidth: width
    contentHeight: column.implicitHeight + 40
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    ViewerSettingsPageState { id: pst; context: page.context }

    function v(field) { pst.revision; return pst.value(field) }
    function t(key) { return page.texts.text(key) }
    function keywordsMatch(words) { return page.searchQuery !== "" && words.indexOf(page.searchQuery) >= 0 }

    component Heading: SettingsSectionTitle {
        property string keywords
        width: column.width
        searchQuery: page.keywordsMatch(keywords) ? "" : page.searchQuery
    }
    component Row_: QuontaSettingRow {
        property string key
        property string keywords
        width: column.width
        topPadding: 6
        bottomPadding: 6
        searchQuery: page.keywordsMatch(keywords) ? "" : page.searchQuery
        title: page.t(key)
        description: page.t(key + "Description")
    }

    BusyIndicator { anchors.centerIn: parent; visible: pst.loading; running: visible }
    Text {
        anchors.centerIn: parent
        visible: pst.failed
        text: page.t("settingsError") + ": " + pst.errorText
        color: Theme.current.secondaryTextColor
    }

    Column {
        id: column
        visible: !pst.loading && !pst.failed
        x: 24
        y: 8
        width: page.width - 48
        spacing: 4

        Heading { title: page.t("settingsViewerHover"); keywords: "hover preview" }
        Row_ {
            objectName: "viewerRow:hoverPreviewEnabled"
            key: "settingsViewerHoverEnabled"; keywords: "hover preview enable previewing assets on hover in grid"
            trailing: SettingsSwitch { pageState: pst; field: "hoverPreviewEnabled" }
        }
        Row_ {
            objectName: "viewerRow:hoverVideoAutoplay"
            key: "settingsViewerAutoplay"; keywords: "hover video autoplay play videos on hover"
            trailing: SettingsSwitch { pageState: pst; field: "hoverVideoAutoplay"; enabled: page.v("hoverPreviewEnabled") === true }
        }
        Row_ {
            key: "settingsViewerCardPlayer"; keywords: "card hover player activate player when hovering over asset card"
            trailing: SettingsSwitch { pageState: pst; field: "cardHoverPlayerEnabled" }
        }
        Row_ {
            key: "settingsViewerDebut"; keywords: "hover debut delay ms milliseconds delay before hover preview appears"
            trailing: SettingsValueSlider { pageState: pst; field: "hoverDebutDelayMs"; from: 0; to: 500; stepSize: 50; suffix: page.t("settingsMsSuffix") }
        }
        Row_ {
            key: "settingsViewerSize"; keywords: "hover preview size overlay relative to screen percent percentage"
            trailing: SettingsValueSlider { pageState: pst; field: "hoverPreviewSize"; from: 0.2; to: 1.0; stepSize: 0.05; factor: 100; suffix: page.t("settingsPercentSuffix") }
        }
        Row_ {
            key: "settingsViewerDimension"; keywords: "hover preview dimension area sizing boundary sizing mode app center panel"
            trailing: QuontaSegmentedChoice {
                maxWidth: 300; availableWidth: 300
                segments: [{ value: "screen", label: page.t("settingsViewerDimensionApp") }, { value: "contentPanel", label: page.t("settingsViewerDimensionPanel") }]
                selected: [page.v("hoverPreviewSizingMode")]
                onSelectionChanged: (selection) => pst.set("hoverPreviewSizingMode", selection[0])
            }
        }
        Item { width: 1; height: 12 }
        Heading { title: page.t("settingsViewerDetail"); keywords: "detail view" }
        Row_ {
            key: "settingsViewerImmersive"; keywords: "enable immersive background blurred thumbnail performance"
            trailing: SettingsSwitch { pageState: pst; field: "immersiveBackgroundEnabled" }
        }
        Item { width: 1; height: 12 }
        Heading { title: page.t("settingsViewerMedia"); keywords: "media view" }
        Row_ {
            key: "settingsViewerRail"; keywords: "rail panel context panel sidebar media view left"
            trailing: SettingsSwitch { pageState: pst; field: "showMediaViewRail" }
        }
        Row_ {
            key: "settingsViewerRailWidth"; keywords: "context sidebar rail width related linked assets"
            trailing: SettingsValueSlider { pageState: pst; field: "mediaContextRailWidth"; from: 220; to: 600; stepSize: 20; suffix: page.t("settingsPxSuffix") }
        }
        Row_ {
            key: "settingsViewerRailMax"; keywords: "context sidebar related assets maximum limit"
            trailing: SettingsValueSlider { pageState: pst; field: "mediaContextRailMaxRelatedAssets"; from: 5; to: 50; stepSize: 5; integer: true; suffix: "" }
        }
        Row_ {
            key: "settingsViewerRailMatch"; keywords: "context sidebar related match score percentage threshold"
            trailing: SettingsValueSlider { pageState: pst; field: "mediaContextRailMinMatchPercent"; from: 0; to: 100; stepSize: 5; integer: true; suffix: "%" }
        }
        Row_ {
            key: "settingsViewerRailLayout"; keywords: "context sidebar related linked layout masonry square list"
            trailing: QuontaSegmentedChoice {
                maxWidth: 300; availableWidth: 300
                segments: [{ value: "masonry", label: page.t("settingsViewerRailMasonry") }, { value: "square", label: page.t("settingsViewerRailSquare") },
                           { value: "list", label: page.t("settingsViewerRailList") }]
                selected: [page.v("mediaContextRailDisplayMode")]
                onSelectionChanged: (selection) => pst.set("mediaContextRailDisplayMode", selection[0])
            }
        }
        Row_ {
            key: "settingsViewerHud"; keywords: "hud bottom overlay playback controls media view"
            trailing: SettingsSwitch { pageState: pst; field: "showMediaViewHud" }
        }
        Row_ {
            key: "settingsViewerFilmstrip"; keywords: "filmstrip bottom thumbnail list thumbnails media view"
            trailing: SettingsSwitch { pageState: pst; field: "showMediaViewFilmstrip" }
        }
    }
}
