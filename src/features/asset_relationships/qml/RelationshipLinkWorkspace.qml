pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetRelationships

// Which assets end up on which side of the link, before anything is saved: the groups of the
// intent's workspace, the format of a saved copy, and the help line.
Flickable {
    id: workspace

    property RelationshipPickerState state: null
    readonly property var groups: state !== null ? state.groups : []

    clip: true
    contentWidth: width
    contentHeight: content.implicitHeight + 32
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: content
        x: 16
        y: 16
        width: workspace.width - 32
        spacing: 12

        Row {
            id: pair
            visible: workspace.state !== null && workspace.state.sideBySide && workspace.groups.length > 1
            width: content.width
            spacing: 12
            Repeater {
                model: pair.visible ? workspace.groups : []
                delegate: RelationshipAssetGroup {
                    required property var modelData
                    width: (pair.width - pair.spacing) / 2
                    group: modelData
                    state: workspace.state
                }
            }
        }
        Repeater {
            model: pair.visible ? [] : workspace.groups
            delegate: Column {
                id: stacked
                required property var modelData
                required property int index
                width: content.width
                spacing: 12
                RelationshipAssetGroup {
                    width: stacked.width
                    group: stacked.modelData
                    state: workspace.state
                }
                // Inputs and outputs: the source above, "used to create", the result below.
                Row {
                    visible: stacked.index === 0 && workspace.state !== null && workspace.state.arrowAfterFirst
                    width: stacked.width
                    spacing: 8
                    Rectangle { width: (stacked.width - arrowText.implicitWidth - 40) / 2; height: 1; anchors.verticalCenter: parent.verticalCenter; color: Colors.withAlpha(Theme.colorScheme.outlineVariant, 0.6) }
                    MaterialIcon { name: "arrow_downward"; size: 16; color: Theme.current.secondaryTextColor }
                    Text {
                        id: arrowText
                        text: workspace.state !== null ? workspace.state.usedToCreateLabel : ""
                        color: Theme.current.secondaryTextColor
                        font.family: Typography.family
                        font.pixelSize: Typography.small
                    }
                    Rectangle { width: (stacked.width - arrowText.implicitWidth - 40) / 2; height: 1; anchors.verticalCenter: parent.verticalCenter; color: Colors.withAlpha(Theme.colorScheme.outlineVariant, 0.6) }
                }
                // Saved copies: the format, between the page and its copies.
                Column {
                    visible: stacked.index === 0 && workspace.state !== null && workspace.state.showFormat
                    width: stacked.width
                    spacing: 6
                    Text {
                        text: workspace.state !== null ? workspace.state.formatLabel : ""
                        color: Theme.current.primaryTextColor
                        font.family: Typography.family
                        font.pixelSize: Typography.small
                        font.weight: Font.Medium
                    }
                    ComboBox {
                        objectName: "relationshipFormatPicker"
                        width: stacked.width
                        model: workspace.state !== null ? workspace.state.formatLabels : []
                        currentIndex: workspace.state !== null ? workspace.state.formatIndex : -1
                        enabled: workspace.state !== null && workspace.state.canChangeIntent
                        onActivated: (i) => workspace.state.chooseFormat(i)
                    }
                }
            }
        }
        Text {
            visible: text !== ""
            width: content.width
            wrapMode: Text.Wrap
            text: workspace.state !== null ? workspace.state.helpText : ""
            color: Theme.current.secondaryTextColor
            font.family: Typography.family
            font.pixelSize: Typography.small
        }
    }
}
