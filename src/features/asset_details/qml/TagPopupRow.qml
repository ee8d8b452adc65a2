pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetDetails

// One row of the tag popup's body, by kind: a group heading, a section header, a run of chips,
// one list row, the create row, or an empty state (which fills the list's height).
Item {
    id: row

    required property int index
    required property int kind
    required property string sectionKey
    required property string title
    required property bool expanded
    required property var tags
    required property var tag
    property TagSelectorPopupState popup: null
    property var texts: null
    property real listHeight: 0
    readonly property var scheme: Theme.colorScheme
    readonly property bool fills: kind === 5 || kind === 6

    objectName: "tagPopupRow_" + index
    height: kind === 0 ? 36
          : kind === 1 ? 32
          : kind === 2 ? flow.implicitHeight + 12
          : kind === 3 ? 32
          : kind === 4 ? 42
          : Math.max(160, listHeight - 16)

    // 0: the heading of a group view.
    Text {
        visible: row.kind === 0
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        text: row.title
        font.family: Typography.family
        font.pixelSize: 14
        font.bold: true
        color: row.scheme.onSurface
    }

    // 1: a section header that opens and closes its section.
    Item {
        visible: row.kind === 1
        anchors.fill: parent
        Text {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            text: row.title
            font.family: Typography.family
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: row.scheme.onSurfaceVariant
        }
        MaterialIcon {
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            name: row.expanded ? "expand_less" : "expand_more"
            size: 18
            color: row.scheme.onSurfaceVariant
        }
        TapHandler { enabled: row.kind === 1; onTapped: row.popup.setSectionExpanded(row.sectionKey, !row.expanded) }
    }

    // 2: the chips of a section in the grid form.
    Flow {
        id: flow
        visible: row.kind === 2
        x: 16
        width: row.width - 32
        spacing: 6
        Repeater {
            model: row.kind === 2 ? row.tags : []
            delegate: TagPopupChip {
                required property var modelData
                tagData: modelData
                onPicked: (control) => row.popup.pick(modelData.id, control)
            }
        }
    }

    // 3: one tag in the list form.
    Rectangle {
        id: tile
        visible: row.kind === 3
        objectName: row.kind === 3 && row.tag ? "tagTile_" + row.tag.id : ""
        anchors.fill: parent
        readonly property bool selectedTag: row.kind === 3 && row.tag ? row.tag.selected : false
        readonly property bool disabledTag: row.kind === 3 && row.tag ? row.tag.disabled : false
        color: row.kind === 3 && row.tag && row.tag.highlighted ? Colors.withAlpha(row.scheme.primary, 0.2)
             : selectedTag ? Colors.withAlpha(row.scheme.primary, 0.1) : "transparent"
        opacity: disabledTag ? 0.4 : 1
        Row {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: tile.selectedTag ? "check_circle" : "radio_button_unchecked"
                size: 14
                color: tile.selectedTag ? row.scheme.primary : row.scheme.outline
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: row.width - 90
                elide: Text.ElideRight
                text: row.kind === 3 && row.tag ? row.tag.name : ""
                font.family: Typography.family
                font.pixelSize: 13
                color: row.scheme.onSurface
            }
        }
        Text {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: row.kind === 3 && row.tag ? row.tag.count : ""
            font.family: Typography.family
            font.pixelSize: 11
            color: row.scheme.outline
        }
        TapHandler {
            enabled: row.kind === 3 && !tile.disabledTag
            onTapped: (point) => row.popup.pick(row.tag.id, point.modifiers & Qt.ControlModifier)
        }
    }

    // 4: create a tag named by the search.
    Rectangle {
        visible: row.kind === 4
        objectName: row.kind === 4 ? "tagPopupCreateRow" : ""
        anchors.fill: parent
        color: createHover.hovered ? Colors.withAlpha(row.scheme.primary, 0.06) : "transparent"
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Colors.withAlpha(row.scheme.outlineVariant, 0.3) }
        Row {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            MaterialIcon { anchors.verticalCenter: parent.verticalCenter; name: "add_circle"; size: 16; color: row.scheme.primary }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: row.width - 60
                elide: Text.ElideRight
                textFormat: Text.StyledText
                text: row.texts ? row.texts.text("tagPopupCreateNew") + "<b>" + row.title.replace(/&/g, "&amp;").replace(/</g, "&lt;") + "</b>" : ""
                font.family: Typography.family
                font.pixelSize: 13
                color: row.scheme.onSurface
            }
        }
        HoverHandler { id: createHover; enabled: row.kind === 4 }
        TapHandler { enabled: row.kind === 4; onTapped: (point) => row.popup.create(row.title, point.modifiers & Qt.ControlModifier) }
    }

    // 5 and 6: nothing found (with a create button while searching).
    Column {
        visible: row.fills
        anchors.centerIn: parent
        spacing: 10
        MaterialIcon {
            visible: row.kind === 5
            anchors.horizontalCenter: parent.horizontalCenter
            name: "search_off"
            size: 48
            color: Colors.withAlpha(row.scheme.onSurface, 0.4)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: row.texts ? row.texts.text("tagPopupNoTags") : ""
            font.family: Typography.family
            font.pixelSize: 13
            color: row.scheme.onSurfaceVariant
        }
        Rectangle {
            visible: row.kind === 5
            objectName: row.kind === 5 ? "tagPopupCreateButton" : ""
            anchors.horizontalCenter: parent.horizontalCenter
            width: createLabel.implicitWidth + 44
            height: 32
            radius: 16
            color: row.scheme.primary
            Row {
                anchors.centerIn: parent
                spacing: 6
                MaterialIcon { anchors.verticalCenter: parent.verticalCenter; name: "add"; size: 16; color: row.scheme.onPrimary }
                Text {
                    id: createLabel
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.texts ? row.texts.text("tagPopupCreate") + " \"" + row.title + "\"" : ""
                    font.family: Typography.family
                    font.pixelSize: 13
                    color: row.scheme.onPrimary
                }
            }
            TapHandler { enabled: row.kind === 5; onTapped: (point) => row.popup.create(row.title, point.modifiers & Qt.ControlModifier) }
        }
    }
}
