pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Core
import Quonta.TagsPage
import Quonta.Theme
import Quonta.Widgets
import Quonta.WorkspaceBars

// The tags page: the sidebar that chooses what is listed (all, uncategorized, starred or one
// tag group) beside the grid of tags, split by a divider that keeps the sidebar between 200 and
// 350 px. Each column starts under the title bar's 40 px band.
Item {
    id: view
    property AppScope scope: null
    property DialogHost dialogs: null
    // The home page's stack: the content column's offset is measured against it.
    property Item stackItem: null
    readonly property alias sidebar: sidebar
    readonly property alias content: content
    signal groupMenuRequested(string groupId, point position)
    signal tagMenuRequested(string tagId, point position)
    signal pageMenuRequested(point position)

    TagGroupEditorLauncher {
        id: groupEditor
        scope: view.scope
        dialogs: view.dialogs
    }

    // After the layout has settled, once per burst of changes.
    Timer {
        id: publishTimer
        interval: 0
        onTriggered: view.publishContentArea()
    }

    function publishContentArea() {
        if (contentPane.width <= 0)
            return
        const at = contentPane.mapToItem(view.stackItem, 0, 0)
        content.state.publishContentArea(at.x, contentPane.width)
    }

    SplitView {
        id: split
        objectName: "tagsSplit"
        anchors.fill: parent
        orientation: Qt.Horizontal
        handle: Item {
            id: handleItem
            implicitWidth: 5
            HoverHandler { id: handleHover; cursorShape: Qt.SplitHCursor }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: split.resizing ? 2 : 0.8
                height: parent.height
                color: split.resizing || handleHover.hovered ? Theme.colorScheme.primary : Theme.colorScheme.outlineVariant
            }
        }

        Item {
            id: sidebarPane
            objectName: "tagSidebarPane"
            SplitView.preferredWidth: 250
            SplitView.minimumWidth: 200
            SplitView.maximumWidth: 350
            TagViewTitleBar { id: sidebarBand; width: parent.width }
            TagSidebar {
                id: sidebar
                anchors.top: sidebarBand.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                scope: view.scope
                dialogs: view.dialogs
                canCreateGroup: view.dialogs !== null
                onCreateGroupRequested: groupEditor.open("")
                onGroupMenuRequested: (groupId, position) => view.groupMenuRequested(groupId, position)
            }
        }
        Item {
            id: contentPane
            objectName: "tagContentPane"
            SplitView.fillWidth: true
            SplitView.minimumWidth: 0
            onWidthChanged: publishTimer.restart()
            onXChanged: publishTimer.restart()
            TagViewTitleBar { id: contentBand; width: parent.width }
            TagContentPanel {
                id: content
                anchors.top: contentBand.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                scope: view.scope
                dialogs: view.dialogs
                dragLayer: view
                onTagMenuRequested: (tagId, position) => view.tagMenuRequested(tagId, position)
                onPageMenuRequested: position => view.pageMenuRequested(position)
            }
        }
    }
}
