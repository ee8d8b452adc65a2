pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Core
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// The list layout's column header: the names of the row's columns, and for name, size and date
// added a click that sorts by that column (again: the other direction). The sorted column shows
// in the primary colour with an arrow for its direction.
Rectangle {
    id: header

    property CenterControl control: null
    // The rows' inset on each side, so that the columns stand over theirs.
    property real inset: 16

    readonly property var texts: Localization.current
    readonly property var scheme: Theme.colorScheme
    // A custom sort field is no column's.
    readonly property bool standardSort: control !== null && !control.sortField.custom
    readonly property int sortedField: control !== null ? control.sortField.standardField : StandardSortField.DateAdded
    readonly property bool ascending: control !== null && control.sortAscending

    height: 48
    color: scheme.surface

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Colors.withAlpha(header.scheme.outlineVariant, 0.5)
    }

    component HeaderCell: Item {
        id: cell
        property string label
        property bool sortable: false
        property int field: StandardSortField.DateAdded
        property bool alignRight: false
        readonly property bool active: sortable && header.standardSort && header.sortedField === field

        height: header.height - 1
        clip: true

        Row {
            id: content
            anchors.verticalCenter: parent.verticalCenter
            x: cell.alignRight ? cell.width - 8 - width : 8
            spacing: 4
            Text {
                width: Math.min(implicitWidth, Math.max(0, cell.width - 16 - (arrow.visible ? arrow.width + 4 : 0)))
                text: cell.label
                font.family: Typography.family
                font.pixelSize: Typography.small
                font.weight: cell.active ? Font.Bold : Font.Medium
                color: cell.active ? header.scheme.primary : header.scheme.onSurfaceVariant
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            MaterialIcon {
                id: arrow
                anchors.verticalCenter: parent.verticalCenter
                visible: cell.active
                name: header.ascending ? "arrow_upward" : "arrow_downward"
                size: 14
                color: header.scheme.primary
            }
        }
        TapHandler {
            enabled: cell.sortable && header.control !== null
            // The press is the header's: the rubber band behind it must not take it.
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: header.control.setStandardSortField(cell.field)
        }
    }

    Row {
        x: header.inset
        width: header.width - 2 * header.inset
        height: header.height

        Item { width: ListColumnPlan.picture; height: 1 }
        HeaderCell {
            objectName: "listHeaderName"
            width: ListColumnPlan.nameWidth(parent.width)
            label: header.texts.text("gridListName")
            sortable: true
            field: StandardSortField.Name
        }
        HeaderCell {
            objectName: "listHeaderDimensions"
            width: ListColumnPlan.dimensions
            label: header.texts.text("gridListDimensions")
        }
        HeaderCell {
            objectName: "listHeaderExtension"
            width: ListColumnPlan.extension
            label: header.texts.text("gridListExtension")
        }
        HeaderCell {
            objectName: "listHeaderSize"
            width: ListColumnPlan.size
            label: header.texts.text("gridListSize")
            sortable: true
            field: StandardSortField.FileSize
            alignRight: true
        }
        HeaderCell {
            objectName: "listHeaderDateAdded"
            width: ListColumnPlan.dateAdded
            label: header.texts.text("gridListDateAdded")
            sortable: true
            field: StandardSortField.DateAdded
            alignRight: true
        }
    }
}
