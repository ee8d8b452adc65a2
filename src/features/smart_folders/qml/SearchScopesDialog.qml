pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.SmartFolders
import Quonta.Theme
import Quonta.Widgets

// The search fields of a search-text rule: one check box per field in catalogue order, "Select
// all" or "Unselect all", Cancel and Done. Done answers the ticked fields in the order they were
// ticked; Cancel, Escape and a click outside answer nothing.
Popup {
    id: dialog
    property SmartFolderEditor editor: null
    property var working: []
    readonly property var texts: Localization.current
    readonly property var catalogue: editor ? editor.allSearchScopes() : []
    signal done(var scopes)

    function openWith(scopes) {
        working = scopes.slice()
        open()
    }
    function toggle(id: string) {
        const next = working.slice()
        const at = next.indexOf(id)
        if (at >= 0)
            next.splice(at, 1)
        else
            next.push(id)
        dialog.working = next
    }

    objectName: "searchScopesDialog"
    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: 380
    padding: 0
    Overlay.modal: ModalBarrier { color: Colors.shade(0.25) }
    background: Rectangle {
        radius: 12
        color: Theme.colorScheme.surfaceContainerHighest
        border.width: 1
        border.color: Colors.withAlpha(Theme.colorScheme.outline, 0.4)
    }

    contentItem: Column { // qmllint disable deferred-property-id
        padding: 16
        spacing: 8
        Item {
            width: 348
            height: 32
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.texts.text("smartFolderSearchFields")
                font.family: Typography.family
                font.pixelSize: 15
                font.weight: 600
                color: Theme.colorScheme.onSurface
            }
            QuontaButton {
                objectName: "scopesAll"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                variant: QuontaButton.Variant.Text
                readonly property bool full: dialog.working.length === dialog.catalogue.length
                label: full ? dialog.texts.text("smartFolderUnselectAll") : dialog.texts.text("smartFolderSelectAll")
                action: () => dialog.working = full ? [] : dialog.catalogue.slice()
            }
        }
        ListView {
            width: 348
            height: Math.min(contentHeight, (dialog.parent ? dialog.parent.height : 600) * 0.55)
            clip: true
            model: dialog.catalogue
            boundsBehavior: Flickable.StopAtBounds
            delegate: Item {
                id: scopeRow
                required property string modelData
                width: 348
                height: 32
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: dialog.texts.select("searchFieldLabel", scopeRow.modelData)
                    font.family: Typography.family
                    font.pixelSize: 13
                    color: Theme.colorScheme.onSurface
                }
                QuontaCheckBox {
                    objectName: "scope_" + scopeRow.modelData
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    checked: dialog.working.indexOf(scopeRow.modelData) >= 0
                    onToggled: dialog.toggle(scopeRow.modelData)
                }
            }
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 16
            spacing: 8
            QuontaButton {
                objectName: "scopesCancel"
                variant: QuontaButton.Variant.Text
                label: dialog.texts.text("smartFolderCancel")
                action: () => dialog.close()
            }
            QuontaButton {
                objectName: "scopesDone"
                label: dialog.texts.text("smartFolderDone")
                action: () => {
                    dialog.done(dialog.working.slice())
                    dialog.close()
                }
            }
        }
    }
}
