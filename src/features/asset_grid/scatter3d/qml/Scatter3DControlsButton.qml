import QtQuick
import QtQuick.Controls
import Quonta.Core
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.SettingsPages
import Quonta.AssetGrid3D

// The pill over the grid while the 3D gallery is on: it opens a floating panel under itself in
// which the live scene is tuned with the scene fields of the grid settings. The backdrop stays
// in the grid settings.
Item {
    id: button

    property AppScope scope: null
    readonly property var texts: Localization.current
    readonly property var scheme: Theme.colorScheme
    readonly property color accent: scheme.primary
    readonly property color accentContainer: scheme.primaryContainer !== undefined && scheme.primaryContainer.a > 0
                                             ? scheme.primaryContainer : scheme.primary
    readonly property alias panelOpen: panel.opened

    objectName: "scatter3DControlsButton"
    implicitWidth: pill.width
    implicitHeight: pill.height

    function openControls() {
        if (!button.visible || button.width <= 0)
            return
        const win = button.Window.window
        if (!win)
            return
        const box = button.mapToItem(null, 0, 0, button.width, button.height)
        const place = Scatter3DRules.panelPosition(box, win.width, win.height)
        panel.x = place.x
        panel.y = place.y
        panel.open()
    }

    Rectangle {
        id: pill
        width: row.width + 24
        height: row.height + 14
        radius: height / 2
        border.width: 1
        border.color: Colors.withAlpha(button.accent, 0.22)
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Colors.withAlpha(button.accent, 0.18) }
            GradientStop { position: 1; color: Colors.withAlpha(button.accentContainer, 0.24) }
        }
        Row {
            id: row
            x: 12
            y: 7
            spacing: 6
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "tune"
                size: 14
                color: button.accent
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.texts.text("gallery3dControls")
                font.family: Typography.family
                font.pixelSize: Typography.small
                font.weight: 700
                color: button.accent
            }
        }
        TapHandler {
            cursorShape: Qt.PointingHandCursor
            onTapped: button.openControls()
        }
    }

    Popup {
        id: panel
        objectName: "scatter3DControlsPanel"
        parent: Overlay.overlay
        modal: true
        dim: true
        focus: true
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        padding: 0
        width: 440
        Overlay.modal: ModalBarrier { color: "transparent" }
        background: Item {}

        GlassModalContainer {
            Accessible.name: button.texts.text("gallery3dControls")
            width: 440
            height: Math.min(520, body.implicitHeight + 32)
            blurSigma: 6
            showAmbientGlow: true

            Flickable {
                id: scroller
                anchors.fill: parent
                anchors.margins: 16
                clip: true
                contentWidth: width
                contentHeight: body.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                Column {
                    id: body
                    width: scroller.width
                    Item {
                        visible: sceneFields.loading
                        width: parent.width
                        height: visible ? 72 : 0
                        QuontaBusyIndicator { anchors.centerIn: parent; running: parent.visible }
                    }
                    Column {
                        width: parent.width
                        visible: !sceneFields.loading && !sceneFields.failed
                        GridSectionHeader { title: button.texts.text("gallery3dTitle") }
                        Item { width: 1; height: 8 }
                        Text {
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: button.texts.text("gallery3dHint")
                            font.family: Typography.family
                            font.pixelSize: Typography.small
                            color: button.scheme.onSurfaceVariant.a > 0 ? button.scheme.onSurfaceVariant : button.scheme.onSurface
                        }
                        Item { width: 1; height: 12 }
                        GridSettings3DSceneFields {
                            id: fieldsView
                            width: parent.width
                            scope: button.scope
                        }
                    }
                }
            }
        }
        Gallery3DSceneFields {
            id: sceneFields
            scope: button.scope
        }
    }
}
