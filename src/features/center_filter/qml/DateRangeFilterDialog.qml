pragma ComponentBehavior: Bound
import QtQuick
import Quonta.CenterFilter
import Quonta.Core
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// Dates added or modified: six presets with their counts, or a custom range of two days. Every
// choice replaces the kind's chip at once; choosing the highlighted preset again removes it.
ValueDialogFrame {
    id: dialog
    property AppScope scope: null
    property string kind
    property string label
    readonly property var texts: Localization.current
    property string selected: ""
    property bool custom: false
    property var startDate: null
    property var endDate: null

    height: 420
    title: texts.text("valueDialogFilterBy").replace("{label}", label)
    icon: "calendar_today"

    function flush() {}
    function pick(start: bool, day: date) {
        if (start)
            dialog.startDate = day
        else
            dialog.endDate = day
        dialog.custom = true
        dialog.selected = ""
        if (dialog.startDate && dialog.endDate)
            valueState.applyDateRange(dialog.startDate, dialog.endDate)
    }

    ValueDialogState {
        id: valueState
        scope: dialog.scope
        kind: dialog.kind
    }
    Component.onCompleted: {
        const start = valueState.dateStart()
        selected = start["preset"]
        custom = start["custom"]
        if (custom) {
            startDate = start["start"]
            endDate = start["end"]
        }
        valueState.loadDateCounts()
    }

    component TickRow: QuontaHoverable {
        id: tickRow
        property string text
        property bool ticked: false
        property int count: 0
        width: 276
        height: 36
        borderRadius: 8
        isSelected: ticked
        Item {
            width: 276
            height: 36
            Rectangle {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                radius: 4
                color: tickRow.ticked ? Theme.colorScheme.primary : "transparent"
                border.width: tickRow.ticked ? 0 : 1.5
                border.color: Colors.withAlpha(Theme.colorScheme.outline, 0.8)
                MaterialIcon {
                    anchors.centerIn: parent
                    visible: tickRow.ticked
                    name: "check"
                    size: 12
                    color: Theme.colorScheme.onPrimary
                }
            }
            Text {
                x: 36
                anchors.verticalCenter: parent.verticalCenter
                text: tickRow.text
                font.family: Typography.family
                font.pixelSize: 13
                font.weight: tickRow.ticked ? 600 : 400
                color: tickRow.ticked ? Theme.colorScheme.primary : Theme.colorScheme.onSurface
            }
            Text {
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                visible: tickRow.count > 0
                text: String(tickRow.count)
                font.family: Typography.family
                font.pixelSize: 12
                color: Theme.current.secondaryTextColor
            }
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: column
            width: parent.width
            spacing: 2
            Repeater {
                model: valueState.presets()
                delegate: TickRow {
                    id: preset
                    required property string modelData
                    required property int index
                    objectName: "preset_" + modelData
                    text: dialog.texts.select("datePreset", modelData)
                    ticked: dialog.selected === modelData
                    count: valueState.dateCounts.length > index ? valueState.dateCounts[index] : 0
                    tapAction: () => {
                        if (dialog.selected === preset.modelData) {
                            dialog.selected = ""
                            valueState.clearKind()
                        } else {
                            dialog.selected = preset.modelData
                            dialog.custom = false
                            valueState.applyPreset(preset.modelData)
                        }
                    }
                }
            }
            TickRow {
                objectName: "customRange"
                text: dialog.texts.text("dateFilterCustomRange")
                ticked: dialog.custom
                tapAction: () => {
                    dialog.custom = !dialog.custom
                    if (dialog.custom)
                        dialog.selected = ""
                    else
                        valueState.clearKind()
                }
            }
            Row {
                visible: dialog.custom
                x: 8
                spacing: 8
                height: 40
                QuontaButton {
                    objectName: "customStart"
                    anchors.verticalCenter: parent.verticalCenter
                    variant: QuontaButton.Variant.Secondary
                    label: dialog.startDate ? Qt.formatDate(dialog.startDate, "d/M/yyyy") : dialog.texts.text("dateFilterStart")
                    action: () => { startPicker.initialDate = dialog.startDate ? dialog.startDate : new Date(); startPicker.open() }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "-"
                    color: Theme.current.secondaryTextColor
                }
                QuontaButton {
                    objectName: "customEnd"
                    anchors.verticalCenter: parent.verticalCenter
                    variant: QuontaButton.Variant.Secondary
                    label: dialog.endDate ? Qt.formatDate(dialog.endDate, "d/M/yyyy") : dialog.texts.text("dateFilterEnd")
                    action: () => { endPicker.initialDate = dialog.endDate ? dialog.endDate : new Date(); endPicker.open() }
                }
            }
        }
    }
    QuontaDatePicker {
        id: startPicker
        lastDate: new Date(2100, 0, 1)
        onPicked: day => dialog.pick(true, day)
    }
    QuontaDatePicker {
        id: endPicker
        lastDate: new Date(2100, 0, 1)
        onPicked: day => dialog.pick(false, day)
    }
}
