pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.ExportConversion

// The options, top to bottom: destination, format, resize, quality, library save and the JPEG
// target size with its background. Locked while a plan is reviewed or the engine is asked.
Flickable {
    id: form

    required property ExportOptionsState state
    readonly property exportFormView view: state ? state.form : idleForm
    property exportFormView idleForm
    readonly property var texts: Localization.current
    function label(key) { return texts.select("exportConversionLabel", key) }

    contentHeight: column.implicitHeight + 8
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    component Heading: Text {
        font.family: Typography.family
        font.pixelSize: Typography.bodyLarge
        font.weight: 600
        color: Theme.current.primaryTextColor
    }
    component Note: Text {
        wrapMode: Text.Wrap
        font.family: Typography.family
        font.pixelSize: Typography.caption
        color: Theme.current.secondaryTextColor
    }
    component Divider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.colorScheme.outlineVariant
    }
    component Info: QuontaTooltip {
        implicitWidth: 18
        implicitHeight: 18
        MaterialIcon { anchors.centerIn: parent; name: "info_outline"; size: 16; color: Theme.current.secondaryTextColor }
    }
    component SwitchRow: RowLayout {
        id: switchRow
        property string text
        property bool checked
        property string objectName2
        signal toggled(bool on)
        Layout.fillWidth: true
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: switchRow.text
            font.family: Typography.family
            font.pixelSize: Typography.body
            color: Theme.current.primaryTextColor
        }
        Switch {
            objectName: switchRow.objectName2
            checked: switchRow.checked
            onToggled: switchRow.toggled(checked)
        }
    }

    ColumnLayout {
        id: column
        width: form.width - 12
        spacing: 10
        enabled: form.view.editable

        Heading { text: form.label("destinationShort") }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            QuontaTooltip {
                Layout.fillWidth: true
                // Not its content's width, which follows its own: a layout loop otherwise.
                implicitWidth: 100
                implicitHeight: destinationText.implicitHeight
                message: form.view.destination
                Text {
                    id: destinationText
                    objectName: "exportDestination"
                    width: parent.width
                    text: form.view.destination !== "" ? form.view.destination : form.label("chooseFolderShort")
                    maximumLineCount: 2
                    wrapMode: Text.WrapAnywhere
                    elide: Text.ElideMiddle
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    color: Theme.current.primaryTextColor
                }
            }
            QuontaTooltip {
                implicitWidth: 34
                implicitHeight: 34
                message: form.label("chooseFolderShort")
                Button {
                    objectName: "exportChooseDestination"
                    anchors.fill: parent
                    flat: true
                    enabled: !form.view.choosingDestination
                    icon.name: ""
                    contentItem: MaterialIcon { name: "folder_open"; size: 20; color: Theme.colorScheme.primary }
                    onClicked: form.state.chooseDestination()
                }
            }
        }
        Note {
            visible: form.view.destinationError !== ""
            Layout.fillWidth: true
            text: form.view.destinationError
            maximumLineCount: 2
            color: Theme.colorScheme.error
        }
        Divider {}

        RowLayout {
            spacing: 6
            Heading { text: form.label("format") }
            Info {
                visible: form.view.converting
                message: form.label(form.view.videoFormat ? "videoPolicy" : "metadata")
            }
        }
        ExportFormatPicker {
            Layout.fillWidth: true
            formats: form.view.formats
            selected: form.view.format
            interactive: form.view.editable
            onChosen: format => form.state.setFormat(format)
        }
        Note {
            visible: form.view.originalOnly
            Layout.fillWidth: true
            text: form.label("originalOnly")
        }

        ColumnLayout {
            visible: form.view.converting
            Layout.fillWidth: true
            spacing: 10

            RowLayout {
                visible: form.view.showScopeMenu
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: form.label("applyResizeShort")
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    color: Theme.current.primaryTextColor
                }
                ComboBox {
                    // Rebuilt with the scope, so a refused change shows the scope kept.
                    objectName: "resize-scope-" + form.view.perAsset
                    implicitWidth: 170
                    model: [form.label("allAssetsShort"), form.label("thisAssetShort")]
                    currentIndex: form.view.perAsset ? 1 : 0
                    onActivated: index => {
                        if (index === 1 && !form.view.thisAssetEnabled) {
                            currentIndex = 0
                            return
                        }
                        form.state.selectResizeScope(index === 1)
                    }
                }
            }
            SwitchRow {
                text: form.label("resizeShort")
                objectName2: "exportResizeSwitch"
                checked: form.view.resizeMode !== "none"
                onToggled: on => form.state.setResizeEnabled(on)
            }
            RowLayout {
                visible: form.view.resizeMode !== "none"
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: form.label("resizeMode")
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    color: Theme.current.primaryTextColor
                }
                ComboBox {
                    id: methods
                    objectName: "exportResizeMethod"
                    function modeAt(index) { return ["fit", "longestEdge", "scale"][index] }
                    implicitWidth: 180
                    model: [form.label("fit"), form.label("longestEdge"), form.label("scale")]
                    currentIndex: form.view.resizeMode === "longestEdge" ? 1 : form.view.resizeMode === "scale" ? 2 : 0
                    onActivated: index => form.state.setResizeMode(modeAt(index))
                }
            }
            RowLayout {
                visible: form.view.resizeMode === "fit"
                Layout.fillWidth: true
                spacing: 12
                ExportNumberField {
                    Layout.fillWidth: true
                    state: form.state
                    label: form.label("width")
                    text: form.view.widthText
                    maximum: form.view.widthLimit
                    onEdited: text => form.state.editDimension("width", text)
                }
                ExportNumberField {
                    Layout.fillWidth: true
                    state: form.state
                    label: form.label("height")
                    text: form.view.heightText
                    maximum: form.view.heightLimit
                    onEdited: text => form.state.editDimension("height", text)
                }
            }
            RowLayout {
                visible: form.view.resizeMode === "longestEdge"
                Layout.fillWidth: true
                ExportNumberField {
                    Layout.fillWidth: true
                    state: form.state
                    label: form.label("longestEdgePixels")
                    text: form.view.edgeText
                    maximum: form.view.edgeLimit
                    onEdited: text => form.state.editEdge(text)
                }
                Info { message: form.label("longestEdgeHelp") }
            }
            ExportNumberField {
                visible: form.view.resizeMode === "scale"
                Layout.fillWidth: true
                state: form.state
                label: form.label("scalePercent")
                text: form.view.scaleText
                maximum: 100
                onEdited: text => form.state.editScale(text)
            }
            QuontaTooltip {
                visible: form.view.resizeMode !== "none"
                implicitWidth: lockRow.implicitWidth
                implicitHeight: lockRow.implicitHeight
                message: form.label("noUpscale")
                Row {
                    id: lockRow
                    spacing: 6
                    MaterialIcon { name: "lock"; size: 16; color: Theme.current.secondaryTextColor }
                    Note { text: form.label("proportionsShort") }
                }
            }

            ColumnLayout {
                visible: form.view.showQuality
                Layout.fillWidth: true
                spacing: 2
                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        Layout.fillWidth: true
                        text: form.label(form.view.jpeg && form.view.targetEnabled ? "quality" : "qualityShort")
                        font.family: Typography.family
                        font.pixelSize: Typography.body
                        color: Theme.current.primaryTextColor
                    }
                    Text {
                        text: form.view.quality + " / 100"
                        font.family: Typography.family
                        font.pixelSize: Typography.body
                        color: Theme.current.secondaryTextColor
                    }
                }
                Slider {
                    objectName: "exportQuality"
                    Layout.fillWidth: true
                    from: 1
                    to: 100
                    stepSize: 1
                    value: form.view.quality
                    onMoved: form.state.setQuality(Math.round(value))
                }
                QuontaTooltip {
                    visible: form.view.videoFormat
                    implicitWidth: codecNote.implicitWidth
                    implicitHeight: codecNote.implicitHeight
                    message: form.label("videoQualityHelp")
                    Note { id: codecNote; text: form.label("videoCodecShort") }
                }
            }
            SwitchRow {
                visible: form.view.showAddToLibrary
                text: form.label("addToLibraryShort")
                objectName2: "exportAddToLibrary"
                checked: form.view.addToLibrary
                onToggled: on => form.state.setAddToLibrary(on)
            }
            ColumnLayout {
                visible: form.view.jpeg
                Layout.fillWidth: true
                spacing: 8
                Divider {}
                RowLayout {
                    objectName: "export-advanced"
                    Layout.fillWidth: true
                    Heading { Layout.fillWidth: true; text: form.label("advancedShort") }
                    MaterialIcon { name: form.view.advancedExpanded ? "expand_less" : "expand_more"; size: 20; color: Theme.current.primaryTextColor }
                    TapHandler { onTapped: form.state.toggleAdvanced() }
                }
                ColumnLayout {
                    visible: form.view.advancedExpanded
                    Layout.fillWidth: true
                    spacing: 8
                    RowLayout {
                        Layout.fillWidth: true
                        SwitchRow {
                            text: form.label("targetShort")
                            objectName2: "exportTargetSwitch"
                            checked: form.view.targetEnabled
                            onToggled: on => form.state.setTargetEnabled(on)
                        }
                        Info { message: form.label("targetSizeHelp") }
                    }
                    ExportNumberField {
                        visible: form.view.targetEnabled
                        Layout.fillWidth: true
                        state: form.state
                        label: form.label("targetKilobytes")
                        text: form.view.targetText
                        maximum: 131072
                        onEdited: text => form.state.editTarget(text)
                    }
                    RowLayout {
                        visible: form.view.mayHaveTransparency
                        Layout.fillWidth: true
                        QuontaTooltip {
                            Layout.fillWidth: true
                            implicitWidth: 100
                            implicitHeight: backgroundLabel.implicitHeight
                            message: form.label("alphaLoss")
                            Text {
                                id: backgroundLabel
                                width: parent.width
                                text: form.label("background")
                                font.family: Typography.family
                                font.pixelSize: Typography.body
                                color: Theme.current.primaryTextColor
                            }
                        }
                        ComboBox {
                            objectName: "exportBackground"
                            implicitWidth: 140
                            model: [form.label("white"), form.label("black")]
                            currentIndex: form.view.whiteBackground ? 0 : 1
                            onActivated: index => form.state.setWhiteBackground(index === 0)
                        }
                    }
                }
            }
        }
        Note {
            visible: form.view.formError !== ""
            Layout.fillWidth: true
            text: form.view.formError
            color: Theme.colorScheme.error
        }
    }
}
