pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetRelationships

// The relationship picker: its toolbar, the error line, and either the review of the assets
// chosen before it opened (with its confirm bar) or the workspace beside the library grid.
// answered(true) once the links are made; answered(undefined) on Cancel, Escape or the barrier,
// none of which close it while it saves.
Popup {
    id: dialog
    objectName: "relationshipPicker"

    property RelationshipPickerState state: null
    property bool settled: false
    readonly property var scheme: Theme.colorScheme
    readonly property bool saving: state !== null && state.saving
    signal answered(var result)

    function finish(result) {
        if (settled)
            return
        settled = true
        close()
        answered(result)
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: saving ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    anchors.centerIn: parent
    padding: 0
    width: parent ? Math.min(parent.width - 32, 980) : 980
    height: parent ? Math.min(parent.height - 32, 650) : 650
    Overlay.modal: ModalBarrier { color: Colors.shade(0.54) }
    background: Item {}
    onClosed: finish(undefined)

    Connections {
        target: dialog.state
        function onFinished() { dialog.finish(true) }
    }

    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        borderRadius: 22
        blurSigma: 20
        showAmbientGlow: false

        Column {
            id: column
            anchors.fill: parent

            RelationshipLinkToolbar {
                id: toolbar
                width: column.width
                state: dialog.state
                onCloseRequested: dialog.finish(undefined)
            }
            Flickable {
                objectName: "relationshipPickerError"
                visible: dialog.state !== null && dialog.state.errorText !== ""
                width: column.width
                height: visible ? Math.min(90, errorLine.implicitHeight + 24) : 0
                contentHeight: errorLine.implicitHeight + 24
                clip: true
                Text {
                    id: errorLine
                    x: 12
                    y: 12
                    width: column.width - 24
                    wrapMode: Text.Wrap
                    text: dialog.state !== null ? dialog.state.errorText : ""
                    color: dialog.scheme.error
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                }
            }
            Rectangle { width: column.width; height: 1; color: Colors.withAlpha(dialog.scheme.outlineVariant, 0.5) }

            Item {
                id: body
                width: column.width
                height: column.height - toolbar.height - 1 - (confirmBar.visible ? confirmBar.height : 0)
                        - (errorLine.parent.visible ? errorLine.parent.height : 0)

                RelationshipLinkWorkspace {
                    objectName: "relationshipReviewWorkspace"
                    visible: dialog.state !== null && dialog.state.reviewing
                    anchors.fill: parent
                    state: dialog.state
                }
                RelationshipLinkLayout {
                    visible: dialog.state !== null && !dialog.state.reviewing
                    anchors.fill: parent
                    state: dialog.state
                }
            }

            Item {
                id: confirmBar
                objectName: "relationshipConfirmBar"
                visible: dialog.state !== null && dialog.state.reviewing
                width: column.width
                height: visible ? confirmRow.implicitHeight + 32 : 0
                Row {
                    id: confirmRow
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: dialog.state !== null ? dialog.state.selectedCountText : ""
                        color: Theme.current.secondaryTextColor
                        font.family: Typography.family
                        font.pixelSize: Typography.body
                    }
                    QuontaButton {
                        objectName: "relationshipChangeSelection"
                        variant: QuontaButton.Variant.Text
                        label: dialog.state !== null ? dialog.state.changeSelectionLabel : ""
                        enabled: !dialog.saving
                        opacity: enabled ? 1 : 0.4
                        action: enabled ? () => dialog.state.changeSelection() : null
                    }
                    QuontaButton {
                        objectName: "relationshipConfirm"
                        variant: QuontaButton.Variant.Primary
                        label: dialog.state !== null ? dialog.state.confirmLabel : ""
                        enabled: !dialog.saving && dialog.state !== null && dialog.state.selectedCount > 0
                        opacity: enabled ? 1 : 0.4
                        action: enabled ? () => dialog.state.confirmReview() : null
                        child: dialog.saving ? savingRing : null
                    }
                    QuontaBusyIndicator {
                        id: savingRing
                        visible: dialog.saving
                        running: visible
                        implicitWidth: 16
                        implicitHeight: 16
                    }
                }
            }
        }
    }
}
