pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.SmartFolders
import Quonta.AutomationEditor
import Quonta.AutomationWorkspace
import Quonta.Routing

// The catalogue's built-in actions that fit the rule's triggers, by section, searched by title,
// description, section and provider; those not connected yet show why and cannot be chosen.
// Below them the installed capabilities as cards, once read. Answers the chosen action's key or
// capability identity, nothing on Cancel; managing an extension closes it for the extensions
// workspace.
Popup {
    id: picker

    property RuleEditorState state: null
    property string query: ""
    readonly property var texts: Localization.current
    // Read again once the installed capabilities are.
    readonly property var entries: state && state.pluginsState !== "" ? state.actionEntries(query) : []
    readonly property var sectionNames: entries.map(e => e.section).filter((s, i, all) => all.indexOf(s) === i)
    readonly property var capabilities: state && state.pluginsState === "ready" ? state.pluginCapabilities(query) : []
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
    width: parent ? Math.min(760 + 48, parent.width - 32) : 808
    height: parent ? Math.min(560 + 132, parent.height - 32) : 692
    Overlay.modal: ModalBarrier { color: Colors.shade(0x42 / 255) }
    background: Item {}
    onOpened: {
        search.forceActiveFocus()
        if (state)
            state.loadPlugins()
    }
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
                objectName: "actionPickerTitle"
                text: picker.label("chooseAction")
                font.family: Typography.family
                font.pixelSize: Typography.title
                font.weight: 600
                color: Theme.colorScheme.onSurface
            }
            RuleTextField {
                id: search
                objectName: "actionPickerSearch"
                anchors.top: title.bottom
                anchors.topMargin: 12
                width: parent.width
                placeholderText: picker.label("searchCapabilities")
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
                    Repeater {
                        model: picker.sectionNames
                        delegate: Column {
                            id: section
                            required property string modelData
                            width: sections.width
                            PickerHeading { width: parent.width; text: picker.label(section.modelData) }
                            Repeater {
                                model: picker.entries.filter(e => e.section === section.modelData)
                                delegate: PickerRow {
                                    required property var modelData
                                    width: section.width
                                    objectName: "actionPickerRow_" + modelData.key
                                    entry: modelData
                                    icon: modelData.icon
                                    onChosen: picker.finish(modelData.key)
                                }
                            }
                        }
                    }
                    CapabilityPickerSection {
                        objectName: "actionPickerExtensions"
                        visible: picker.capabilities.length > 0
                        width: parent.width
                        title: picker.label("extensions")
                        capabilities: picker.capabilities
                        onChosen: id => picker.finish(id)
                        onManage: {
                            picker.finish(undefined)
                            AppRouter.go("/extensions")
                        }
                    }
                    QuontaBusyIndicator {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 24
                        height: 24
                        running: picker.state !== null && picker.state.pluginsState === "loading"
                        visible: running
                    }
                    Text {
                        objectName: "actionPickerPluginsFailed"
                        visible: picker.state !== null && picker.state.pluginsState === "failed"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        topPadding: 24
                        text: picker.label("pluginsFailed")
                        font.family: Typography.family
                        font.pixelSize: Typography.body
                        color: Theme.colorScheme.onSurfaceVariant
                    }
                }
            }
            QuontaButton {
                id: cancel
                objectName: "actionPickerCancel"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                variant: QuontaButton.Variant.Text
                label: picker.label("cancel")
                action: () => picker.finish(undefined)
            }
        }
    }
}
