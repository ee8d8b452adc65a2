pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Localization
import Quonta.Theme

// The relations of the selected graph box inside the loaded neighbourhood, with open, explore,
// attach, another role and detach; every effect goes through the actions the screen hands in.
// While `busy` only "Open in Media View" stays enabled.
Rectangle {
    id: inspector

    property string title
    // { relationId, text } rows, by direction.
    property var rows: []
    property bool busy: false
    property var openAction: null
    property var exploreAction: null
    property var attachAction: null     // with "parent", "child" or "peer"
    property var detachAction: null     // with a relation id
    property var editRoleAction: null   // with a relation id

    readonly property var texts: Localization.current
    function label(key: string): string { return texts.select("relationshipInspector", key) }

    color: Theme.colorScheme.surface
    implicitHeight: column.implicitHeight + 24

    Flickable {
        anchors.fill: parent
        anchors.margins: 12
        contentWidth: width
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: column
            width: parent.width
            spacing: 8

            Text {
                objectName: "inspectorTitle"
                width: column.width
                text: inspector.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Typography.family
                font.pixelSize: Typography.bodyLarge
                font.weight: 600
                color: Theme.colorScheme.onSurface
            }
            Flow {
                width: column.width
                spacing: 8
                RelationAction {
                    objectName: "inspectorOpen"
                    label: inspector.label("inspectorOpenAction")
                    action: inspector.openAction
                }
                RelationAction {
                    objectName: "inspectorExplore"
                    label: inspector.label("inspectorExploreAction")
                    action: inspector.busy ? null : inspector.exploreAction
                }
                Repeater {
                    model: ["parent", "child", "peer"]
                    delegate: RelationAction {
                        id: attachButton
                        required property string modelData
                        objectName: "inspectorAttach_" + attachButton.modelData
                        label: inspector.label(attachButton.modelData === "parent" ? "inspectorAttachParent"
                                               : attachButton.modelData === "child" ? "inspectorAttachChild" : "inspectorAttachPeer")
                        action: inspector.busy || !inspector.attachAction ? null : () => inspector.attachAction(attachButton.modelData)
                    }
                }
            }
            Text {
                objectName: "inspectorEmpty"
                visible: inspector.rows.length === 0
                width: column.width
                wrapMode: Text.Wrap
                text: inspector.label("inspectorEmptyMessage")
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Theme.colorScheme.onSurfaceVariant
            }
            Repeater {
                model: inspector.rows
                delegate: Flow {
                    id: relationRow
                    required property var modelData
                    objectName: "inspectorRelation"
                    width: column.width
                    spacing: 8
                    Text {
                        width: Math.min(implicitWidth, relationRow.width)
                        height: 30
                        verticalAlignment: Text.AlignVCenter
                        text: relationRow.modelData.text
                        elide: Text.ElideRight
                        font.family: Typography.family
                        font.pixelSize: Typography.small
                        color: Theme.colorScheme.onSurface
                    }
                    RelationAction {
                        objectName: "inspectorEditRole"
                        label: inspector.label("inspectorEditRoleAction")
                        action: inspector.busy || !inspector.editRoleAction ? null : () => inspector.editRoleAction(relationRow.modelData.relationId)
                    }
                    RelationAction {
                        objectName: "inspectorDetach"
                        label: inspector.label("inspectorDetachAction")
                        action: inspector.busy || !inspector.detachAction ? null : () => inspector.detachAction(relationRow.modelData.relationId)
                    }
                }
            }
        }
    }
}
