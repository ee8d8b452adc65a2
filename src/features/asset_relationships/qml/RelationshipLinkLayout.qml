pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.AssetPicker
import Quonta.AssetRelationships

// The picker's body while choosing: the library grid beside the workspace (300 wide) from 700
// wide on, else the workspace (at most 190 high, 110 for references) above the grid.
Item {
    id: layout

    property RelationshipPickerState state: null
    readonly property bool sideBySide: width >= 700
    readonly property real stackedHeight: Math.min(0.4 * height, state !== null && state.compact ? 110 : 190)
    readonly property color dividerColor: Colors.withAlpha(Theme.colorScheme.outlineVariant, 0.5)

    AssetPickerGrid {
        id: grid
        objectName: "relationshipPickerGrid"
        x: 0
        y: layout.sideBySide ? 0 : layout.stackedHeight + 1
        width: layout.sideBySide ? layout.width - 301 : layout.width
        height: layout.sideBySide ? layout.height : layout.height - layout.stackedHeight - 1
        focus: true
        controller: layout.state !== null ? layout.state.controller : null
    }
    Rectangle {
        x: layout.sideBySide ? grid.width : 0
        y: layout.sideBySide ? 0 : layout.stackedHeight
        width: layout.sideBySide ? 1 : layout.width
        height: layout.sideBySide ? layout.height : 1
        color: layout.dividerColor
    }
    RelationshipLinkWorkspace {
        objectName: "relationshipPickerWorkspace"
        x: layout.sideBySide ? layout.width - 300 : 0
        y: 0
        width: layout.sideBySide ? 300 : layout.width
        height: layout.sideBySide ? layout.height : layout.stackedHeight
        state: layout.state
    }
}
