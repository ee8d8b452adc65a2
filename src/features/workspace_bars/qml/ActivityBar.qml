pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Core
import Quonta.HelpCenter
import Quonta.Settings
import Quonta.Routing
import Quonta.Localization
import Quonta.WorkspaceBars

// The workspace switcher at the window's left edge: the logo, then Library and the workspaces
// the open library's release switches allow (only Library while they load), and Help and
// Preferences at the bottom. A tap switches the workspace, then goes to its route. Scrolls when the window is
// shorter than its content.
Flickable {
    id: bar

    property AppScope scope: null
    readonly property var texts: Localization.current

    implicitWidth: 48
    contentWidth: width
    contentHeight: Math.max(height, top.implicitHeight + bottom.implicitHeight)
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    ActivityBarState {
        id: barState
        scope: bar.scope
        router: AppRouter
    }

    Column {
        id: top
        width: bar.width
        AppLogo {
            objectName: "appLogo"
        }
        Item { width: 1; height: 8 }
        ActivityIcon {
            objectName: "activityLibrary"
            icon: "photo_library"
            outlinedAtRest: true
            selectedIcon: "photo_library"
            label: bar.texts.text("activityLibrary")
            selected: barState.workspace === DesktopWorkspace.Library
            onTapped: barState.open(DesktopWorkspace.Library)
        }
        ActivityIcon {
            objectName: "activityCreate"
            visible: barState.showsCreate
            icon: "dashboard_customize"
            outlinedAtRest: true
            selectedIcon: "dashboard_customize"
            label: bar.texts.text("activityCreate")
            selected: barState.workspace === DesktopWorkspace.Create
            onTapped: barState.open(DesktopWorkspace.Create)
        }
        ActivityIcon {
            objectName: "activityAutomations"
            visible: barState.showsAutomations
            icon: "auto_awesome"
            outlinedAtRest: true
            selectedIcon: "auto_awesome"
            label: bar.texts.text("activityAutomations")
            selected: barState.workspace === DesktopWorkspace.Automations
            onTapped: barState.open(DesktopWorkspace.Automations)
        }
        ActivityIcon {
            objectName: "activityExtensions"
            visible: barState.showsExtensions
            icon: "extension"
            outlinedAtRest: true
            selectedIcon: "extension"
            label: bar.texts.text("activityExtensions")
            selected: barState.workspace === DesktopWorkspace.Extensions
            onTapped: barState.open(DesktopWorkspace.Extensions)
        }
    }

    // Help at the bottom, and Preferences 8 px below it.
    Column {
        id: bottom
        objectName: "activityBottom"
        width: bar.width
        y: bar.contentHeight - height
        ActivityIcon {
            id: help
            objectName: "activityHelp"
            icon: "help_outline"
            selectedIcon: "help"
            label: bar.texts.text("activityHelp")
            onTapped: HelpCenterDialog.show(help, HelpCenterSection.Support)
        }
        Item { width: 1; height: 8 }
        ActivityIcon {
            id: preferences
            objectName: "activityPreferences"
            icon: "settings"
            outlinedAtRest: true
            selectedIcon: "settings"
            label: bar.texts.text("settingsPreferences")
            onTapped: SettingsWindow.openTo(preferences, "General")
        }
        Item { width: 1; height: 8 }
    }
}
