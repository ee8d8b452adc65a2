import QtQuick
import Quonta.TagsPage
import Quonta.Theme
import Quonta.Widgets
import Quonta.TagHover

// One tile of the tags page: a pill in the tag's colour with its star, name and asset count. A
// click selects (Ctrl/Cmd toggles, Shift spans) once it cannot become a double click; a double
// click shows the tag's assets; a right-click or long press opens a menu; a drag carries the tag,
// or the selected tags when it is one of them, to a tag group of the sidebar.
Item {
    id: tile
    required property TagContentState content
    required property string tagId
    required property string name
    required property string colorText
    required property int assetCount
    required property bool starred
    // Where the drag's pill is drawn, above the grid.
    property Item dragLayer: null
    // Gives the grid's key handler the focus.
    property var focusAction: null

    readonly property bool selected: content.selectionRevision >= 0 && content.isSelected(tagId)
    readonly property bool hovered: mouse.containsMouse
    readonly property var colors: content.pillColors(colorText, hovered, selected, false)
    // What a drop of this tile carries: the selected tags when it is selected, else itself. Read
    // at the drop, since a drag selects its tile first.
    function payload() { return content.dragPayload(tagId) }
    property int dragCount: 1

    height: 28
    opacity: feedback.Drag.active ? 0.5 : 1

    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.selectable: true
    Accessible.selected: selected

    // The pill is given what it shows: an inline component does not see the tile. Its shadow and
    // star go to Loaders, which Qt 6.4 refuses to instantiate when they are bound, so they read the
    // pill through the context.
    // qmllint disable unqualified
    component Pill: Rectangle {
        id: pill
        required property var colors
        required property bool starred
        required property string tagName
        required property int assetCount
        property bool drawShadow: true
        radius: height / 2
        color: pill.colors.fill
        border.width: 1
        border.color: pill.colors.border
        // The shadow of a hovered pill and the star are made only when shown: a grid holds
        // hundreds of pills.
        Loader {
            anchors.fill: parent
            z: -1
            active: pill.drawShadow && pill.colors.shadowBlur > 0
            sourceComponent: BoxShadow {
                radius: pill.radius
                offsetY: 2
                blur: pill.colors.shadowBlur
                color: pill.colors.shadow
            }
        }
        Row {
            anchors.centerIn: parent
            spacing: 0
            Loader {
                active: pill.starred
                visible: active
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: MaterialIcon {
                    name: "star"
                    size: 14
                    color: pill.colors.star
                }
            }
            Item { visible: pill.starred; width: 4; height: 1 }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: pill.tagName
                font.family: Typography.family
                font.pixelSize: Typography.body
                font.weight: pill.colors.weight
                color: pill.colors.text
            }
            Item { visible: pill.assetCount > 0; width: 6; height: 1 }
            Text {
                objectName: "tagPillCount_" + pill.tagName
                visible: pill.assetCount > 0
                anchors.verticalCenter: parent.verticalCenter
                text: String(pill.assetCount)
                font.family: Typography.family
                font.pixelSize: Typography.caption
                color: Colors.withAlpha(pill.colors.text, 0.7)
            }
        }
    }
    // qmllint enable unqualified

    Pill {
        objectName: "tagPill"
        anchors.fill: parent
        colors: tile.colors
        starred: tile.starred
        tagName: tile.name
        assetCount: tile.assetCount
    }

    // The single click waits for the double-click interval, so a double click never selects.
    Timer {
        id: clickTimer
        property int modifiers: 0
        interval: tile.content.doubleClickInterval
        onTriggered: tile.content.clickTag(tile.tagId, modifiers)
    }

    MouseArea {
        id: mouse
        objectName: "tagTileArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        drag.target: feedback
        drag.threshold: 4
        onPressed: event => {
            if (tile.focusAction)
                tile.focusAction()
            if (event.button !== Qt.LeftButton || !tile.dragLayer)
                return
            const at = tile.mapToItem(tile.dragLayer, 0, 0)
            feedback.x = at.x
            feedback.y = at.y
            feedback.Drag.hotSpot = Qt.point(event.x, event.y)
        }
        onClicked: event => {
            if (event.button === Qt.RightButton) {
                tile.content.tileMenu(tile.tagId, tile.mapToItem(null, event.x, event.y))
                return
            }
            clickTimer.modifiers = event.modifiers
            clickTimer.restart()
        }
        onDoubleClicked: event => {
            if (event.button !== Qt.LeftButton)
                return
            clickTimer.stop()
            tile.content.openTag(tile.tagId)
        }
        onPressAndHold: event => {
            if (drag.active)
                return
            tile.content.tileMenu(tile.tagId, tile.mapToItem(null, event.x, event.y))
        }
        onReleased: {
            if (feedback.Drag.active)
                feedback.Drag.drop()
        }
        drag.onActiveChanged: {
            if (drag.active) {
                tile.content.beginTileDrag(tile.tagId)
                tile.dragCount = tile.content.dragCount(tile.tagId)
            }
        }
    }

    // The lazily made parts below go to Loaders, which Qt 6.4 refuses to instantiate when they are
    // bound to this file's scope, so they read the tile through the context.
    // qmllint disable unqualified
    // What follows the pointer: the pill in the solid look, "+n-1" after it for n tags. Its
    // content is made on a press, when a drag may follow, so the grid's tiles stay light.
    Item {
        id: feedback
        parent: tile.dragLayer
        visible: Drag.active
        width: feedbackContent.item ? (feedbackContent.item as Item).implicitWidth : tile.width
        height: tile.height
        Drag.active: mouse.drag.active
        Drag.keys: ["application/x-quonta-tag-ids"]
        Drag.source: tile
        Loader {
            id: feedbackContent
            active: mouse.pressed || feedback.Drag.active
            sourceComponent: Item {
                implicitWidth: tile.width + (countBadge.visible ? countBadge.width + 6 : 0)
                height: tile.height
                Pill {
                    starred: tile.starred
                    tagName: tile.name
                    assetCount: tile.assetCount
                    width: tile.width
                    height: tile.height
                    colors: tile.content.pillColors(tile.colorText, false, false, true)
                    drawShadow: false
                }
                Rectangle {
                    id: countBadge
                    objectName: "tagDragCount"
                    visible: tile.dragCount > 1
                    x: tile.width + 6
                    anchors.verticalCenter: parent.verticalCenter
                    width: countLabel.implicitWidth + 12
                    height: 22
                    radius: 11
                    color: Theme.colorScheme.surfaceContainerHigh
                    Text {
                        id: countLabel
                        anchors.centerIn: parent
                        text: "+" + (tile.dragCount - 1)
                        font.family: Typography.family
                        font.pixelSize: Typography.small
                        font.weight: Font.DemiBold
                        color: Theme.colorScheme.onSurface
                    }
                }
            }
        }
    }

    // Made while the pointer is over the tile or its card is open.
    property bool cardOpen: false
    Loader {
        anchors.fill: parent
        active: tile.hovered || tile.cardOpen
        sourceComponent: TagHoverWrapper {
            scope: tile.content.scope
            tagId: tile.tagId
            storedCount: tile.assetCount
            // A tile being dragged shows no card.
            hovered: tile.hovered && !feedback.Drag.active
            onCardOpenChanged: tile.cardOpen = cardOpen
        }
    }
    // qmllint enable unqualified
}
