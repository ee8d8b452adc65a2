pragma ComponentBehavior: Bound
import QtQuick
import Quonta.CenterFilter
import Quonta.Core
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// A choice custom field of the shown tag group: each option toggles at once; the chip keeps the
// chosen options in the order they were chosen (ones the field no longer offers too) and goes
// with the last one.
ValueDialogFrame {
    id: dialog
    property AppScope scope: null
    property string kind
    property string fieldName
    property var options: []
    readonly property var texts: Localization.current
    property var chosen: []
    height: 300
    title: texts.text("valueDialogFilterBy").replace("{label}", fieldName)
    icon: "list"

    function flush() {}
    function toggle(option: string) {
        const next = [...dialog.chosen]
        const at = next.indexOf(option)
        if (at >= 0)
            next.splice(at, 1)
        else
            next.push(option)
        dialog.chosen = next
        valueState.applyCustomSelect(next)
    }

    ValueDialogState {
        id: valueState
        scope: dialog.scope
        kind: dialog.kind
        fieldName: dialog.fieldName
    }
    Component.onCompleted: chosen = valueState.customSelectStart()

    ListView {
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: dialog.options
        spacing: 4
        delegate: QuontaHoverable {
            id: option
            required property string modelData
            readonly property bool ticked: dialog.chosen.indexOf(modelData) >= 0
            objectName: "option_" + modelData
            width: ListView.view.width
            height: 34
            borderRadius: 8
            isSelected: ticked
            tapAction: () => dialog.toggle(option.modelData)
            Item {
                width: option.width
                height: 34
                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: option.ticked ? Colors.withAlpha(Theme.colorScheme.primary, 0.15) : "transparent"
                    border.width: 1
                    border.color: option.ticked ? Colors.withAlpha(Theme.colorScheme.primary, 0.3) : "transparent"
                }
                Rectangle {
                    id: box
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    radius: 4
                    color: option.ticked ? Theme.colorScheme.primary : "transparent"
                    border.width: option.ticked ? 0 : 1.5
                    border.color: Colors.withAlpha(Theme.colorScheme.outline, 0.8)
                    MaterialIcon {
                        anchors.centerIn: parent
                        visible: option.ticked
                        name: "check"
                        size: 12
                        color: Theme.colorScheme.onPrimary
                    }
                }
                Text {
                    anchors.left: box.right
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: option.modelData
                    elide: Text.ElideRight
                    font.family: Typography.family
                    font.pixelSize: 13
                    font.weight: option.ticked ? 600 : 400
                    color: Theme.colorScheme.onSurface
                }
            }
        }
    }
}
