import QtQuick
import Quonta.Core
import Quonta.Shell
import Quonta.Widgets
import Quonta.TitleBar

// The extensions workspace; the plug-in feature fills it in below its title bar. The window's
// title bar shows the extensions layout here; without an installer, "Install local extension"
// stays disabled.
Item {
    QuontaGlassContainer {
        anchors.fill: parent
        surface: QuontaGlassContainer.Canvas
    }
    PersistentTitleBar {
        objectName: "extensionsTitleBar"
        anchors.left: parent.left
        anchors.right: parent.right
        scope: Shell.scope
        workspace: DesktopWorkspace.Extensions
    }
}
