pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.SmartFolders
import Quonta.AutomationEditor

// The editor of an action's one parameter, by its kind: five stars for a rating, a checked
// colour text, a tag or an unlocked folder from the library, a text of 3 to 7 lines, or one line.
Item {
    id: editor

    property RuleEditorState state: null
    property int actionIndex: 0
    property string kind
    property string value
    property int rating: 1
    readonly property var texts: Localization.current
    function caption(key) { return texts.select("automationEditorLabel", key) }
    readonly property bool colorValid: /^#[0-9a-fA-F]{6}$/.test(value)

    implicitHeight: fields.implicitHeight
    height: implicitHeight

    // Only the field of the parameter's kind shows.
    Column {
        id: fields
        width: parent.width

        Row {
            visible: editor.kind === "rating"
            objectName: "actionRating"
            spacing: 2
            Repeater {
                model: 5
                delegate: QuontaTooltip {
                    id: star
                    required property int index
                    message: String(index + 1)
                    QuontaButton {
                        objectName: "actionRatingStar_" + (star.index + 1)
                        variant: QuontaButton.Variant.Text
                        leftPadding: 4
                        rightPadding: 4
                        child: MaterialIcon {
                            name: star.index + 1 <= editor.rating ? "star" : "star_border"
                            size: 22
                            color: star.index + 1 <= editor.rating ? Colors.amber : Theme.colorScheme.onSurfaceVariant
                        }
                        action: () => editor.state.setActionRating(editor.actionIndex, star.index + 1)
                    }
                }
            }
        }
        Column {
            visible: editor.kind === "color"
            spacing: 4
            Row {
                spacing: 8
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "palette"
                    size: 20
                    color: Theme.colorScheme.onSurfaceVariant
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: editor.caption("color")
                    font.family: Typography.family
                    font.pixelSize: Typography.small
                    color: Theme.colorScheme.onSurfaceVariant
                }
            }
            RuleTextField {
                objectName: "actionColor"
                width: editor.width
                text: editor.value
                onTextEdited: editor.state.setActionText(editor.actionIndex, text)
            }
            Text {
                objectName: "actionColorError"
                visible: !editor.colorValid
                text: editor.caption("color")
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Theme.colorScheme.error
            }
        }
        Column {
            visible: editor.kind === "tagselector"
            spacing: 4
            Text {
                text: editor.caption("tag")
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Theme.colorScheme.onSurfaceVariant
            }
            RuleChoice {
                objectName: "actionTag"
                width: editor.width
                height: 36
                model: editor.state ? editor.state.tagNames : []
                currentIndex: editor.state ? editor.state.tagIndex(editor.value) : -1
                onActivated: index => editor.state.setActionText(editor.actionIndex, editor.state.tagNames[index])
            }
        }
        Column {
            visible: editor.kind === "folderselector"
            spacing: 4
            Text {
                text: editor.caption("selectFolder")
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Theme.colorScheme.onSurfaceVariant
            }
            RuleChoice {
                objectName: "actionFolder"
                width: editor.width
                height: 36
                model: editor.state ? editor.state.folderNames : []
                currentIndex: editor.state ? editor.state.folderIndex(editor.value) : -1
                onActivated: index => editor.state.setActionText(editor.actionIndex, editor.state.folderId(index))
            }
        }
        Column {
            visible: editor.kind === "multilinetext"
            spacing: 4
            Text {
                text: editor.caption("description")
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Theme.colorScheme.onSurfaceVariant
            }
            TextArea {
                id: area
                objectName: "actionLongText"
                width: editor.width
                wrapMode: TextEdit.Wrap
                readonly property real line: fontMetrics.lineSpacing
                height: Math.min(Math.max(contentHeight, 3 * line), 7 * line) + topPadding + bottomPadding
                text: editor.value
                font.family: Typography.family
                font.pixelSize: 13
                color: Theme.colorScheme.onSurface
                FontMetrics { id: fontMetrics; font: area.font }
                background: Rectangle {
                    radius: 4
                    color: "transparent"
                    border.width: 1
                    border.color: area.activeFocus ? Theme.colorScheme.primary : Colors.withAlpha(Theme.colorScheme.outline, 0.6)
                }
                onTextChanged: { if (text !== editor.value) editor.state.setActionText(editor.actionIndex, text) }
            }
        }
        RuleTextField {
            visible: editor.kind === "text"
            objectName: "actionText"
            width: editor.width
            text: editor.value
            onTextEdited: editor.state.setActionText(editor.actionIndex, text)
        }
    }
}
