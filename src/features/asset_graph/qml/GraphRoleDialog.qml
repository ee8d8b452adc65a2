pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetRelationships

// The role of a relation being made or changed: one row per role of the group asked for, in
// catalogue order. answered(role id) on a row, answered(undefined) on Cancel, Escape or a press
// outside.
Popup {
    id: dialog
    objectName: "graphRoleDialog"

    property var choices: []
    property bool settled: false
    readonly property var texts: Localization.current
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
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    padding: 0
    Overlay.modal: ModalBarrier { color: Colors.shade(0x42 / 255) }
    background: Item {}
    onClosed: finish(undefined)

    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        implicitWidth: 340 + 48
        implicitHeight: Math.min(column.implicitHeight, 480) + 48
        blurSigma: 6
        showAmbientGlow: true

        Column {
            id: column
            x: 24
            y: 24
            width: 340
            spacing: 12
            Text {
                width: parent.width
                text: dialog.texts.select("relationshipGraph", "graphRoleDialogTitle")
                wrapMode: Text.Wrap
                font.family: Typography.family
                font.pixelSize: Typography.titleLarge
                font.weight: 700
                color: Theme.current.primaryTextColor
            }
            Flickable {
                width: parent.width
                height: Math.min(roles.implicitHeight, 340)
                contentHeight: roles.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: roles
                    width: parent.width
                    spacing: 6
                    Repeater {
                        model: dialog.choices
                        delegate: RelationAction {
                            id: roleRow
                            required property graphRoleChoice modelData
                            objectName: "graphRole_" + modelData.role
                            label: modelData.label
                            action: () => dialog.finish(roleRow.modelData.role)
                        }
                    }
                }
            }
            QuontaButton {
                objectName: "graphRoleCancel"
                anchors.right: parent.right
                variant: QuontaButton.Variant.Text
                label: dialog.texts.select("relationshipGraph", "graphRoleDialogCancel")
                action: () => dialog.finish(undefined)
            }
        }
    }
}
