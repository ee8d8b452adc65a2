pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Core
import Quonta.Localization
import Quonta.SemanticMedia
import Quonta.Theme
import Quonta.Widgets

// One region of an image in the details panel: its name, source, preview, shape and tags and,
// outside the regions tool, the controls to rename it, edit its shape, delete it and finish a
// draft. The details panel places it while `inspector.shown`; everything it does goes through
// the image's region editor.
Item {
    id: panel
    objectName: "spatialSelectionInspector"

    property AppScope scope: null
    property DialogHost dialogs: null
    readonly property alias inspector: inspector
    readonly property var texts: Localization.current
    readonly property bool standaloneDraft: !inspector.editorMode && inspector.hasDraft

    SpatialSelectionInspectorState {
        id: inspector
        scope: panel.scope
        dialogs: panel.dialogs
    }

    // The field refills with the shown name when the draft, the selection or the region asset
    // changes, and otherwise only while it has no focus, so what the user types stays.
    property string lastNameKey: ""
    function syncName() {
        if (inspector.nameKey !== lastNameKey) {
            lastNameKey = inspector.nameKey
            nameField.text = inspector.shownName
        } else if (!nameField.activeFocus && nameField.text !== inspector.shownName) {
            nameField.text = inspector.shownName
        }
    }
    Connections {
        target: inspector
        function onNameKeyChanged() { panel.syncName() }
        function onShownNameChanged() { panel.syncName() }
    }
    Component.onCompleted: syncName()

    Connections {
        target: inspector.editor
        function onNameFocusRequestChanged() {
            if (inspector.editor.nameFocusRequest !== 0 && !inspector.toolRunning) {
                focusLater.request = inspector.editor.nameFocusRequest
                focusLater.restart()
            }
        }
    }
    Timer {
        id: focusLater
        property int request: 0
        interval: 0
        onTriggered: if (inspector.shown && inspector.ready && inspector.editor
                         && inspector.editor.nameFocusRequest === request) {
            nameField.forceActiveFocus()
            nameField.selectAll()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
    }

    Flickable {
        id: scroller
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.visible ? footer.top : parent.bottom
        contentWidth: width
        contentHeight: column.height + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: column
            x: 16
            y: 16
            width: scroller.width - 32

            Text {
                objectName: "regionInspectorTitle"
                width: column.width
                text: !inspector.editorMode && inspector.hasDraft && !inspector.hasSelection
                      ? panel.texts.text("regionInspectorNew") : inspector.shownName
                font.family: Typography.family
                font.pixelSize: Typography.title
                font.weight: 600
                color: Theme.colorScheme.onSurface
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Item { width: 1; height: 6 }
            Text {
                objectName: "regionInspectorStatus"
                visible: panel.standaloneDraft
                text: inspector.ready ? (inspector.hasRegion ? panel.texts.text("regionInspectorEditShape")
                                                             : panel.texts.text("regionInspectorReady"))
                                      : panel.texts.text("regionInspectorDrawing")
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Theme.colorScheme.onSurfaceVariant
            }
            Item { width: 1; height: 16 }

            // Several region assets share the selection: which one the panel is about.
            Column {
                visible: inspector.shared && !inspector.hasDraft
                width: column.width
                spacing: 4
                bottomPadding: 12
                Text {
                    text: panel.texts.text("regionInspectorChoose")
                    font.family: Typography.family
                    font.pixelSize: Typography.small
                    color: Theme.colorScheme.onSurfaceVariant
                }
                ComboBox {
                    id: chooser
                    objectName: "regionInspectorChooser"
                    width: column.width
                    model: inspector.regionChoiceLabels
                    currentIndex: inspector.chosenRegionIndex
                    displayText: currentIndex < 0 ? "" : currentText
                    onActivated: index => inspector.chooseRegion(inspector.regionChoiceIds[index])
                }
            }

            TextField {
                id: nameField
                objectName: "regionInspectorName"
                width: column.width
                placeholderText: panel.texts.text("regionNameHint")
                font.family: Typography.family
                font.pixelSize: 13
                color: Theme.colorScheme.onSurface
                placeholderTextColor: Theme.colorScheme.onSurfaceVariant
                selectByMouse: true
                enabled: inspector.nameEnabled
                background: Rectangle {
                    radius: 6
                    color: Qt.rgba(Theme.colorScheme.primary.r, Theme.colorScheme.primary.g, Theme.colorScheme.primary.b, 0.06)
                    border.color: nameField.activeFocus ? Theme.colorScheme.primary : Theme.colorScheme.outlineVariant
                }
                onTextEdited: inspector.editName(text)
                onActiveFocusChanged: if (!activeFocus) panel.syncName()
                Keys.onEscapePressed: if (inspector.editor) inspector.editor.focusCanvas()
                Keys.onPressed: event => {
                    if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                            && (event.modifiers & (Qt.ControlModifier | Qt.MetaModifier))) {
                        inspector.submitName(true)
                        event.accepted = true
                    }
                }
                onAccepted: inspector.submitName(false)
            }

            Item { width: 1; height: 18 }
            Text {
                // The same word in every language.
                text: "Source"
                font.family: Typography.family
                font.pixelSize: Typography.small
                font.weight: 600
                color: Theme.colorScheme.onSurface
            }
            Item { width: 1; height: 6 }
            Row {
                width: column.width
                spacing: 8
                Image {
                    id: sourceThumb
                    visible: inspector.sourceKnown
                    width: 36
                    height: 36
                    source: inspector.sourcePictures.mode === AssetThumbnailSources.Picture ? inspector.sourcePictures.source : ""
                    sourceSize: inspector.sourcePictures.decodeSize
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    cache: false
                    clip: true
                    onStatusChanged: if (status === Image.Error) inspector.sourcePictures.sourceFailed()
                }
                Text {
                    objectName: "regionInspectorSource"
                    width: column.width - (sourceThumb.visible ? 44 : 0) - (openSource.visible ? 36 : 0)
                    anchors.verticalCenter: parent.verticalCenter
                    text: inspector.sourceKnown && inspector.sourceLabel !== "" ? inspector.sourceLabel
                                                                                : panel.texts.text("regionInspectorSourceUnavailable")
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    color: Theme.colorScheme.onSurface
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Rectangle {
                    id: openSource
                    objectName: "regionInspectorOpenSource"
                    visible: !inspector.hasDraft && inspector.sourceKnown
                    anchors.verticalCenter: parent.verticalCenter
                    width: 28
                    height: 28
                    radius: 6
                    color: openArea.containsMouse ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.08) : "transparent"
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: "open_in_new"
                        size: 16
                        color: Theme.colorScheme.onSurfaceVariant
                    }
                    MouseArea {
                        id: openArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: inspector.openSource()
                    }
                    QuontaTooltip {
                        anchors.fill: parent
                        message: panel.texts.text("regionInspectorOpenSource")
                    }
                }
            }
            Item { width: 1; height: 18 }

            // The region cut from its source.
            Rectangle {
                objectName: "regionInspectorPreview"
                visible: inspector.hasSelection && (inspector.editorMode || (!inspector.toolRunning && !inspector.hasDraft))
                width: column.width
                height: 156
                radius: 10
                color: Theme.colorScheme.surfaceContainerHighest
                border.width: 1
                border.color: Theme.colorScheme.outlineVariant
                clip: true
                QuontaBusyIndicator {
                    visible: inspector.preview === SpatialSelectionInspectorState.Loading
                    running: visible
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                }
                Column {
                    objectName: "regionPreviewUnavailable"
                    visible: inspector.preview === SpatialSelectionInspectorState.Unavailable
                    anchors.centerIn: parent
                    width: parent.width - 32
                    spacing: 8
                    MaterialIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "hide_image"
                        outlined: true
                        size: 28
                        color: Theme.colorScheme.onSurfaceVariant
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        // English in every language.
                        text: "Region preview unavailable"
                        font.family: Typography.family
                        font.pixelSize: Typography.small
                        color: Theme.colorScheme.onSurfaceVariant
                        wrapMode: Text.Wrap
                    }
                }
                RegionThumbnail {
                    visible: inspector.preview === SpatialSelectionInspectorState.Ready
                    anchors.fill: parent
                    anchors.margins: 1
                    geometry: inspector.previewGeometry
                    sources: inspector.previewPictures
                }
            }
            Item {
                visible: inspector.hasSelection && (inspector.editorMode || (!inspector.toolRunning && !inspector.hasDraft))
                width: 1
                height: 16
            }

            Text {
                objectName: "regionInspectorShape"
                visible: inspector.shape !== SpatialSelectionInspectorState.None
                width: column.width
                text: {
                    switch (inspector.shape) {
                    case SpatialSelectionInspectorState.Point:
                        return panel.texts.text("regionInspectorPoint")
                    case SpatialSelectionInspectorState.Polygon:
                        return panel.texts.text("regionModePolygon") + " · " + inspector.pointCount
                               + panel.texts.text("regionInspectorPoints")
                    case SpatialSelectionInspectorState.Rectangle:
                        return "Rectangle" + (inspector.sourceSizeKnown
                                              ? " · " + inspector.pixelSize.width + " × " + inspector.pixelSize.height + " px" : "")
                    }
                    return ""
                }
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Theme.colorScheme.onSurface
            }
            Item { width: 1; height: 12 }
            Text {
                objectName: "regionInspectorHint"
                visible: !inspector.editorMode
                width: column.width
                text: inspector.pendingPolygon ? panel.texts.text("regionInspectorHintClose")
                      : inspector.ready ? panel.texts.text("regionInspectorHintMove")
                      : !inspector.hasSelection ? panel.texts.text("regionInspectorHintDraw")
                      : panel.texts.text("regionInspectorHintEdit")
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Theme.colorScheme.onSurfaceVariant
                wrapMode: Text.Wrap
            }

            // Outside the tool: open it on the region, the region's tags, delete it.
            Column {
                visible: inspector.hasSelection && !inspector.hasDraft && !inspector.editorMode
                width: column.width
                topPadding: 12
                spacing: 12
                QuontaButton {
                    objectName: "regionInspectorBeginEdit"
                    variant: QuontaButton.Variant.Secondary
                    label: inspector.hasRegion ? panel.texts.text("regionInspectorEditShape") : panel.texts.text("regionCreate")
                    enabled: inspector.beginEditEnabled
                    opacity: enabled ? 1 : 0.45
                    action: enabled ? () => inspector.beginEdit() : null
                }
                RegionTags {
                    objectName: "regionTags"
                    visible: !inspector.toolRunning
                }
                QuontaButton {
                    objectName: "regionInspectorDelete"
                    variant: QuontaButton.Variant.Text
                    icon: "delete_outline"
                    label: panel.texts.text("regionInspectorDelete")
                    idleColor: Theme.colorScheme.error
                    activeColor: Theme.colorScheme.error
                    enabled: inspector.deleteEnabled
                    opacity: enabled ? 1 : 0.45
                    action: enabled ? () => inspector.deleteRegion() : null
                }
            }
            // In the tool: the region's tags only.
            RegionTags {
                objectName: "regionToolTags"
                visible: inspector.editorMode && inspector.hasSelection
                topPadding: 16
            }

            Text {
                objectName: "regionInspectorSaveError"
                visible: inspector.failed
                width: column.width
                topPadding: 12
                text: panel.texts.text("regionSaveFailed")
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Theme.colorScheme.error
                wrapMode: Text.Wrap
            }
        }
    }

    // The region's tags (read only while shown).
    component RegionTags: ScopedTagsSection {
        width: column.width
        scope: panel.scope
        dialogs: panel.dialogs
        assetId: inspector.assetId
        scopeKind: ScopedTagsSectionState.SpatialSelection
        scopeId: visible ? inspector.selectionId : ""
        title: panel.texts.text("regionInspectorTags")
    }

    // Outside the tool, with a draft: what is missing, Cancel and Create or Save.
    Rectangle {
        id: footer
        objectName: "regionInspectorFooter"
        visible: panel.standaloneDraft
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: footerColumn.height + 32
        color: "transparent"
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.colorScheme.outlineVariant
        }
        Column {
            id: footerColumn
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 10
            Text {
                visible: !inspector.canSave && !inspector.saving
                width: parent.width
                text: panel.texts.text("regionInspectorInvalid")
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Theme.colorScheme.onSurfaceVariant
                wrapMode: Text.Wrap
            }
            Row {
                width: parent.width
                spacing: 10
                QuontaButton {
                    objectName: "regionInspectorCancel"
                    width: (parent.width - 10) / 2
                    availableWidth: width
                    fullWidth: true
                    variant: QuontaButton.Variant.Secondary
                    label: panel.texts.text("regionCancel")
                    enabled: !inspector.saving
                    action: enabled ? () => inspector.cancel() : null
                }
                QuontaButton {
                    objectName: "regionInspectorSave"
                    width: (parent.width - 10) / 2
                    availableWidth: width
                    fullWidth: true
                    variant: QuontaButton.Variant.Primary
                    label: inspector.saving ? "" : inspector.hasRegion ? panel.texts.text("regionSaveChanges")
                                                                       : panel.texts.text("regionCreate")
                    enabled: inspector.canSave
                    opacity: inspector.canSave || inspector.saving ? 1 : 0.45
                    action: enabled ? () => inspector.save() : null
                    QuontaBusyIndicator {
                        visible: inspector.saving
                        running: visible
                        anchors.centerIn: parent
                        width: 16
                        height: 16
                    }
                }
            }
        }
    }

    // The pictures' decode sizes follow the boxes they fill.
    Binding { target: inspector.sourcePictures; property: "boxWidth"; value: 36 }
    Binding { target: inspector.sourcePictures; property: "boxHeight"; value: 36 }
    Binding { target: inspector.previewPictures; property: "boxWidth"; value: column.width }
    Binding { target: inspector.previewPictures; property: "boxHeight"; value: 156 }
}
