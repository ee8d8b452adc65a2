pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets

// Labelled rows the user reorders by dragging the handle at each row's right (only the handle
// starts a drag). No scrolling of its own: it is as tall as its rows. On the drop `reorder` gets
// the old index and the drop gap counted before the row is removed, so a row moved down reports
// one more than its final index; the owner moves the row and passes the new `items`.
Item {
    id: root

    // ReorderableItem values, or objects with the same id, label and icon.
    property var items: []
    // Off: the handles are hidden and nothing can be dragged (a list narrowed by a search).
    property bool dragEnabled: true
    property real rowHeight: 56
    // An icon button before each row's handle (an unpin button, say); empty: none.
    property string trailingIcon: ""
    property color trailingColor: Theme.current.secondaryTextColor

    signal trailingTapped(string id)

    signal reorder(int oldIndex, int newIndex)

    // The row being dragged (-1: none), how far it has travelled, and where it would land.
    property int dragIndex: -1
    property real dragOffset: 0
    readonly property int landing: dragIndex < 0 ? -1
        : rules.reorderTarget(rowCentres(), dragIndex, centreOf(dragIndex) + dragOffset)
    readonly property int landingFinal: landing < 0 ? -1 : (landing > dragIndex ? landing - 1 : landing)
    readonly property int duration: QuontaMotion.durationOf(200)

    function rowCentres() {
        const centres = []
        for (let i = 0; i < repeater.count; ++i)
            centres.push(centreOf(i))
        return centres
    }
    function centreOf(i) {
        const row = repeater.itemAt(i)
        return row ? row.y + row.height / 2 : 0
    }
    // How far row `i` steps aside to open the gap the dragged row would land in.
    function shiftOf(i) {
        if (dragIndex < 0 || i === dragIndex)
            return 0
        const moved = repeater.itemAt(dragIndex)
        const step = moved ? moved.height : 0
        if (i > dragIndex && i <= landingFinal)
            return -step
        if (i < dragIndex && i >= landingFinal)
            return step
        return 0
    }

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    SettingsControlRules { id: rules }

    Column {
        id: column
        width: root.width

        Repeater {
            id: repeater
            model: root.items
            delegate: Item {
                id: row
                required property var modelData
                required property int index
                readonly property bool dragged: root.dragIndex === index

                objectName: "reorderRow_" + modelData.id
                width: column.width
                height: box.height + 8
                z: dragged ? 2 : 0
                transform: Translate {
                    y: row.dragged ? root.dragOffset : root.shiftOf(row.index)
                    Behavior on y {
                        enabled: !row.dragged
                        NumberAnimation { duration: root.duration; easing.type: Easing.OutQuart }
                    }
                }

                // The lifted look while dragged: a surface card with a soft shadow.
                Rectangle {
                    anchors.fill: parent
                    visible: row.dragged
                    radius: 12
                    color: Colors.withAlpha(Theme.colorScheme.surface, 0.8)
                    BoxShadow {
                        z: -1
                        color: Colors.shade(0.3)
                        blur: 15
                        offsetY: 8
                        radius: 12
                    }
                }
                Rectangle {
                    id: box
                    y: 4
                    width: parent.width
                    height: root.rowHeight
                    radius: 12
                    color: Colors.withAlpha(Theme.current.sidebarColor, 0.2)
                    border.width: 1
                    border.color: Colors.light(0.05)
                    antialiasing: true

                    MaterialIcon {
                        id: leading
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        name: row.modelData.icon
                        size: 20
                        color: Colors.withAlpha(Theme.current.secondaryTextColor, 0.7)
                    }
                    Text {
                        x: leading.x + leading.width + 16
                        width: (trailingSlot.width > 0 ? trailingSlot.x : handle.x) - 16 - x
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.modelData.label
                        elide: Text.ElideRight
                        font.family: Typography.family
                        font.pixelSize: Typography.bodyLarge
                        font.weight: 500
                        color: Theme.current.secondaryTextColor
                    }
                    QuontaHoverable {
                        id: trailingSlot
                        objectName: "trailing_" + row.modelData.id
                        visible: root.trailingIcon !== ""
                        x: handle.x - 12 - width
                        width: visible ? 28 : 0
                        height: 28
                        anchors.verticalCenter: parent.verticalCenter
                        borderRadius: 16
                        hoverScale: 1.15
                        tapAction: () => root.trailingTapped(row.modelData.id)
                        MaterialIcon {
                            x: 6
                            y: 6
                            name: root.trailingIcon
                            size: 16
                            color: root.trailingColor
                        }
                    }
                    MaterialIcon {
                        id: handle
                        objectName: "dragHandle"
                        visible: root.dragEnabled
                        x: box.width - 16 - width
                        anchors.verticalCenter: parent.verticalCenter
                        name: "drag_indicator"
                        size: 24
                        color: Colors.withAlpha(Theme.current.secondaryTextColor, 0.3)

                        MouseArea {
                            anchors.fill: parent
                            anchors.margins: -4
                            enabled: root.dragEnabled
                            cursorShape: row.dragged ? Qt.ClosedHandCursor : Qt.OpenHandCursor
                            preventStealing: true
                            property real pressY: 0
                            onPressed: (mouse) => {
                                pressY = mapToItem(column, mouse.x, mouse.y).y
                                root.dragOffset = 0
                                root.dragIndex = row.index
                            }
                            onPositionChanged: (mouse) => {
                                if (root.dragIndex === row.index)
                                    root.dragOffset = mapToItem(column, mouse.x, mouse.y).y - pressY
                            }
                            onReleased: {
                                const from = root.dragIndex
                                const to = root.landing
                                root.dragIndex = -1
                                root.dragOffset = 0
                                if (from >= 0 && to !== from)
                                    root.reorder(from, to)
                            }
                            onCanceled: {
                                root.dragIndex = -1
                                root.dragOffset = 0
                            }
                        }
                    }
                }
            }
        }
    }
}
