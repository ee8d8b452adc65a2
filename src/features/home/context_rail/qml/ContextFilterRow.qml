pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Localization

// The category filter of a tab: "All", then one chip per category with its legend colour. With
// fewer than two categories there are no chips, only a small gap.
Item {
    id: row

    // [{key, labelMessage, color, selected}]
    property var chips: []
    property bool allSelected: true
    signal picked(string key)

    readonly property var texts: Localization.current

    height: chips.length >= 2 ? flow.height + 10 : 4

    Flow {
        id: flow
        width: row.width
        spacing: 6
        visible: row.chips.length >= 2
        ContextFilterChip {
            objectName: "contextRailFilter_all"
            label: row.texts.text("contextRailFilterAll")
            chipColor: "#FFFFFF"
            selected: row.allSelected
            onTapped: row.picked("")
        }
        Repeater {
            model: row.chips
            delegate: ContextFilterChip {
                required property var modelData
                objectName: "contextRailFilter_" + modelData.key
                label: row.texts.text(modelData.labelMessage)
                chipColor: modelData.color
                selected: modelData.selected
                onTapped: row.picked(modelData.key)
            }
        }
    }
}
