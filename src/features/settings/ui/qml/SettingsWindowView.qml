import QtQuick
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.SettingsPages
import Quonta.Settings

// Unbound: its pages come through a Loader, which Qt 6.4 refuses for bound components.
// The settings window over the whole library window: the sidebar of categories with its search
// on the left, the chosen category's label and page on the right. Its close control, Escape or a
// click on the barrier closes it; every opening starts with an empty search.
FloatingWindowDialog {
    id: dialog

    property SettingsContext context: null
    property string initialCategory: "General"
    readonly property alias windowState: pst
    readonly property var texts: Localization.current

    title: texts.text("settingsWindowTitle")
    barrierName: "settingsWindowBarrier"
    windowName: "settingsWindow"
    fadeDuration: 200
    initialSize: Qt.size(900, 650) // qmllint disable type
    minSize: Qt.size(600, 400) // qmllint disable type

    SettingsWindowState {
        id: pst
        context: dialog.context
        Component.onCompleted: selectedCategory = dialog.initialCategory
    }

    Item {
        anchors.fill: parent

        SettingsSidebar {
            id: sidebar
            objectName: "settingsSidebar"
            width: 240
            height: parent.height
            windowState: pst
            onCategorySelected: (id) => pst.selectedCategory = id
        }
        Rectangle {
            id: divider
            x: sidebar.width
            width: 1
            height: parent.height
            color: Theme.isDark ? Colors.light(31 / 255) : Colors.shade(31 / 255)
        }
        Item {
            id: content
            x: divider.x + 1
            width: parent.width - x
            height: parent.height

            Text {
                id: header
                objectName: "settingsCategoryHeader"
                x: 24
                y: 18
                width: parent.width - 48
                text: pst.categoryLabelKey !== "" ? dialog.texts.text(pst.categoryLabelKey) : pst.selectedCategory
                elide: Text.ElideRight
                font.family: Typography.family
                font.pixelSize: Typography.title
                font.weight: 700
                color: Theme.current.primaryTextColor
            }

            Loader {
                id: page
                objectName: "settingsPage"
                y: header.y + header.height + 12
                width: parent.width
                height: parent.height - y
                sourceComponent: {
                    switch (pst.selectedCategory) {
                    case "General": return general
                    case "Appearance": return appearance
                    case "Grid": return grid
                    case "Viewer": return viewer
                    case "Library Panel": return libraryPanel
                    case "Details Panel": return detailsPanel
                    case "Tags": return tags
                    case "Search": return search
                    case "Beta features": return beta
                    case "Backup": return backup
                    case "Security": return security
                    case "Apps & devices": return appsDevices
                    default: return comingSoon
                    }
                }
            }
        }
    }

    // Qt 6.4 refuses bound components in a Loader, so the pages read the outer ids through their context.
    Component { id: general; GeneralSettingsPage { context: dialog.context; searchQuery: pst.query } } // qmllint disable unqualified
    Component { id: appearance; AppearanceSettingsPage { context: dialog.context; searchQuery: pst.query } } // qmllint disable unqualified
    Component { id: grid; GridSettingsPage { context: dialog.context; searchQuery: pst.query } } // qmllint disable unqualified
    Component { id: viewer; PreviewSettingsPage { context: dialog.context; searchQuery: pst.query } } // qmllint disable unqualified
    Component { id: libraryPanel; LibraryPanelSettingsPage { context: dialog.context; searchQuery: pst.query } } // qmllint disable unqualified
    Component { id: detailsPanel; DetailsPanelSettingsPage { context: dialog.context; searchQuery: pst.query } } // qmllint disable unqualified
    Component { id: tags; TagSettingsPage { context: dialog.context; searchQuery: pst.query } } // qmllint disable unqualified
    Component { id: search; SearchSettingsPage { context: dialog.context; searchQuery: pst.query } } // qmllint disable unqualified
    Component { id: beta; ReleaseVisibilitySettingsPage { context: dialog.context } } // qmllint disable unqualified
    Component { id: backup; BackupSettingsPage { context: dialog.context; searchQuery: pst.query } } // qmllint disable unqualified
    Component { id: security; SecuritySettingsPage { context: dialog.context; searchQuery: pst.query } } // qmllint disable unqualified
    Component { id: appsDevices; AppsDevicesSettingsPage { context: dialog.context; searchQuery: pst.query } } // qmllint disable unqualified
    Component { id: comingSoon; ComingSoonPage {} }
}
