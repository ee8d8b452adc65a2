pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization

// The floating tool bar of a board: Add Assets, zoom out and in, fit, reset and, while an item
// is selected, a divider and Remove selected.
Rectangle {
    id: hud

    property bool hasSelection: false
    property bool canAddAssets: true
    signal addAssets()
    signal zoomOut()
    signal zoomIn()
    signal fitView()
    signal resetView()
    signal removeSelected()

    readonly property var texts: Localization.current

    implicitWidth: row.implicitWidth + 16
    implicitHeight: 48
    radius: 14
    color: Theme.colorScheme.surfaceContainerHigh
    border.width: 1
    border.color: Colors.withAlpha(Theme.colorScheme.outlineVariant, 0.6)

    BoxShadow {
        anchors.fill: parent
        z: -1
        radius: hud.radius
        blur: 18
        offsetY: 6
        color: Colors.shade(0.25)
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        QuontaButton {
            objectName: "boardHudAddAssets"
            visible: hud.canAddAssets
            anchors.verticalCenter: parent.verticalCenter
            variant: QuontaButton.Variant.Text
            icon: "add_photo_alternate"
            label: hud.texts.text("boardAddAssets")
            action: () => hud.addAssets()
        }
        BoardIconButton {
            objectName: "boardHudZoomOut"
            anchors.verticalCenter: parent.verticalCenter
            icon: "remove"
            message: hud.texts.text("boardZoomOut")
            onActivated: hud.zoomOut()
        }
        BoardIconButton {
            objectName: "boardHudZoomIn"
            anchors.verticalCenter: parent.verticalCenter
            icon: "add"
            message: hud.texts.text("boardZoomIn")
            onActivated: hud.zoomIn()
        }
        BoardIconButton {
            objectName: "boardHudFit"
            anchors.verticalCenter: parent.verticalCenter
            icon: "fit_screen"
            message: hud.texts.text("boardFitItems")
            onActivated: hud.fitView()
        }
        BoardIconButton {
            objectName: "boardHudReset"
            anchors.verticalCenter: parent.verticalCenter
            icon: "center_focus_strong"
            message: hud.texts.text("boardResetView")
            onActivated: hud.resetView()
        }
        Rectangle {
            objectName: "boardHudDivider"
            visible: hud.hasSelection
            anchors.verticalCenter: parent.verticalCenter
            width: 1
            height: 24
            color: Theme.colorScheme.outlineVariant
        }
        BoardIconButton {
            objectName: "boardHudRemove"
            visible: hud.hasSelection
            anchors.verticalCenter: parent.verticalCenter
            icon: "delete"
            message: hud.texts.text("boardRemoveSelected")
            onActivated: hud.removeSelected()
        }
    }
}
