pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Core
import Quonta.Theme
import Quonta.Widgets
import Quonta.Icons
import Quonta.Localization
import Quonta.CenterControl

// The head of a tag group's page: 180 px over the group's cover picture (80 px without a cover),
// fading into the surface, with the group's icon, name, the edit button and the Tags/Assets
// toggle along its bottom. A group that does not exist takes no space.
Item {
    id: header

    property AppScope scope: null
    property string groupId
    // The center panel hands a tag group page's parts their group under this name.
    property alias tagGroupId: header.groupId
    // The tag group editor is opened by whoever hosts the page; without one there is no button.
    property bool canEdit: false
    signal editRequested(string groupId)

    readonly property CenterControl control: scope ? scope.centerControl : null
    readonly property bool assetView: control ? control.isTagGroupAssetView : false
    readonly property var texts: Localization.current
    readonly property color surface: Theme.colorScheme.surface
    readonly property bool showsGroup: headerState.content === SuperTagGroupHeaderState.Plain
                                       || headerState.content === SuperTagGroupHeaderState.Cover

    implicitHeight: headerState.headerHeight
    height: implicitHeight
    clip: true

    SuperTagGroupHeaderState {
        id: headerState
        scope: header.scope
        groupId: header.groupId
    }

    ProgressRing {
        objectName: "tagGroupHeaderLoading"
        anchors.centerIn: parent
        visible: headerState.content === SuperTagGroupHeaderState.Loading
        size: 28
        stroke: 3
        color: Theme.colorScheme.primary
    }

    Text {
        objectName: "tagGroupHeaderError"
        anchors.centerIn: parent
        width: parent.width - 32
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: headerState.content === SuperTagGroupHeaderState.Error
        text: headerState.errorText
        font.family: Typography.family
        font.pixelSize: Typography.body
        color: Theme.colorScheme.error
    }

    Image {
        objectName: "tagGroupCover"
        anchors.fill: parent
        visible: headerState.content === SuperTagGroupHeaderState.Cover && status === Image.Ready
        source: headerState.coverSource
        sourceSize.width: 768
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: false
    }

    Rectangle {
        objectName: "tagGroupFade"
        anchors.fill: parent
        visible: header.showsGroup
        gradient: Gradient {
            GradientStop {
                position: 0
                color: Colors.withAlpha(header.surface, headerState.content === SuperTagGroupHeaderState.Cover ? 0.1 : 0.8)
            }
            GradientStop { position: 0.7; color: Colors.withAlpha(header.surface, 0.7) }
            GradientStop { position: 1; color: header.surface }
        }
    }

    // One half of the toggle: a 14 px icon and a 12 px label.
    component ToggleButton: Rectangle {
        id: toggle
        property string label
        property string icon
        property bool selected: false
        signal activated()
        height: 28
        width: toggleRow.implicitWidth + 20
        radius: 14
        color: selected ? Theme.colorScheme.primary : (toggleHover.hovered ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.06) : "transparent")
        readonly property color foreground: selected ? Theme.colorScheme.onPrimary : Theme.colorScheme.onSurfaceVariant
        Row {
            id: toggleRow
            anchors.centerIn: parent
            spacing: 6
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: toggle.icon
                outlined: toggle.icon === "label"
                size: 14
                color: toggle.foreground
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: toggle.label
                font.family: Typography.family
                font.pixelSize: Typography.small
                font.weight: toggle.selected ? Font.DemiBold : Font.Medium
                color: toggle.foreground
            }
        }
        HoverHandler { id: toggleHover; cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: toggle.activated() }
    }

    Row {
        id: bottomRow
        visible: header.showsGroup
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        height: 32
        spacing: 0

        Item {
            width: 28
            height: 28
            anchors.verticalCenter: parent.verticalCenter
            QuontaIcon {
                id: groupIcon
                objectName: "tagGroupIcon"
                anchors.fill: parent
                visible: headerState.iconKnown
                iconId: headerState.iconId
                size: 28
                color: headerState.color
            }
            MaterialIcon {
                anchors.centerIn: parent
                visible: !groupIcon.visible
                name: "label"
                outlined: true
                size: 28
                color: headerState.color
            }
        }
        Item { width: 12; height: 1 }
        Text {
            objectName: "tagGroupName"
            anchors.verticalCenter: parent.verticalCenter
            width: bottomRow.width - 28 - 12 - (editButton.visible ? editButton.width + 8 : 0) - toggleFrame.width
            text: headerState.name
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Typography.family
            font.pixelSize: Typography.headlineLarge
            font.weight: Font.DemiBold
            color: Theme.colorScheme.onSurface
        }
        QuontaTooltip {
            id: editButton
            objectName: "tagGroupEditButton"
            visible: header.canEdit
            anchors.verticalCenter: parent.verticalCenter
            message: header.texts.text("superTagEdit")
            width: 32
            height: 32
            Rectangle {
                width: 32
                height: 32
                radius: 16
                color: editHover.hovered ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.08) : "transparent"
                MaterialIcon { anchors.centerIn: parent; name: "edit"; size: 20; color: Theme.colorScheme.onSurfaceVariant }
                HoverHandler { id: editHover; cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: header.editRequested(header.groupId) }
            }
        }
        Item { width: editButton.visible ? 8 : 0; height: 1 }
        Rectangle {
            id: toggleFrame
            objectName: "tagGroupModeToggle"
            anchors.verticalCenter: parent.verticalCenter
            height: 32
            width: toggleButtons.implicitWidth + 4
            radius: 16
            color: "transparent"
            border.width: 1
            border.color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.12)
            Row {
                id: toggleButtons
                anchors.centerIn: parent
                ToggleButton {
                    objectName: "tagGroupTagsMode"
                    label: header.texts.text("superTagTags")
                    icon: "label"
                    selected: !header.assetView
                    onActivated: { if (header.control) header.control.setTagGroupAssetView(false) }
                }
                ToggleButton {
                    objectName: "tagGroupAssetsMode"
                    label: header.texts.text("superTagAssets")
                    icon: "grid_view"
                    selected: header.assetView
                    onActivated: { if (header.control) header.control.setTagGroupAssetView(true) }
                }
            }
        }
    }
}
