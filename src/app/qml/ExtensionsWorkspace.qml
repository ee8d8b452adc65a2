import QtQuick
import Quonta.AutomationWorkspace
import Quonta.Core
import Quonta.Shell
import Quonta.Widgets
import Quonta.TitleBar

// The extensions workspace: the installed plug-in packages below the window's title bar, whose
// "Install local extension" chooses a package file and reviews it.
Item {
    QuontaGlassContainer {
        anchors.fill: parent
        surface: QuontaGlassContainer.Canvas
    }
    ExtensionsView {
        id: body
        anchors.fill: parent
        scope: Shell.scope
        dialogs: Shell.dialogs
    }
    PersistentTitleBar {
        objectName: "extensionsTitleBar"
        anchors.left: parent.left
        anchors.right: parent.right
        scope: Shell.scope
        workspace: DesktopWorkspace.Extensions
        installExtension: () => body.state.install()
    }
}
