pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AutomationWorkspace

// The recent firings of the library's interval schedules, with their counters, and the cancel
// of one still running. Opening and Refresh bring the schedules up to date first.
Popup {
    id: dialog

    property AutomationScheduleActivityState state: null
    readonly property var texts: Localization.current
    signal answered(var result)

    function label(key) { return texts.select("automationWorkspaceLabel", key) }

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    padding: 0
    width: parent ? Math.min(860, parent.width - 40) : 860
    height: parent ? Math.min(720, parent.height - 40) : 720
    Overlay.modal: ModalBarrier { color: Colors.shade(0x42 / 255) }
    background: Item {}
    onClosed: answered(undefined)

    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        blurSigma: 6
        showAmbientGlow: true

        Item {
            anchors.fill: parent
            anchors.margins: 20

            Row {
                id: header
                width: parent.width
                height: 36
                Text {
                    objectName: "scheduleActivityTitle"
                    width: parent.width - 80
                    anchors.verticalCenter: parent.verticalCenter
                    text: dialog.label("scheduledActivity")
                    font.family: Typography.family
                    font.pixelSize: Typography.title
                    font.weight: 600
                    color: Theme.colorScheme.onSurface
                }
                QuontaTooltip {
                    message: dialog.label("refresh")
                    QuontaButton {
                        objectName: "scheduleActivityRefresh"
                        variant: QuontaButton.Variant.Text
                        icon: "refresh"
                        leftPadding: 8
                        rightPadding: 8
                        action: () => { if (dialog.state) dialog.state.refresh() }
                    }
                }
                QuontaTooltip {
                    message: dialog.label("close")
                    QuontaButton {
                        objectName: "scheduleActivityClose"
                        variant: QuontaButton.Variant.Text
                        icon: "close"
                        leftPadding: 8
                        rightPadding: 8
                        action: () => dialog.close()
                    }
                }
            }
            Text {
                id: note
                anchors.top: header.bottom
                anchors.topMargin: 6
                width: parent.width
                wrapMode: Text.Wrap
                text: dialog.label("scheduleNote")
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Theme.colorScheme.onSurfaceVariant
            }

            Item {
                anchors.top: note.bottom
                anchors.topMargin: 14
                anchors.bottom: parent.bottom
                width: parent.width

                QuontaBusyIndicator {
                    anchors.centerIn: parent
                    width: 32
                    height: 32
                    running: dialog.state !== null && dialog.state.loading
                    visible: running
                }
                Column {
                    anchors.centerIn: parent
                    spacing: 10
                    visible: dialog.state !== null && !dialog.state.loading && dialog.state.failed
                    Text {
                        text: dialog.label("readFailed")
                        font.family: Typography.family
                        font.pixelSize: Typography.body
                        color: Theme.colorScheme.error
                    }
                    QuontaButton {
                        anchors.horizontalCenter: parent.horizontalCenter
                        variant: QuontaButton.Variant.Secondary
                        label: dialog.label("retry")
                        action: () => dialog.state.refresh()
                    }
                }
                Text {
                    objectName: "scheduleActivityEmpty"
                    anchors.centerIn: parent
                    visible: dialog.state !== null && !dialog.state.loading && !dialog.state.failed && dialog.state.fires.count === 0
                    text: dialog.label("noFires")
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    color: Theme.colorScheme.onSurfaceVariant
                }
                ListView {
                    anchors.fill: parent
                    clip: true
                    visible: dialog.state !== null && !dialog.state.loading && !dialog.state.failed
                    model: dialog.state ? dialog.state.fires : null
                    spacing: 0
                    delegate: Item {
                        id: tile
                        required property string fireId
                        required property string title
                        required property var counts
                        required property string statusLabel
                        required property bool active
                        required property int index
                        width: ListView.view.width
                        height: body.implicitHeight + 20
                        Rectangle {
                            visible: tile.index > 0
                            width: parent.width
                            height: 1
                            color: Theme.colorScheme.outlineVariant
                        }
                        MaterialIcon {
                            x: 4
                            y: 12
                            name: tile.active ? "pending_actions" : "history"
                            size: 20
                            color: Theme.colorScheme.onSurfaceVariant
                        }
                        Column {
                            id: body
                            x: 36
                            y: 10
                            width: parent.width - 36 - (cancel.visible ? cancel.width + 8 : 0)
                            spacing: 6
                            Text {
                                objectName: "scheduleFireTitle"
                                width: parent.width
                                elide: Text.ElideRight
                                text: tile.title
                                font.family: Typography.family
                                font.pixelSize: Typography.body
                                font.weight: 600
                                color: Theme.colorScheme.onSurface
                            }
                            Flow {
                                width: parent.width
                                spacing: 10
                                Repeater {
                                    model: tile.counts
                                    Text {
                                        required property string modelData
                                        text: modelData
                                        font.family: Typography.family
                                        font.pixelSize: Typography.small
                                        color: Theme.colorScheme.onSurfaceVariant
                                    }
                                }
                                Rectangle {
                                    height: chip.implicitHeight + 4
                                    width: chip.implicitWidth + 14
                                    radius: height / 2
                                    color: Colors.withAlpha(Theme.colorScheme.primary, 0.16)
                                    Text {
                                        id: chip
                                        objectName: "scheduleFireStatus"
                                        anchors.centerIn: parent
                                        text: tile.statusLabel
                                        font.family: Typography.family
                                        font.pixelSize: Typography.small
                                        color: Theme.colorScheme.primary
                                    }
                                }
                            }
                        }
                        QuontaButton {
                            id: cancel
                            objectName: "scheduleFireCancel"
                            visible: tile.active
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            variant: QuontaButton.Variant.Text
                            label: dialog.label("cancelActiveRun")
                            action: () => dialog.state.cancelFire(tile.fireId)
                        }
                    }
                }
            }
        }
    }
}
