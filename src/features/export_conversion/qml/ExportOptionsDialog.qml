import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.ExportConversion

// How the chosen assets are exported: the sources with their resize preview beside the options
// (above them below 720 px), the plan's review when some items cannot be exported, and Export.
// The barrier does not close it; it answers when closed, or once the engine runs the export.
Item {
    id: root

    property ExportOptionsState state: null
    readonly property alias popup: dialog

    signal answered(var result)
    function open() { dialog.open() }

    anchors.fill: parent

    Popup {
        id: dialog
        objectName: "exportOptionsDialog"

        readonly property ExportOptionsState state: root.state
        readonly property exportFormView form: state ? state.form : idleForm
        property exportFormView idleForm
        readonly property var texts: Localization.current
        property bool settled: false
        function label(key) { return texts.select("exportConversionLabel", key) }

        function finish() {
            if (settled)
                return
            settled = true
            if (state)
                state.close()
            close()
            root.answered(undefined)
        }

        parent: Overlay.overlay
        modal: true
        dim: true
        focus: true
        closePolicy: form.closable ? Popup.CloseOnEscape : Popup.NoAutoClose
        anchors.centerIn: parent
        padding: 0
        width: parent ? Math.min(1000, parent.width - 32) : 1000
        height: parent ? Math.min(720, parent.height - 32) : 720
        Overlay.modal: ModalBarrier { color: Colors.shade(0.38) }
        background: Item {}
        onClosed: finish()

        Connections {
            target: Localization
            function onChanged() {
                if (dialog.state)
                    dialog.state.refreshTexts()
            }
        }
        Connections {
            target: dialog.state
            function onHandedOffChanged() {
                if (dialog.state.handedOff)
                    dialog.finish()
            }
        }

        // The dialog reaches its parts by id, so its content is built at once, not deferred.
        contentItem: GlassModalContainer { // qmllint disable deferred-property-id
            implicitWidth: dialog.width
            implicitHeight: dialog.height
            blurSigma: 6

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                RowLayout {
                    Layout.fillWidth: true
                    Layout.margins: 16
                    spacing: 12
                    MaterialIcon { name: "tune"; size: 24; color: Theme.colorScheme.primary }
                    Column {
                        Layout.fillWidth: true
                        Text {
                            objectName: "exportDialogTitle"
                            text: dialog.label(dialog.form.converting ? "conversionTitle" : "title")
                            font.family: Typography.family
                            font.pixelSize: Typography.titleLarge
                            font.weight: 700
                            color: Theme.current.primaryTextColor
                        }
                        Text {
                            objectName: "exportDialogSubtitle"
                            text: dialog.form.loading ? dialog.label("loadingShort")
                                : dialog.texts.plural("exportDialogAssets", dialog.form.count)
                                  + (dialog.form.unavailableCount > 0 ? " · " + dialog.texts.plural("exportDialogUnavailable", dialog.form.unavailableCount) : "")
                            font.family: Typography.family
                            font.pixelSize: Typography.body
                            color: Theme.current.secondaryTextColor
                        }
                    }
                    QuontaTooltip {
                        implicitWidth: 34
                        implicitHeight: 34
                        message: dialog.label("close")
                        Button {
                            objectName: "exportDialogCloseIcon"
                            anchors.fill: parent
                            flat: true
                            enabled: dialog.form.closable
                            contentItem: MaterialIcon { name: "close"; size: 20; color: Theme.colorScheme.onSurface }
                            onClicked: dialog.finish()
                        }
                    }
                }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.colorScheme.outlineVariant }

                // The plan, its review and the engine's error.
                ColumnLayout {
                    objectName: "exportStatus"
                    visible: dialog.form.statusVisible
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 8
                    spacing: 6
                    QuontaButton {
                        objectName: "exportEditOptions"
                        visible: dialog.form.hasPlan && !dialog.form.busy
                        Layout.alignment: Qt.AlignRight
                        variant: QuontaButton.Variant.Text
                        label: dialog.label("editOptionsShort")
                        action: () => dialog.state.editOptions()
                    }
                    Text {
                        visible: dialog.form.hasPlan
                        text: dialog.label("review")
                        font.family: Typography.family
                        font.pixelSize: Typography.bodyLarge
                        font.weight: 600
                        color: Theme.current.primaryTextColor
                    }
                    QuontaCheckBox {
                        objectName: "exportSkipReviewed"
                        visible: dialog.form.planHasExclusions
                        enabled: !dialog.form.busy
                        text: dialog.label("skipReviewed")
                        checked: dialog.form.allowExcluded
                        onToggled: dialog.state.setAllowExcluded(checked)
                    }
                    Text {
                        objectName: "exportError"
                        visible: dialog.form.error !== ""
                        Layout.fillWidth: true
                        text: dialog.form.error
                        maximumLineCount: 3
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        font.family: Typography.family
                        font.pixelSize: Typography.body
                        color: Theme.colorScheme.error
                    }
                    ExportResultsList {
                        visible: dialog.form.planHasExclusions
                        Layout.fillWidth: true
                        Layout.preferredHeight: 100
                        rows: dialog.state ? dialog.state.planRows : []
                    }
                }

                Item {
                    id: body
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.margins: 16
                    readonly property bool wide: width >= 720

                    Column {
                        objectName: "export-preparation-progress"
                        visible: dialog.form.busy
                        anchors.centerIn: parent
                        width: Math.min(360, parent.width)
                        spacing: 10
                        Text {
                            text: dialog.label("preparing")
                            font.family: Typography.family
                            font.pixelSize: Typography.bodyLarge
                            color: Theme.current.primaryTextColor
                        }
                        ProgressBar { width: parent.width; indeterminate: true }
                    }
                    ExportAssetsPanel {
                        id: assetsPanel
                        visible: !dialog.form.busy && dialog.state !== null
                        state: dialog.state
                        x: 0
                        y: 0
                        width: body.wide ? body.width - 410 - 25 : body.width
                        height: body.wide ? body.height : Math.max(80, Math.min(180, body.height * 0.32))
                    }
                    Rectangle {
                        visible: assetsPanel.visible
                        x: body.wide ? assetsPanel.width + 12 : 0
                        y: body.wide ? 0 : assetsPanel.height + 8
                        width: body.wide ? 1 : body.width
                        height: body.wide ? body.height : 1
                        color: Theme.colorScheme.outlineVariant
                    }
                    ExportOptionsForm {
                        visible: assetsPanel.visible
                        state: dialog.state
                        x: body.wide ? body.width - 410 : 0
                        y: body.wide ? 0 : assetsPanel.height + 17
                        width: body.wide ? 410 : body.width
                        height: body.wide ? body.height : body.height - y
                    }
                }

                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.colorScheme.outlineVariant }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.margins: 12
                    spacing: 8
                    Text {
                        Layout.fillWidth: true
                        text: dialog.label("safeShort")
                        elide: Text.ElideRight
                        font.family: Typography.family
                        font.pixelSize: Typography.small
                        color: Theme.current.secondaryTextColor
                    }
                    QuontaButton {
                        objectName: "exportDialogClose"
                        variant: QuontaButton.Variant.Text
                        label: dialog.label("close")
                        enabled: dialog.form.closable
                        action: () => dialog.finish()
                    }
                    QuontaButton {
                        objectName: "exportDialogStart"
                        variant: QuontaButton.Variant.Primary
                        label: dialog.label("start")
                        enabled: dialog.form.canSubmit
                        opacity: enabled ? 1 : 0.45
                        action: () => dialog.state.submit()
                    }
                }
            }
        }
    }
}
