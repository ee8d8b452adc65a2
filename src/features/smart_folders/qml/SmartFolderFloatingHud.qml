pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Core
import Quonta.Icons
import Quonta.Localization
import Quonta.SmartFolders
import Quonta.Theme
import Quonta.Widgets

// The smart folder editor over the grid: a glass panel near the bottom of the center panel with
// the rules, then the name, the ALL/ANY choice, the live count, Save and Close. Nothing of it
// is drawn while the editor is closed, and the grid around the panel stays usable.
Item {
    id: view
    property AppScope scope: null
    readonly property SmartFolderHud hud: editor.hud
    readonly property var texts: Localization.current
    readonly property bool shown: hud !== null && hud.isOpen

    SmartFolderEditor {
        id: editor
        scope: view.scope
    }
    Connections {
        target: view.hud
        function onFailed(message: string) { QuontaSnackBar.show(message) }
    }

    Item {
        id: box
        objectName: "smartFolderHud"
        visible: view.shown
        width: Math.min(720, view.width)
        height: panel.height
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20

        GlassModalContainer {
            id: panel
            x: 16
            width: box.width - 32
            height: content.implicitHeight
            blurSigma: 6
            showAmbientGlow: false
            TapHandler {} // the panel takes the pointer; the grid around it does not lose it

            Column {
                id: content
                width: panel.width

                // The rules card: the rows scroll inside it, "Add Rule" stays in view.
                Item {
                    width: parent.width
                    height: Math.min(280, rulesColumn.implicitHeight + 24)
                    Flickable {
                        id: rulesFlick
                        objectName: "smartFolderRules"
                        x: 12
                        y: 12
                        width: parent.width - 24
                        height: parent.height - 24
                        contentHeight: rulesColumn.implicitHeight
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                        Column {
                            id: rulesColumn
                            width: rulesFlick.width
                            spacing: 6
                            Repeater {
                                model: view.hud ? view.hud.rules : null
                                delegate: SmartFolderRuleRow {
                                    width: rulesColumn.width
                                    editor: editor
                                }
                            }
                            Item { width: 1; height: 2 }
                            QuontaButton {
                                objectName: "smartFolderAddRule"
                                variant: QuontaButton.Variant.Secondary
                                icon: "add"
                                label: view.texts.text("smartFolderAddRule")
                                action: () => view.hud.add()
                            }
                        }
                    }
                }
                Rectangle {
                    width: parent.width
                    height: 1
                    color: Colors.withAlpha(Theme.colorScheme.outline, 0.3)
                }
                // The header: icon, name, ALL/ANY, count, Save, Close.
                Item {
                    width: parent.width
                    height: 60
                    Row {
                        x: 12
                        width: parent.width - 24
                        height: parent.height
                        spacing: 0
                        readonly property real fixedWidth: 32 + 4 + 8 + conjunction.width + 10 + 10 + save.width + 4 + 32
                        QuontaTooltip {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 32
                            height: 32
                            message: view.texts.text("smartFolderChangeIcon")
                            QuontaHoverable {
                                objectName: "smartFolderIcon"
                                anchors.fill: parent
                                borderRadius: 16
                                tapAction: () => editor.chooseIcon()
                                Item {
                                width: 32
                                height: 32
                                QuontaIcon {
                                    anchors.centerIn: parent
                                    iconId: view.hud && view.hud.icon !== "" ? "material:folder_special" : "material:palette"
                                    size: 20
                                    color: view.hud && view.hud.color !== "" ? view.hud.color : Theme.colorScheme.primary
                                }
                                }
                            }
                        }
                        Item { width: 4; height: 1 }
                        RuleTextField {
                            id: nameField
                            objectName: "smartFolderName"
                            anchors.verticalCenter: parent.verticalCenter
                            // The name takes what is left, at least 160 pixels; the count gives way first.
                            width: Math.max(160, parent.width - parent.fixedWidth - countText.implicitWidth)
                            placeholderText: view.texts.text("smartFolderNameHint")
                            font.family: Typography.family
                            font.pixelSize: 14
                            color: Theme.colorScheme.onSurface
                            onTextEdited: view.hud.setTitle(text)
                            // The name takes the keys when the editor opens, not while it is hidden:
                            // a hidden field with the focus would swallow the window's typing and
                            // redraw the window at every blink of its cursor.
                            Component.onCompleted: if (view.shown) forceActiveFocus()
                            Connections {
                                target: view
                                function onShownChanged() {
                                    if (view.shown)
                                        nameField.forceActiveFocus()
                                }
                            }
                            Connections {
                                target: view.hud
                                function onTitleChanged() {
                                    if (view.hud.title !== nameField.text)
                                        nameField.text = view.hud.title
                                }
                            }
                        }
                        Item { width: 8; height: 1 }
                        RuleChoice {
                            id: conjunction
                            objectName: "smartFolderConjunction"
                            anchors.verticalCenter: parent.verticalCenter
                            width: 110
                            model: [view.texts.text("smartFolderAll"), view.texts.text("smartFolderAny")]
                            currentIndex: view.hud && view.hud.anyConjunction ? 1 : 0
                            font.family: Typography.family
                            font.pixelSize: 11
                            font.weight: 700
                            onActivated: index => view.hud.setAny(index === 1)
                        }
                        Item { width: 10; height: 1 }
                        Item {
                            id: countBox
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.max(14, parent.width - parent.fixedWidth - nameField.width)
                            height: 20
                            QuontaBusyIndicator {
                                anchors.centerIn: parent
                                width: 14
                                height: 14
                                running: visible
                                visible: view.hud !== null && view.hud.isLoadingCount
                            }
                            Text {
                                id: countText
                                objectName: "smartFolderCount"
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.min(implicitWidth, countBox.width)
                                elide: Text.ElideRight
                                visible: view.hud !== null && !view.hud.isLoadingCount
                                text: view.hud ? view.texts.plural("smartFolderMatches", view.hud.matchingCount) : ""
                                font.family: Typography.family
                                font.pixelSize: 12
                                color: Theme.current.secondaryTextColor
                            }
                        }
                        Item { width: 10; height: 1 }
                        QuontaButton {
                            id: save
                            objectName: "smartFolderSave"
                            anchors.verticalCenter: parent.verticalCenter
                            enabled: view.hud !== null && view.hud.canSave
                            opacity: enabled ? 1 : 0.5
                            label: view.texts.text("smartFolderSave")
                            action: () => view.hud.saveFolder()
                        }
                        Item { width: 4; height: 1 }
                        QuontaTooltip {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 32
                            height: 32
                            message: view.texts.text("smartFolderClose")
                            QuontaHoverable {
                                objectName: "smartFolderClose"
                                anchors.fill: parent
                                borderRadius: 16
                                tapAction: () => view.hud.closeEditor()
                                Item {
                                    width: 32
                                    height: 32
                                    MaterialIcon {
                                        anchors.centerIn: parent
                                        name: "close"
                                        size: 18
                                        color: Theme.colorScheme.onSurfaceVariant
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
