pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.SmartFolders
import Quonta.AutomationEditor

// The trigger kinds of the catalogue, searched by label: the available ones, then those not yet
// connected, which cannot be chosen. Answers the chosen kind's key, nothing on Cancel.
Popup {
    id: picker

    property RuleEditorState state: null
    // The position of the trigger being replaced, whose kind shows selected; -1 adds one.
    property int replacing: -1
    property string query: ""
    readonly property var texts: Localization.current
    readonly property var entries: state ? state.triggerEntries(query, replacing) : []
    readonly property var availableEntries: entries.filter(e => e.available)
    readonly property var laterEntries: entries.filter(e => !e.available)
    signal answered(var result)
    property bool settled: false
    function label(key) { return texts.select("automationEditorLabel", key) }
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
    width: parent ? Math.min(620 + 48, parent.width - 32) : 668
    height: parent ? Math.min(520 + 132, parent.height - 32) : 652
    Overlay.modal: ModalBarrier { color: Colors.shade(0x42 / 255) }
    background: Item {}
    onOpened: search.forceActiveFocus()
    onClosed: finish(undefined)

    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        blurSigma: 6
        showAmbientGlow: true
        // It opens over the rule editor, whose text its blur does not take in: a denser surface.
        surfaceColor: Colors.withAlpha(Theme.colorScheme.surface, 0.97)
        Item {
            anchors.fill: parent
            anchors.margins: 24
            Text {
                id: title
                objectName: "triggerPickerTitle"
                text: picker.label("when")
                font.family: Typography.family
                font.pixelSize: Typography.title
                font.weight: 600
                color: Theme.colorScheme.onSurface
            }
            RuleTextField {
                id: search
                objectName: "triggerPickerSearch"
                anchors.top: title.bottom
                anchors.topMargin: 12
                width: parent.width
                placeholderText: picker.label("searchTriggers")
                onTextEdited: picker.query = text
            }
            Flickable {
                anchors.top: search.bottom
                anchors.topMargin: 12
                anchors.bottom: cancel.top
                anchors.bottomMargin: 12
                width: parent.width
                clip: true
                contentHeight: sections.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                Column {
                    id: sections
                    width: parent.width - 12
                    PickerHeading { width: parent.width; text: picker.label("available") }
                    Repeater {
                        model: picker.availableEntries
                        delegate: PickerRow {
                            required property var modelData
                            width: sections.width
                            objectName: "triggerPickerRow_" + modelData.key
                            entry: modelData
                            icon: modelData.icon
                            onChosen: picker.finish(modelData.key)
                        }
                    }
                    Item {
                        objectName: "triggerPickerLaterDivider"
                        visible: picker.laterEntries.length > 0
                        width: parent.width
                        height: 32
                        Rectangle { anchors.verticalCenter: parent.verticalCenter; width: parent.width; height: 1; color: Theme.colorScheme.outlineVariant }
                    }
                    PickerHeading {
                        visible: picker.laterEntries.length > 0
                        width: parent.width
                        text: picker.label("unavailableSection")
                    }
                    Repeater {
                        model: picker.laterEntries
                        delegate: PickerRow {
                            required property var modelData
                            width: sections.width
                            objectName: "triggerPickerRow_" + modelData.key
                            entry: modelData
                            icon: modelData.icon
                        }
                    }
                }
            }
            QuontaButton {
                id: cancel
                objectName: "triggerPickerCancel"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                variant: QuontaButton.Variant.Text
                label: picker.label("cancel")
                action: () => picker.finish(undefined)
            }
        }
    }
}
