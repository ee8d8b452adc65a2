pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Core
import Quonta.Localization
import Quonta.TagsPage
import Quonta.Theme
import Quonta.Widgets

// The tags page's grid: the chosen entry's tags in A-to-Z sections (or one flowing block), the
// selection bar over them, the keys, the background's clicks and menu, and the rubber band.
// Only the lines in view exist; the state lays them out.
FocusScope {
    id: panel
    property AppScope scope: null
    property DialogHost dialogs: null
    readonly property alias state: contentState
    readonly property var texts: Localization.current
    // Where a dragged tile's pill is drawn: an item over the page and its sidebar.
    property Item dragLayer: panel
    // The menus of other features: one tag's, and the page background's.
    signal tagMenuRequested(string tagId, point position)
    signal pageMenuRequested(point position)

    function takeFocus() { panel.forceActiveFocus() }

    TagContentState {
        id: contentState
        scope: panel.scope
        dialogs: panel.dialogs
        toasts: QuontaSnackBar
        viewWidth: list.width
        viewHeight: list.height
        onTagMenuRequested: (tagId, position) => panel.tagMenuRequested(tagId, position)
        onPageMenuRequested: position => panel.pageMenuRequested(position)
        onScrollOffsetChanged: {
            if (Math.abs(list.contentY - list.originY - scrollOffset) > 0.5)
                list.contentY = list.originY + scrollOffset
        }
    }

    Keys.onPressed: event => {
        if (contentState.handleKey(event.key, event.modifiers, event.isAutoRepeat))
            event.accepted = true
    }

    // The background: clicks, its menu and the rubber band. The tiles above it take their own.
    MouseArea {
        id: background
        objectName: "tagContentBackground"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        property bool banding: false
        onPressed: event => {
            if (event.button !== Qt.LeftButton)
                return
            const at = mapToItem(list, event.x, event.y)
            banding = event.buttons === Qt.LeftButton && at.y >= 0 && contentState.pressBand(at, event.modifiers)
            if (banding || at.y < 0)
                panel.takeFocus()
        }
        onPositionChanged: event => {
            if (banding)
                contentState.moveBand(mapToItem(list, event.x, event.y))
        }
        onReleased: {
            if (banding)
                contentState.endBand()
            banding = false
        }
        onCanceled: {
            if (banding)
                contentState.endBand()
            banding = false
        }
        onClicked: event => {
            if (event.button === Qt.RightButton) {
                contentState.backgroundMenu(mapToItem(null, event.x, event.y))
                return
            }
            panel.takeFocus()
            contentState.backgroundClick()
        }
    }
    WheelHandler {
        target: null
        onWheel: event => {
            const max = Math.max(0, list.contentHeight - list.height)
            const next = Math.max(0, Math.min(max, list.contentY - list.originY - event.angleDelta.y / 120 * 60))
            list.contentY = list.originY + next
        }
    }

    QuontaBusyIndicator {
        anchors.centerIn: parent
        visible: contentState.status === "loading"
        running: visible
    }
    Text {
        objectName: "tagContentMessage"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: contentState.status === "error" || contentState.status === "empty"
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: contentState.message
        font.family: Typography.family
        font.pixelSize: Typography.bodyLarge
        color: contentState.status === "error" ? Theme.colorScheme.error : Theme.current.secondaryTextColor
    }

    Rectangle {
        id: selectionBar
        objectName: "tagSelectionBar"
        x: 12
        width: parent.width - 24
        y: 6
        height: visible ? 48 : 0
        visible: contentState.status === "data" && contentState.selectionBarShown
        radius: 12
        color: Colors.withAlpha(Theme.colorScheme.primary, 0.1)
        border.width: 1
        border.color: Colors.withAlpha(Theme.colorScheme.primary, 0.25)
        Text {
            objectName: "tagSelectionText"
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            text: contentState.selectionText
            font.family: Typography.family
            font.pixelSize: Typography.bodyLarge
            font.weight: Font.DemiBold
            color: Theme.colorScheme.primary
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            component BarButton: QuontaTooltip {
                id: barButton
                required property string glyph
                signal activated()
                property color tint: Theme.colorScheme.onSurface
                width: 36
                height: 36
                Rectangle {
                    anchors.fill: parent
                    radius: 18
                    color: barArea.containsMouse ? Colors.withAlpha(barButton.tint, 0.1) : "transparent"
                    MaterialIcon { anchors.centerIn: parent; name: barButton.glyph; size: 20; color: barButton.tint }
                    MouseArea {
                        id: barArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: barButton.activated()
                    }
                }
            }
            BarButton {
                objectName: "tagSelectionCopy"
                message: panel.texts.text("tagsPageCopyTags")
                glyph: "content_copy"
                onActivated: contentState.copySelection()
            }
            BarButton {
                objectName: "tagSelectionDelete"
                message: panel.texts.text("tagsPageDeleteTags")
                glyph: "delete_forever"
                tint: Theme.colorScheme.error
                onActivated: contentState.deleteSelection()
            }
            BarButton {
                objectName: "tagSelectionClear"
                message: panel.texts.text("tagsPageClearSelection")
                glyph: "close"
                onActivated: contentState.clearSelection()
            }
        }
    }

    ListView {
        id: list
        objectName: "tagGrid"
        anchors.fill: parent
        anchors.topMargin: selectionBar.visible ? 60 : 0
        visible: contentState.status === "data"
        // The band drags over the grid, so the list scrolls only by wheel, bar and band.
        interactive: false
        clip: true
        model: contentState.lines
        reuseItems: true
        cacheBuffer: 200
        onContentYChanged: contentState.scrollOffset = contentY - originY
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded; minimumSize: 0.05 }

        delegate: Item {
            id: line
            required property bool header
            required property string sectionKey
            required property int sectionCount
            required property int first
            required property int tileCount
            required property real lineHeight
            width: ListView.view ? ListView.view.width : 0
            height: lineHeight

            Row {
                visible: line.header
                x: 16
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 6
                spacing: 8
                Rectangle {
                    width: Math.max(24, keyText.implicitWidth + 12)
                    height: 24
                    radius: 6
                    color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.06)
                    Text {
                        id: keyText
                        objectName: "tagSectionKey"
                        anchors.centerIn: parent
                        text: line.sectionKey
                        font.family: Typography.family
                        font.pixelSize: Typography.bodyLarge
                        font.weight: Font.Bold
                        color: Theme.current.primaryTextColor
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "(" + line.sectionCount + ")"
                    font.family: Typography.family
                    font.pixelSize: Typography.small
                    color: Theme.current.secondaryTextColor
                }
            }
            Repeater {
                model: line.header ? 0 : line.tileCount
                delegate: InteractiveTagItem {
                    required property int index
                    // Read again with each layout, so a tile kept by its line shows its new tag.
                    readonly property var modelData: contentState.layoutRevision >= 0 ? contentState.tileAt(line.first + index) : ({})
                    objectName: "tagTile"
                    content: contentState
                    tagId: modelData.tagId ?? ""
                    name: modelData.name ?? ""
                    colorText: modelData.colorText ?? ""
                    assetCount: modelData.assetCount ?? 0
                    starred: modelData.starred ?? false
                    x: modelData.x ?? 0
                    width: modelData.width ?? 0
                    y: (line.height - height) / 2
                    dragLayer: panel.dragLayer
                    focusAction: () => panel.takeFocus()
                }
            }
        }
    }

    // The band, over the grid in the viewport's coordinates; it never takes the pointer.
    Rectangle {
        objectName: "tagRubberBand"
        visible: contentState.bandVisible
        x: list.x + contentState.band.x
        y: list.y + contentState.band.y - (list.contentY - list.originY)
        width: contentState.band.width
        height: contentState.band.height
        color: Colors.withAlpha(Theme.colorScheme.primary, 0.15)
        border.width: 1
        border.color: Colors.withAlpha(Theme.colorScheme.primary, 0.65)
    }
}
