pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Core
import Quonta.Localization
import Quonta.TagsPage
import Quonta.Theme
import Quonta.Widgets

// The tags page's sidebar: All, Uncategorized and Starred, then the "Super Tags" header and the
// tag groups, which take dragged tags. One list over the state's rows.
Item {
    id: sidebar
    property AppScope scope: null
    property DialogHost dialogs: null
    // Whoever hosts the page opens the tag group editor; without one the header has no add button.
    property bool canCreateGroup: false
    signal createGroupRequested()
    signal groupMenuRequested(string groupId, point position)
    readonly property alias state: sidebarState
    readonly property var texts: Localization.current

    TagSidebarState {
        id: sidebarState
        scope: sidebar.scope
        dialogs: sidebar.dialogs
        toasts: QuontaSnackBar
        onGroupMenuRequested: (groupId, position) => sidebar.groupMenuRequested(groupId, position)
    }

    ListView {
        id: list
        objectName: "tagSidebarList"
        anchors.fill: parent
        anchors.topMargin: 4
        model: sidebarState.rows
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        delegate: Item {
            id: slot
            required property string kind
            required property string groupId
            required property string label
            required property string icon
            required property bool iconKnown
            required property color iconColor
            required property int count
            required property bool chosen

            width: ListView.view ? ListView.view.width : 0
            height: kind === "divider" ? 17 : kind === "header" ? 36 : kind === "loading" || kind === "error" ? 40 : 32

            TagSidebarItem {
                objectName: slot.kind === "group" ? "tagGroupRow" : "tagEntryRow"
                visible: slot.kind === "all" || slot.kind === "uncategorized" || slot.kind === "starred" || slot.kind === "group"
                x: slot.kind === "group" ? 12 : 0
                width: parent.width - x
                label: slot.label
                icon: slot.kind === "group" ? (slot.iconKnown ? slot.icon : "folder_open") : slot.icon
                iconIsId: slot.kind === "group" && slot.iconKnown
                iconColor: slot.iconColor
                count: slot.count
                chosen: slot.chosen
                acceptsDrops: slot.kind === "group"
                tapAction: () => sidebarState.choose(slot.kind, slot.groupId)
                secondaryAction: slot.kind === "group" ? (position => sidebarState.groupMenu(slot.groupId, position)) : null
                dropAction: payload => sidebarState.dropTags(slot.groupId, payload)
            }
            Rectangle {
                visible: slot.kind === "divider"
                anchors.verticalCenter: parent.verticalCenter
                x: 12
                width: parent.width - 24
                height: 1
                color: Theme.colorScheme.outlineVariant
            }
            Item {
                objectName: "superTagsHeader"
                visible: slot.kind === "header"
                anchors.fill: parent
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: sidebarState.toggleExpanded() }
                MaterialIcon {
                    id: chevron
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    name: sidebarState.expanded ? "expand_more" : "chevron_right"
                    size: 18
                    color: Theme.colorScheme.onSurfaceVariant
                }
                Text {
                    id: headerTitle
                    objectName: "superTagsTitle"
                    anchors.left: chevron.right
                    anchors.leftMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    text: slot.label
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    font.weight: Font.DemiBold
                    color: Theme.current.primaryTextColor
                }
                Text {
                    objectName: "superTagsCount"
                    anchors.left: headerTitle.right
                    anchors.leftMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    text: String(slot.count)
                    font.family: Typography.family
                    font.pixelSize: Typography.caption
                    color: Theme.current.secondaryTextColor
                }
                QuontaTooltip {
                    objectName: "createSuperTag"
                    visible: sidebar.canCreateGroup
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    message: sidebar.texts.text("tagsPageCreateSuperTag")
                    Rectangle {
                        anchors.fill: parent
                        radius: 12
                        color: addArea.containsMouse ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.08) : "transparent"
                        MaterialIcon { anchors.centerIn: parent; name: "add"; size: 18; color: Theme.colorScheme.onSurfaceVariant }
                        // A MouseArea takes the press, so the header under it does not fold too.
                        MouseArea {
                            id: addArea
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: sidebar.createGroupRequested()
                        }
                    }
                }
            }
            QuontaBusyIndicator {
                visible: slot.kind === "loading"
                running: visible
                anchors.centerIn: parent
                width: 24
                height: 24
            }
            Text {
                objectName: "tagGroupsError"
                visible: slot.kind === "error"
                anchors.centerIn: parent
                width: parent.width - 24
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: slot.label
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Theme.colorScheme.error
            }
        }
    }
}
