pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.Icons
import Quonta.SettingsPages

// General: language, what closing and opening do, the library's path, icon and
// merge, the import defaults and duplicate detection, support, about and the two resets. Every
// control writes at once; the search hides every block whose words do not contain it.
Flickable {
    id: page
    objectName: "generalSettingsPage"

    property SettingsContext context: null
    property string searchQuery
    readonly property var texts: Localization.current
    readonly property alias pageState: pst

    contentWidth: width
    contentHeight: column.implicitHeight + 40
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    GeneralSettingsPageState {
        id: pst
        context: page.context
        onToast: (message) => QuontaSnackBar.show(message)
    }

    function languageIndex(choice: string): int { return choice === "english" ? 1 : choice === "french" ? 2 : 0 }
    function v(field) { pst.revision; return pst.value(field) }
    function t(key) { return page.texts.text(key) }
    function has(words) { return page.searchQuery === "" || words.toLowerCase().indexOf(page.searchQuery) >= 0 }

    component Block: Column {
        property bool shown: true
        visible: shown
        width: column.width
        spacing: 8
        bottomPadding: shown ? 12 : 0
    }
    component Label: Text {
        width: column.width
        wrapMode: Text.Wrap
        font.family: Typography.family
        font.pixelSize: Typography.body
        font.weight: 600
        color: Theme.current.primaryTextColor
    }
    component Note: Text {
        width: column.width
        wrapMode: Text.Wrap
        font.family: Typography.family
        font.pixelSize: Typography.caption
        color: Theme.current.secondaryTextColor
    }
    component ActionTile: Rectangle {
        id: tile
        required property string icon
        required property string title
        required property string subtitle
        signal activated()
        readonly property bool matches: page.searchQuery === "" || (title + "\n" + subtitle).toLowerCase().indexOf(page.searchQuery) >= 0
        visible: matches
        width: column.width
        height: matches ? 56 : 0
        radius: 8
        color: tileHover.hovered ? (Theme.isDark ? Colors.light(0.05) : Colors.shade(0.04)) : "transparent"
        Accessible.role: Accessible.Button
        Accessible.name: title
        Accessible.onPressAction: tile.activated()
        MaterialIcon { id: tileIcon; x: 10; anchors.verticalCenter: parent.verticalCenter; name: tile.icon; size: 20; color: Theme.current.accentColor }
        Column {
            x: tileIcon.x + 20 + 14
            width: parent.width - x - 40
            anchors.verticalCenter: parent.verticalCenter
            Text { width: parent.width; text: tile.title; elide: Text.ElideRight; font.family: Typography.family; font.pixelSize: Typography.body; font.weight: 600; color: Theme.current.primaryTextColor }
            Text { width: parent.width; text: tile.subtitle; elide: Text.ElideRight; font.family: Typography.family; font.pixelSize: Typography.caption; color: Theme.current.secondaryTextColor }
        }
        MaterialIcon { anchors.right: parent.right; anchors.rightMargin: 10; anchors.verticalCenter: parent.verticalCenter; name: "chevron_right"; size: 20; color: Theme.current.secondaryTextColor }
        HoverHandler { id: tileHover; cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: tile.activated() }
    }

    Column {
        id: column
        x: 24
        y: 8
        width: page.width - 48
        spacing: 4

        SettingsSectionTitle { width: column.width; title: page.t("settingsGeneralLanguageTitle"); searchQuery: page.searchQuery }
        Block {
            objectName: "generalLanguageBlock"
            shown: page.has(page.t("settingsLanguageLabel") + "\n" + page.t("settingsLanguageDescription"))
                   || page.has("language locale translation english french system")
            Label { text: page.t("settingsLanguageLabel") }
            Note { text: page.t("settingsLanguageDescription") }
            ComboBox {
                id: language
                objectName: "languageChoice"
                width: 240
                textRole: "label"
                valueRole: "value"
                model: [{ value: "system", label: page.t("settingsLanguageSystem") },
                        { value: "english", label: page.t("settingsLanguageEnglish") },
                        { value: "french", label: page.t("settingsLanguageFrench") }]
                currentIndex: page.languageIndex(page.v("language"))
                onActivated: (index) => pst.set("language", ["system", "english", "french"][index])
            }
        }

        SettingsSectionTitle { width: column.width; title: page.t("settingsGeneralInterfaceTitle"); searchQuery: page.searchQuery }
        Block {
            objectName: "generalLifecycleBlock"
            shown: !pst.closePolicyFailed && page.has("close window background tray quit browser mobile lifecycle library open")
            QuontaBusyIndicator { visible: pst.closePolicyLoading; width: 20; height: 20 }
            Label { visible: !pst.closePolicyLoading; text: page.t("settingsCloseLabel") }
            QuontaChoiceList {
                visible: !pst.closePolicyLoading
                width: column.width
                objectName: "closePolicyChoice"
                items: [
                    QuontaChoiceItem { value: "keep_running_in_background"; icon: "move_to_inbox"; label: page.t("settingsCloseKeepRunning") },
                    QuontaChoiceItem { value: "quit_when_final_window_closes"; icon: "power_settings_new"; label: page.t("settingsCloseQuit") }
                ]
                value: page.v("closePolicy")
                onChanged: (value) => pst.set("closePolicy", value)
            }
            Note { visible: !pst.closePolicyLoading; text: page.t("settingsCloseNote") }
            Label { text: page.t("settingsOpenLabel") }
            QuontaBusyIndicator { visible: !pst.openBehaviorLoaded; width: 20; height: 20 }
            QuontaSegmentedChoice {
                objectName: "openBehaviorChoice"
                visible: pst.openBehaviorLoaded
                maxWidth: column.width
                segments: [{ value: "ask", label: page.t("settingsOpenAsk") },
                           { value: "current_window", label: page.t("settingsOpenCurrent") },
                           { value: "new_window", label: page.t("settingsOpenNew") }]
                selected: [page.v("openBehavior")]
                onSelectionChanged: (selection) => pst.set("openBehavior", selection[0])
            }
        }

        SettingsSectionTitle { width: column.width; title: page.t("settingsGeneralLibraryTitle"); searchQuery: page.searchQuery }
        Block {
            objectName: "generalLibraryBlock"
            shown: page.has("library path icon")
            Label { text: page.t("settingsLibraryPath") }
            TextEdit {
                width: column.width
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                text: pst.libraryPath !== "" ? pst.libraryPath : page.t("settingsLibraryPathUnknown")
                font.family: "Consolas, monospace"
                font.pixelSize: Typography.caption
                color: Theme.current.secondaryTextColor
            }
            QuontaSettingRow {
                width: column.width
                title: page.t("settingsLibraryIcon")
                description: page.t("settingsLibraryIconDescription")
                trailing: QuontaHoverable {
                    objectName: "libraryIconTile"
                    width: 44
                    height: 44
                    tapAction: () => pst.chooseLibraryIcon()
                    // The content sizes the hover box: the icon centred in a frame of its own.
                    Item {
                        width: 44
                        height: 44
                        QuontaIcon {
                            anchors.centerIn: parent
                            iconId: page.v("libraryIcon") !== "" ? page.v("libraryIcon") : "material:photo_library"
                            size: 24
                            color: page.v("libraryIconColor") ?? Theme.current.accentColor
                        }
                    }
                }
            }
            QuontaSettingRow {
                width: column.width
                title: page.t("settingsMergeLibrary")
                description: page.t("settingsMergeLibraryDescription")
                trailing: Button {
                    objectName: "mergeLibraryButton"
                    text: page.t("settingsMergeLibrary")
                    onClicked: pst.mergeLibrary()
                }
            }
        }

        SettingsSectionTitle { width: column.width; title: page.t("settingsGeneralImportTitle"); searchQuery: page.searchQuery }
        Column {
            width: column.width
            spacing: 6
            QuontaSettingRow {
                width: column.width
                searchQuery: page.searchQuery
                title: page.t("settingsAlwaysShowImport")
                description: page.t("settingsAlwaysShowImportDescription")
                trailing: SettingsSwitch { pageState: pst; field: "alwaysShowImportDialog" }
            }
            Label { visible: page.v("alwaysShowImportDialog") === false; text: page.t("settingsDefaultImportMode") }
            QuontaSegmentedChoice {
                objectName: "importModeChoice"
                visible: page.v("alwaysShowImportDialog") === false
                segments: [{ value: "managed", label: page.t("settingsImportManaged"), icon: "inventory_2" },
                           { value: "referenced", label: page.t("settingsImportReferenced"), icon: "link" }]
                selected: [page.v("importMode")]
                onSelectionChanged: (selection) => pst.set("importMode", selection[0])
            }
            QuontaSettingRow {
                width: column.width
                searchQuery: page.searchQuery
                title: page.t("settingsCreateFolder")
                description: page.t("settingsCreateFolderDescription")
                trailing: SettingsSwitch { pageState: pst; field: "createFolder" }
            }
            Block {
                objectName: "duplicateDepthBlock"
                shown: page.has("duplicate detection depth possible duplicates balanced deep fast confidence threshold sensitivity import")
                Label { text: page.t("settingsDepthLabel") }
                Note { text: page.t("settingsDepthDescription") }
                QuontaSegmentedChoice {
                    objectName: "duplicateDepthChoice"
                    segments: [{ value: "fast", label: page.t("settingsDepthFast") },
                               { value: "balanced", label: page.t("settingsDepthBalanced") },
                               { value: "deep", label: page.t("settingsDepthDeep") }]
                    selected: [page.v("duplicateDepth")]
                    onSelectionChanged: (selection) => pst.set("duplicateDepth", selection[0])
                }
            }
            Block {
                objectName: "duplicateThresholdBlock"
                shown: page.has("duplicate confidence threshold possible duplicates sensitivity percentage")
                Label { text: page.t("settingsThresholdLabel") + "  ·  " + threshold.stored + "%" }
                Note { text: page.t("settingsThresholdDescription") }
                SettingsValueSlider {
                    id: threshold
                    pageState: pst
                    field: "duplicateThreshold"
                    from: 0
                    to: 100
                    stepSize: 5
                    integer: true
                    sliderWidth: Math.min(360, column.width - 60)
                    rounded: true; suffix: "%"
                }
                Note { text: page.t(threshold.stored < 75 ? "settingsThresholdLowNote" : "settingsThresholdHighNote") }
            }
        }

        SettingsSectionTitle { width: column.width; title: page.t("settingsGeneralSupportTitle"); searchQuery: page.searchQuery }
        ActionTile {
            icon: "help_outline"; title: page.t("settingsDocumentation"); subtitle: page.t("settingsDocumentationDescription")
            onActivated: pst.openUrl(pst.websiteUrl + "/docs")
        }
        ActionTile {
            objectName: "sendFeedbackTile"
            icon: "rate_review"; title: page.t("settingsSendFeedback"); subtitle: page.t("settingsSendFeedbackDescription")
            onActivated: pst.openHelpCenter(1)
        }
        ActionTile {
            objectName: "reportIssueTile"
            icon: "report"; title: page.t("settingsReportIssue"); subtitle: page.t("settingsReportIssueDescription")
            onActivated: pst.openHelpCenter(2)
        }
        ActionTile {
            icon: "language"; title: page.t("settingsWebsite"); subtitle: pst.websiteUrl
            onActivated: pst.openUrl(pst.websiteUrl)
        }

        SettingsSectionTitle { width: column.width; title: page.t("settingsGeneralAboutTitle"); searchQuery: page.searchQuery }
        Block {
            objectName: "aboutBlock"
            shown: page.has("quonta") || page.has("version copyright app store")
            Row {
                spacing: 12
                MaterialIcon { name: "info_outline"; size: 22; color: Theme.current.accentColor; anchors.verticalCenter: parent.verticalCenter }
                Column {
                    Label { width: implicitWidth; text: "Quonta" }
                    Note { width: implicitWidth; text: page.texts.text("settingsAboutVersion").replace("{version}", pst.appVersion) }
                }
            }
            Note { text: page.t("settingsAboutLegal") }
            QuontaHoverable {
                width: storeText.implicitWidth + 20
                height: 26
                tapAction: () => pst.openUrl(pst.storeUrl)
                Text { id: storeText; width: storeText.implicitWidth + 20; height: 26; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter; text: page.t("settingsAboutStore"); font.family: Typography.family; font.pixelSize: Typography.caption; color: Theme.current.accentColor }
            }
        }

        SettingsSectionTitle { width: column.width; title: page.t("settingsGeneralMaintenanceTitle"); searchQuery: page.searchQuery }
        ActionTile {
            objectName: "resetApplicationTile"
            icon: "refresh"; title: page.t("settingsResetApp"); subtitle: page.t("settingsResetAppDescription")
            onActivated: pst.resetApplication()
        }
        ActionTile {
            objectName: "resetSettingsTile"
            icon: "settings_backup_restore"; title: page.t("settingsResetSettings"); subtitle: page.t("settingsResetSettingsDescription")
            onActivated: pst.resetSettings()
        }
    }
}
