import QtQuick
import Quonta.Theme
import Quonta.Widgets

// One row of a context menu: icon, label, trailing icon and, for a row with children, the
// chevron of its submenu. A pick answers the row's id (or the trailing icon's) through the
// menu; a row with children opens its submenu on the frame after the pointer enters and closes
// it 150 ms after the pointer left both the row and the submenu.
Item {
    id: row
    objectName: "contextMenuRow_" + (item ? item.id : "")

    property var item: null
    // The QuontaContextMenu that hosts the submenu panels (typed loosely: the two files name
    // each other).
    property var menuRoot: null
    property Item panel: null

    readonly property bool hasChildren: item !== null && item.children !== undefined && item.children.length > 0
    readonly property bool rowEnabled: item !== null && item.enabled
    readonly property bool hovered: area.containsMouse
    property bool submenuHovered: false
    property Item submenuPanel: null
    property int generation: 0
    property bool showPending: false

    readonly property color accent: item && item.isDestructive ? Theme.colorScheme.error : Theme.colorScheme.primary
    readonly property color foreground: item && item.isDestructive ? Theme.colorScheme.error : Theme.current.primaryTextColor

    implicitHeight: item && item.multiline ? Math.max(32, label.implicitHeight + 14) : 32
    height: implicitHeight

    function pick(id) {
        if (menuRoot)
            menuRoot.finish(id)
    }
    function showSubmenu() {
        if (submenuPanel || showPending || !hasChildren)
            return
        generation++
        const seen = generation
        showPending = true
        Qt.callLater(() => {
            showPending = false
            if (seen !== generation || !hovered || submenuPanel || !hasChildren || !menuRoot)
                return
            openPanel()
        })
    }
    function openPanel() {
        if (menuRoot.openSubmenu && menuRoot.openSubmenu !== submenuPanel)
            menuRoot.openSubmenu.destroy()
        // Where the row stands once its panel's entry animation (a scale) is over: mapped
        // through the panel's scale, a row hovered early put its submenu beside nothing.
        const inPanel = panel ? row.mapToItem(panel, 0, 0) : row.mapToItem(menuRoot, 0, 0)
        const topLeft = panel ? Qt.point(panel.x + inPanel.x, panel.y + inPanel.y) : inPanel
        const width = 260
        const height = Math.min(item.submenuHeight, menuRoot.height - 16)
        const at = ContextMenuGeometry.placeSubmenu(menuRoot.width, menuRoot.height, topLeft.x, topLeft.y, row.width, row.height,
                                                    item.submenuHeight, width, height)
        submenuPanel = menuRoot.submenuComponent.createObject(menuRoot, {
            menuRoot: menuRoot, rows: item.children, asset: null, panelWidth: width, maxHeight: height,
            x: Math.max(4, Math.min(at.x, menuRoot.width - width - 4)), y: Math.max(4, Math.min(at.y, menuRoot.height - height - 4)),
            originX: at.opensLeft ? 1 : 0, originY: at.opensUp ? 1 : 0, parentRow: row, objectName: "contextSubmenu_" + item.id
        })
        menuRoot.openSubmenu = submenuPanel
    }
    function checkAndHide() { hideTimer.restart() }
    function scheduleHide(force) {
        hideTimer.stop()
        generation++
        const seen = generation
        Qt.callLater(() => {
            if (!force && (seen !== generation || hovered || submenuHovered))
                return
            if (submenuPanel) {
                if (menuRoot && menuRoot.openSubmenu === submenuPanel)
                    menuRoot.openSubmenu = null
                submenuPanel.destroy()
                submenuPanel = null
            }
            submenuHovered = false
        })
    }
    function panelHoverChanged(inside) {
        if (inside) {
            hideTimer.stop()
            submenuHovered = true
        } else {
            submenuHovered = false
            checkAndHide()
        }
    }
    onHoveredChanged: {
        if (hovered) {
            hideTimer.stop()
            generation++
            if (hasChildren && rowEnabled)
                showSubmenu()
        } else {
            checkAndHide()
        }
    }
    Component.onDestruction: {
        hideTimer.stop()
        generation++
        if (submenuPanel)
            submenuPanel.destroy()
    }

    Timer {
        id: hideTimer
        interval: 150
        onTriggered: if (!row.hovered && !row.submenuHovered) row.scheduleHide(false)
    }

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        radius: 8
        color: (row.hovered || row.submenuHovered) && row.rowEnabled ? Qt.rgba(row.accent.r, row.accent.g, row.accent.b, 0.14) : "transparent"
    }
    Item {
        anchors.fill: parent
        opacity: row.rowEnabled ? 1 : 0.4
        MaterialIcon {
            id: icon
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            name: row.item ? row.item.icon : ""
            size: 16
            color: row.item && row.item.iconColor !== "" ? row.item.iconColor : row.foreground
        }
        Text {
            id: label
            objectName: "contextMenuRowLabel"
            anchors.left: icon.right
            anchors.leftMargin: 10
            anchors.right: trailing.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: row.item ? row.item.label : ""
            elide: row.item && row.item.multiline ? Text.ElideNone : Text.ElideRight
            wrapMode: row.item && row.item.multiline ? Text.Wrap : Text.NoWrap
            maximumLineCount: row.item && row.item.multiline ? 100 : 1
            color: row.item && row.item.textColor !== "" ? row.item.textColor : row.foreground
            font.family: Typography.family
            font.pixelSize: 13
        }
        Row {
            id: trailing
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            MaterialIcon {
                id: trailingIcon
                visible: row.item !== null && row.item.trailingIcon !== ""
                name: row.item ? row.item.trailingIcon : ""
                size: 16
                color: row.foreground
                TapHandler {
                    enabled: row.item !== null && row.item.trailingActionId !== ""
                    onTapped: row.pick(row.item.trailingActionId)
                }
            }
            MaterialIcon {
                visible: row.hasChildren
                name: "chevron_right"
                size: 16
                color: row.foreground
            }
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        cursorShape: row.rowEnabled && !row.hasChildren ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: if (row.rowEnabled && !row.hasChildren) row.pick(row.item.id)
    }
}
