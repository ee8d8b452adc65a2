pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Core
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.CenterControl

// The tags of a tag group: rows, or cover cards when the group asks for a picture of every tag.
// A click marks a tag, a double click shows its assets, a secondary click asks for its menu.
// The marked tag is forgotten with the view.
Item {
    id: list

    property AppScope scope: null
    property string groupId
    // The center panel hands a tag group page's parts their group under this name.
    property alias tagGroupId: list.groupId
    // The tag's menu is shown by whoever hosts the page, at `position` in window coordinates.
    signal tagMenuRequested(string tagId, point position)

    readonly property var texts: Localization.current
    readonly property SuperTagGroupSelectedTag selection: tagsState.superTagGroupSelectedTagProvider
    readonly property color ink: Theme.colorScheme.onSurface
    readonly property color accent: Theme.colorScheme.primary

    SuperTagGroupTagsState {
        id: tagsState
        scope: list.scope
        groupId: list.groupId
    }

    function select(tagId: string) { selection.tagId = tagId }
    function showAssets(tagId: string) { if (list.scope) list.scope.filter.filterByTag(tagId) }

    // The gestures shared by rows and cards.
    component TagGestures: Item {
        id: gestures
        required property string tagId
        anchors.fill: parent
        TapHandler {
            acceptedButtons: Qt.LeftButton
            onTapped: list.select(gestures.tagId)
            onDoubleTapped: list.showAssets(gestures.tagId)
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: eventPoint => list.tagMenuRequested(gestures.tagId, gestures.mapToItem(null, eventPoint.position))
        }
    }

    ProgressRing {
        objectName: "tagsLoading"
        anchors.centerIn: parent
        visible: tagsState.loading && tagsState.count === 0
        size: 28
        stroke: 3
        color: list.accent
    }

    Text {
        objectName: "tagsError"
        anchors.centerIn: parent
        width: parent.width - 32
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: tagsState.errorText.length > 0 && tagsState.count === 0
        text: tagsState.errorText
        font.family: Typography.family
        font.pixelSize: Typography.body
        color: Theme.colorScheme.error
    }

    EmptyStatePlaceholder {
        objectName: "tagsEmpty"
        anchors.centerIn: parent
        visible: !tagsState.loading && tagsState.errorText.length === 0 && tagsState.count === 0
        icon: "label_off"
        title: list.texts.text("superTagEmptyTitle")
        subtitle: list.texts.text("superTagEmptyText")
    }

    ListView {
        id: rows
        objectName: "tagRows"
        anchors.fill: parent
        anchors.margins: 16
        visible: !tagsState.showCards && tagsState.count > 0
        clip: true
        spacing: 8
        model: visible ? tagsState.tags : null
        ScrollBar.vertical: ScrollBar {}
        delegate: Rectangle {
            id: row
            required property string tagId
            required property string name
            required property int assetCount
            readonly property bool selected: list.selection.tagId === tagId
            objectName: "tagRow_" + name
            width: rows.width
            height: 44
            radius: 12
            color: selected ? Colors.withAlpha(list.accent, 0.08)
                 : (rowHover.hovered ? Colors.withAlpha(list.ink, 0.05) : Colors.withAlpha(list.ink, 0.025))
            MaterialIcon {
                id: rowIcon
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                name: "label"
                outlined: true
                size: 18
                color: row.selected ? list.accent : Theme.colorScheme.onSurfaceVariant
            }
            Text {
                anchors.left: rowIcon.right
                anchors.leftMargin: 12
                anchors.right: count.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: row.name
                elide: Text.ElideRight
                font.family: Typography.family
                font.pixelSize: Typography.bodyLarge
                font.weight: row.selected ? Font.DemiBold : Font.Normal
                color: row.selected ? list.accent : list.ink
            }
            Text {
                id: count
                objectName: "tagRowCount"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: row.assetCount
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Theme.colorScheme.onSurfaceVariant
            }
            HoverHandler { id: rowHover }
            TagGestures { tagId: row.tagId }
        }
    }

    Flickable {
        id: cards
        objectName: "tagCards"
        anchors.fill: parent
        visible: tagsState.showCards && tagsState.count > 0
        clip: true
        contentWidth: width
        contentHeight: flow.height + 32
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        readonly property int columns: tagsState.gridColumnCount(width)
        readonly property real cardWidth: tagsState.gridCardWidth(width)

        Flow {
            id: flow
            x: 16
            y: 16
            width: cards.width - 32
            spacing: 16
            Repeater {
                model: cards.visible ? tagsState.tags : null
                delegate: Item {
                    id: card
                    required property string tagId
                    required property string name
                    required property string colorText
                    required property string coverAssetId
                    required property var groupIds
                    required property int assetCount
                    readonly property bool selected: list.selection.tagId === tagId
                    objectName: "tagCard_" + name
                    width: cards.cardWidth
                    height: cards.cardWidth + 12 + nameText.height + 4 + countText.height + 12

                    BoxShadow {
                        visible: !card.selected
                        color: Colors.shade(0.18)
                        blur: 10
                        offsetY: 3
                        radius: 12
                    }
                    Rectangle {
                        id: face
                        anchors.fill: parent
                        radius: 12
                        color: Theme.colorScheme.surfaceContainerHighest
                        border.width: card.selected ? 2 : 0
                        border.color: list.accent
                    }
                    TagCoverImage {
                        objectName: "tagCardCover"
                        x: card.selected ? 2 : 0
                        y: card.selected ? 2 : 0
                        width: card.width - 2 * x
                        height: card.width - 2 * x
                        scope: list.scope
                        tagId: card.tagId
                        tagName: card.name
                        colorText: card.colorText
                        coverAssetId: card.coverAssetId
                        groupIds: card.groupIds
                        sizeHint: 200
                        previewSize: "small"
                        topRadius: card.selected ? 10 : 12
                    }
                    Text {
                        id: nameText
                        x: 12
                        y: card.width + 12
                        width: card.width - 24
                        text: card.name
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: Typography.family
                        font.pixelSize: Typography.bodyLarge
                        font.weight: Font.DemiBold
                        color: list.ink
                    }
                    Text {
                        id: countText
                        objectName: "tagCardCount"
                        x: 12
                        y: nameText.y + nameText.height + 4
                        text: list.texts.plural("tagTileAssetCount", card.assetCount)
                        font.family: Typography.family
                        font.pixelSize: Typography.small
                        color: Theme.colorScheme.onSurfaceVariant
                    }
                    TagGestures { tagId: card.tagId }
                }
            }
        }
    }
}
