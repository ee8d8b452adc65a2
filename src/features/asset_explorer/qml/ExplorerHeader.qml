import QtQuick
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// The window's title, Expand or Restore, and Close (which has the focus when the window opens).
Item {
    id: header
    property bool maximized: false
    property var toggleAction: null
    property var closeAction: null
    readonly property alias closeButton: closeButton

    implicitHeight: 56

    component HeaderButton: QuontaTooltip {
        id: headerButton
        property string glyph
        property var action: null
        width: 32
        height: 32
        activeFocusOnTab: true
        Keys.onReturnPressed: headerButton.run()
        Keys.onSpacePressed: headerButton.run()
        function run() {
            const go = action
            if (go)
                go()
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: hover.hovered || headerButton.activeFocus ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.1) : "transparent"
            border.width: headerButton.activeFocus ? 1.5 : 0
            border.color: Theme.colorScheme.primary
            MaterialIcon {
                anchors.centerIn: parent
                name: headerButton.glyph
                size: 18
                color: Theme.colorScheme.onSurface
            }
            HoverHandler { id: hover }
            TapHandler { onTapped: headerButton.run() }
        }
    }

    Text {
        x: 16
        width: parent.width - x - 96
        anchors.verticalCenter: parent.verticalCenter
        text: explorerTexts.text("explorerTitle")
        elide: Text.ElideRight
        font.family: Typography.family
        font.pixelSize: Typography.headline
        font.weight: 600
        color: Theme.colorScheme.onSurface
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        HeaderButton {
            objectName: "explorerMaximize"
            message: explorerTexts.text(header.maximized ? "explorerRestore" : "explorerExpand")
            glyph: header.maximized ? "close_fullscreen" : "open_in_full"
            action: header.toggleAction
        }
        HeaderButton {
            id: closeButton
            objectName: "explorerClose"
            message: explorerTexts.text("explorerClose")
            glyph: "close"
            action: header.closeAction
        }
    }
    QtObject {
        id: explorerTexts
        function text(key: string): string { return Localization.current.select("assetExplorer", key) }
    }
}
