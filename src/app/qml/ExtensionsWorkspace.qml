import QtQuick
import Quonta.Core
import Quonta.Shell
import Quonta.Widgets
import Quonta.WorkspaceBars

// The extensions workspace; the plug-in feature fills it in below its title bar.
Item {
    QuontaGlassContainer {
        anchors.fill: parent
        surface: QuontaGlassContainer.Canvas
    }
    DesktopWorkspaceTitleBar {
        objectName: "extensionsTitleBar"
        anchors.left: parent.left
        anchors.right: parent.right
        scope: Shell.scope
        workspace: DesktopWorkspace.Extensions
    }
}
