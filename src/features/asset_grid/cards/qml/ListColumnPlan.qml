pragma Singleton
import QtQuick

// The list layout's columns, shared by its rows and its header so that they line up: the
// picture cell, then the name taking what is left, then the fixed columns and an end gap.
QtObject {
    readonly property real picture: 136
    readonly property real dimensions: 100
    readonly property real extension: 60
    readonly property real size: 80
    readonly property real dateAdded: 140
    readonly property real end: 16

    function nameWidth(total: real): real {
        return Math.max(0, total - picture - dimensions - extension - size - dateAdded - end)
    }
}
