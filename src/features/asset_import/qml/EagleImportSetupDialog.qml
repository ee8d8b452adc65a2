import QtQuick
import QtQuick.Controls
import Quonta.AssetImport
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// Step one of bringing in another application's library: the library to read and, for a new
// library, its name and parent folder. `setup` holds the state and runs the conversion; the
// dialog answers answered(true) once it finished, answered(undefined) when closed or cancelled.
// Nothing closes it while the conversion runs, and a click beside it does not close it.
Popup {
    id: dialog

    property EagleImportSetup setup: null

    signal answered(var result)
    property bool settled: false
    readonly property var texts: Localization.current
    readonly property bool busy: setup !== null && setup.analyzing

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
    closePolicy: dialog.busy ? Popup.NoAutoClose : Popup.CloseOnEscape
    anchors.centerIn: parent
    padding: 0
    width: Math.min(620, parent ? parent.width - 32 : 620)
    Overlay.modal: ModalBarrier { color: Colors.shade(0.54) }
    background: Item {}
    onClosed: finish(undefined)
    onAboutToShow: settled = false

    Connections {
        target: dialog.setup
        function onFinished() { dialog.finish(true) }
    }

    component PathField: Column {
        id: pathField
        property string label
        property string value
        property string placeholder
        property string buttonLabel
        property string icon
        property var selectAction: null
        property bool locked: false
        width: parent ? parent.width : 0
        spacing: 6
        Text {
            text: pathField.label
            font.family: Typography.family
            font.pixelSize: Typography.caption
            font.weight: 600
            color: Theme.current.secondaryTextColor
        }
        Rectangle {
            width: parent.width
            height: 52
            radius: 10
            color: Theme.current.isDark ? Colors.withAlpha(Colors.white, 0.05) : Colors.withAlpha(Colors.black, 0.04)
            border.width: 1
            border.color: Theme.current.isDark ? Colors.withAlpha(Colors.white, 0.12) : Colors.withAlpha(Colors.black, 0.12)
            MaterialIcon {
                id: pathIcon
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                name: pathField.icon
                size: 20
                color: Theme.colorScheme.primary
            }
            Text {
                objectName: pathField.objectName + "Value"
                anchors.left: pathIcon.right
                anchors.leftMargin: 10
                anchors.right: pathButton.left
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideMiddle
                text: pathField.value.length > 0 ? pathField.value : pathField.placeholder
                font.family: Typography.family
                font.pixelSize: Typography.body
                color: pathField.value.length > 0 ? Theme.current.primaryTextColor : Colors.withAlpha(Theme.current.secondaryTextColor, 0.7)
            }
            QuontaButton {
                id: pathButton
                objectName: pathField.objectName + "Button"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                variant: QuontaButton.Variant.Secondary
                topPadding: 6
                bottomPadding: 6
                leftPadding: 12
                rightPadding: 12
                enabled: !pathField.locked
                opacity: enabled ? 1 : 0.5
                label: pathField.buttonLabel
                action: () => { if (pathField.selectAction) pathField.selectAction() }
            }
        }
    }

    // The dialog reaches its fields by id, so its small content is built at once, not deferred.
    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        implicitWidth: dialog.width
        implicitHeight: column.implicitHeight + 48
        blurSigma: 6
        showAmbientGlow: true

        Column {
            id: column
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 0
            Item {
                width: parent.width
                height: 44
                Rectangle {
                    id: badge
                    width: 44
                    height: 44
                    radius: 12
                    color: Colors.withAlpha(Theme.colorScheme.primary, 0.15)
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: "image"
                        size: 24
                        color: Theme.colorScheme.primary
                    }
                }
                Column {
                    anchors.left: badge.right
                    anchors.leftMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        objectName: "eagleSetupTitle"
                        text: dialog.texts.text("libraryEagleImportTitle")
                        font.family: Typography.family
                        font.pixelSize: 18
                        font.weight: 600
                        color: Theme.current.primaryTextColor
                    }
                    Text {
                        objectName: "eagleSetupStep"
                        text: dialog.texts.text("eagleSetupStep")
                        font.family: Typography.family
                        font.pixelSize: Typography.caption
                        color: Theme.current.secondaryTextColor
                    }
                }
                MaterialIcon {
                    objectName: "eagleSetupClose"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    name: "close"
                    size: 22
                    opacity: dialog.busy ? 0.4 : 1
                    color: Theme.current.secondaryTextColor
                    TapHandler { enabled: !dialog.busy; onTapped: dialog.finish(undefined) }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                }
            }
            Item { width: 1; height: 16 }
            Text {
                objectName: "eagleSetupDescription"
                width: parent.width
                wrapMode: Text.Wrap
                text: dialog.setup && dialog.setup.createNewLibrary ? dialog.texts.text("eagleSetupDescriptionCreate")
                                                                    : dialog.texts.text("eagleSetupDescriptionImport")
                font.family: Typography.family
                font.pixelSize: Typography.body
                color: Theme.current.secondaryTextColor
            }
            Item { width: 1; height: 20 }
            PathField {
                objectName: "eagleSetupSource"
                label: dialog.texts.text("eagleSetupSourceLabel")
                value: dialog.setup ? dialog.setup.sourcePath : ""
                placeholder: dialog.texts.text("eagleSetupSourcePlaceholder")
                buttonLabel: dialog.texts.text("eagleSetupSourceButton")
                icon: "folder_open"
                locked: dialog.busy
                selectAction: () => dialog.setup.selectSource()
            }
            Column {
                visible: dialog.setup !== null && dialog.setup.createNewLibrary
                width: parent.width
                topPadding: 18
                spacing: 6
                Text {
                    text: dialog.texts.text("eagleSetupNameCaption")
                    font.family: Typography.family
                    font.pixelSize: Typography.caption
                    font.weight: 600
                    color: Theme.current.secondaryTextColor
                }
                TextField {
                    id: nameField
                    objectName: "eagleSetupName"
                    width: parent.width
                    padding: 12
                    enabled: !dialog.busy
                    placeholderText: dialog.texts.text("libraryNameHint")
                    placeholderTextColor: Theme.current.secondaryTextColor
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    color: Theme.current.primaryTextColor
                    selectByMouse: true
                    text: dialog.setup ? dialog.setup.libraryName : ""
                    // A suggestion written by the step puts the caret at its end.
                    onTextChanged: {
                        if (dialog.setup && dialog.setup.libraryName !== text)
                            dialog.setup.libraryName = text
                        else
                            cursorPosition = text.length
                    }
                    background: Rectangle {
                        radius: 8
                        color: "transparent"
                        border.width: nameField.activeFocus ? 2 : 1
                        border.color: nameField.activeFocus ? Theme.colorScheme.primary
                                      : Theme.current.isDark ? Colors.withAlpha(Colors.white, 0.2) : Colors.withAlpha(Colors.black, 0.2)
                    }
                }
                Item { width: 1; height: 12 }
                PathField {
                    objectName: "eagleSetupDestination"
                    label: dialog.texts.text("eagleSetupDestinationLabel")
                    value: dialog.setup ? dialog.setup.destinationParentPath : ""
                    placeholder: dialog.texts.text("eagleSetupDestinationPlaceholder")
                    buttonLabel: dialog.texts.text("eagleSetupDestinationButton")
                    icon: "grid_view"
                    locked: dialog.busy
                    selectAction: () => dialog.setup.selectDestination()
                }
            }
            Text {
                objectName: "eagleSetupError"
                visible: text.length > 0
                width: parent.width
                topPadding: 14
                wrapMode: Text.Wrap
                text: dialog.setup ? dialog.setup.errorText : ""
                font.family: Typography.family
                font.pixelSize: Typography.body
                color: Theme.colorScheme.error
            }
            Item { width: 1; height: 24 }
            Row {
                anchors.right: parent.right
                spacing: 12
                QuontaButton {
                    objectName: "eagleSetupCancel"
                    variant: QuontaButton.Variant.Text
                    enabled: !dialog.busy
                    opacity: enabled ? 1 : 0.5
                    label: dialog.texts.text("eagleSetupCancel")
                    action: () => dialog.finish(undefined)
                }
                QuontaButton {
                    objectName: "eagleSetupContinue"
                    variant: QuontaButton.Variant.Primary
                    enabled: !dialog.busy
                    action: () => dialog.setup.continueSetup()
                    child: IconLabel {
                        objectName: "eagleSetupContinueLabel"
                        busy: dialog.busy
                        text: dialog.busy ? dialog.texts.text("eagleSetupAnalyzing") : dialog.texts.text("eagleSetupContinue")
                    }
                }
            }
        }
    }
}
