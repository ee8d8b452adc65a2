import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.SemanticMedia
import Quonta.Theme
import Quonta.Widgets

// The bar beside a region whose shape is drafted or edited: Cancel, the name and Create or
// Save. It follows the region as the canvas `layoutBox` is zoomed, panned and turned (the
// viewer's matrix, `viewTransform`, only tells when to place it again) and takes the focus for
// the name whenever a shape is finished.
Item {
    id: controls
    objectName: "regionDraftControls"
    property RegionToolHost host: null
    property Item layoutBox: null
    property matrix4x4 viewTransform
    property real turn: 0
    readonly property RegionEditorController editor: host ? host.controller : null
    readonly property bool shown: editor !== null && editor.editing && editor.hasGeometry
                                  && editor.mode === RegionEditorMode.Select && host.sizeKnown
    readonly property rect place: {
        // Re-read whenever the shape, the view or the transform moves.
        void (editor ? editor.shapeBounds : 0), void viewTransform, void turn, void width, void height
        return shown ? host.draftBarRectIn(layoutBox, controls) : Qt.rect(0, 0, 0, 0)
    }
    readonly property var texts: Localization.current

    function save() {
        if (editor && editor.canSaveAt(Qt.size(host.sourceWidth, host.sourceHeight)))
            editor.saveAt(Qt.size(host.sourceWidth, host.sourceHeight))
    }

    Connections {
        target: controls.editor
        function onNameFocusRequestChanged() { focusLater.restart() }
    }
    Timer {
        id: focusLater
        interval: 0
        onTriggered: if (controls.shown) {
            name.forceActiveFocus()
            name.selectAll()
        }
    }

    Rectangle {
        id: bar
        visible: controls.shown
        x: controls.place.x
        y: controls.place.y
        width: controls.place.width
        height: controls.place.height
        radius: 8
        color: Theme.colorScheme.surface
        border.color: Theme.colorScheme.outlineVariant

        Row {
            anchors.fill: parent
            anchors.margins: 6
            spacing: 6
            DraftAction {
                objectName: "regionDraftCancel"
                icon: "close"
                tint: Theme.colorScheme.error
                tip: controls.texts.text("regionCancel")
                active: controls.editor !== null && !controls.editor.saving
                onActivated: {
                    controls.editor.cancel()
                    controls.host.canvasFocusRequested()
                }
            }
            TextField {
                id: name
                objectName: "regionInlineName"
                width: parent.width - 2 * 36 - 12
                height: 36
                horizontalAlignment: TextInput.AlignHCenter
                font.pixelSize: 13
                color: Theme.colorScheme.onSurface
                placeholderText: controls.texts.text("regionNameHint")
                placeholderTextColor: Theme.colorScheme.onSurfaceVariant
                selectByMouse: true
                background: Rectangle {
                    radius: 6
                    color: Qt.rgba(Theme.colorScheme.primary.r, Theme.colorScheme.primary.g, Theme.colorScheme.primary.b, 0.08)
                    border.color: name.activeFocus ? Theme.colorScheme.primary : Theme.colorScheme.outlineVariant
                }
                enabled: controls.editor !== null && !controls.editor.saving
                text: controls.editor ? controls.editor.name : ""
                onTextEdited: if (controls.editor) controls.editor.setName(text)
                onAccepted: controls.save()
                Keys.onEscapePressed: controls.host.canvasFocusRequested()
            }
            DraftAction {
                objectName: "regionDraftSave"
                visible: controls.editor !== null && !controls.editor.saving
                icon: "check"
                tint: "#4caf50"
                tip: controls.editor && controls.editor.hasRegion ? controls.texts.text("regionSaveChanges")
                                                                  : controls.texts.text("regionCreate")
                active: {
                    // Re-read whenever what the rule reads changes.
                    const editor = controls.editor
                    if (editor === null)
                        return false
                    void [editor.name, editor.shapeBounds, editor.mode, editor.editing, editor.saving]
                    return editor.canSaveAt(Qt.size(controls.host.sourceWidth, controls.host.sourceHeight))
                }
                onActivated: controls.save()
            }
            QuontaBusyIndicator {
                visible: controls.editor !== null && controls.editor.saving
                width: 36
                height: 36
            }
        }
    }

    component DraftAction: Rectangle {
        id: action
        property string icon
        property string tip
        property color tint
        property bool active: true
        signal activated()
        width: 36
        height: 36
        radius: 6
        opacity: active ? 1 : 0.4
        color: area.containsMouse && active ? Qt.rgba(tint.r, tint.g, tint.b, 0.15) : "transparent"
        border.color: area.containsMouse && active ? tint : Theme.colorScheme.outlineVariant
        MaterialIcon {
            anchors.centerIn: parent
            name: action.icon
            size: 18
            color: area.containsMouse && action.active ? action.tint : Theme.colorScheme.onSurfaceVariant
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            onClicked: if (action.active) action.activated()
        }
        QuontaTooltip {
            anchors.fill: parent
            message: action.tip
        }
    }
}
