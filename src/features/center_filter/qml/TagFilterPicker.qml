pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.CenterFilter

// The tag picker: tags as chips or rows in sections (recent, most used, one per tag group), a
// group sidebar, a search that offers to create the searched tag, and the any/all switch. A left
// click includes a tag, a right click excludes it. Every change after the opening is reported.
GlassModalContainer {
    id: picker

    property alias scope: controller.scope
    property alias initialAny: controller.initialAny
    property alias initialAll: controller.initialAll
    property alias initialExcluded: controller.initialExcluded
    readonly property var texts: Localization.current
    readonly property color ink: Theme.colorScheme.onSurface
    // In a smart folder rule: no Any/All switch, since the rule's operator says it.
    property bool ruleEditorMode: false
    signal changed(var any, var all, var excluded)
    signal closeRequested()

    width: controller.sidebarVisible ? 560 : 420
    height: 520
    borderRadius: 12
    visible: controller.optionsLoaded

    TagPickerController {
        id: controller
        onChanged: (any, all, excluded) => picker.changed(any, all, excluded)
    }

    component HeaderButton: QuontaTooltip {
        id: hb
        property string icon
        property color tint: Colors.withAlpha(picker.ink, 0.6)
        signal tapped()
        preferBelow: true
        width: 28
        height: 28
        HoverBox {
            objectName: hb.objectName + "Face"
            anchors.fill: parent
            borderRadius: 14
            hoverScale: 1.08
            tapAction: () => hb.tapped()
            MaterialIcon { anchors.centerIn: parent; name: hb.icon; size: 18; color: hb.tint }
        }
    }

    component TagChip: HoverBox {
        id: tagChip
        required property var tag
        readonly property int pick: tag.pickState
        objectName: "tag_" + tag.name
        width: chipText.implicitWidth + (badge.visible ? badge.width + 6 : 0) + 20
        height: 26
        borderRadius: 13
        hoverScale: 1.04
        tapAction: () => controller.toggle(tagChip.tag.tagId, false)
        secondaryTapAction: () => controller.toggle(tagChip.tag.tagId, true)
        Rectangle {
            anchors.fill: parent
            radius: 13
            color: tagChip.pick === 2 ? Colors.withAlpha(Theme.colorScheme.error, 0.18)
                 : tagChip.pick === 1 ? (controller.allLogic ? Theme.colorScheme.primary : Colors.withAlpha(Theme.colorScheme.primary, 0.22))
                 : Colors.withAlpha(picker.ink, 0.06)
            Behavior on color { ColorAnimation { duration: QuontaMotion.durationOf(150) } }
        }
        Text {
            id: chipText
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 200)
            text: tagChip.tag.name
            elide: Text.ElideRight
            font.family: Typography.family
            font.pixelSize: Typography.small
            color: tagChip.pick === 2 ? Theme.colorScheme.error
                 : tagChip.pick === 1 ? (controller.allLogic ? Theme.colorScheme.onPrimary : Theme.colorScheme.onSurface)
                 : Colors.withAlpha(picker.ink, 0.8)
        }
        Rectangle {
            id: badge
            visible: tagChip.tag.assetCount > 0
            x: chipText.x + chipText.width + 6
            anchors.verticalCenter: parent.verticalCenter
            width: badgeText.implicitWidth + 8
            height: 16
            radius: 8
            color: Colors.withAlpha(picker.ink, 0.1)
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: String(tagChip.tag.assetCount)
                font.family: Typography.family
                font.pixelSize: 9
                color: Colors.withAlpha(picker.ink, 0.7)
            }
        }
    }

    component TagRow: HoverBox {
        id: tagRow
        required property var tag
        readonly property int pick: tag.pickState
        readonly property color tint: pick === 2 ? Theme.colorScheme.error : Theme.colorScheme.primary
        objectName: "tag_" + tag.name
        width: parent ? parent.width : 200
        height: 32
        borderRadius: 6
        tapAction: () => controller.toggle(tagRow.tag.tagId, false)
        secondaryTapAction: () => controller.toggle(tagRow.tag.tagId, true)
        Rectangle {
            anchors.fill: parent
            radius: 6
            visible: tagRow.pick !== 0
            color: Colors.withAlpha(tagRow.tint, tagRow.pick === 1 && controller.allLogic ? 0.2 : 0.1)
        }
        MaterialIcon {
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            name: tagRow.pick === 2 ? "remove_circle_outline" : tagRow.pick === 1 ? "check_circle" : "radio_button_unchecked"
            size: 16
            color: tagRow.pick !== 0 ? tagRow.tint : Colors.withAlpha(picker.ink, 0.5)
        }
        Text {
            x: 32
            width: parent.width - 80
            anchors.verticalCenter: parent.verticalCenter
            text: tagRow.tag.name
            elide: Text.ElideRight
            font.family: Typography.family
            font.pixelSize: Typography.body
            font.weight: tagRow.pick !== 0 ? 600 : 400
            color: picker.ink
        }
        Text {
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: String(tagRow.tag.assetCount)
            font.family: Typography.family
            font.pixelSize: 10
            color: Colors.withAlpha(picker.ink, 0.6)
        }
    }

    component TagSet: Item {
        id: tagSet
        required property var tags
        width: parent ? parent.width : 200
        height: controller.gridView ? chips.implicitHeight : rowsColumn.implicitHeight
        Flow {
            id: chips
            visible: controller.gridView
            width: parent.width
            spacing: 6
            Repeater {
                model: controller.gridView ? tagSet.tags : []
                delegate: TagChip { required property var modelData; tag: modelData }
            }
        }
        Column {
            id: rowsColumn
            visible: !controller.gridView
            width: parent.width
            Repeater {
                model: controller.gridView ? [] : tagSet.tags
                delegate: TagRow { required property var modelData; tag: modelData }
            }
        }
    }

    Column {
        anchors.fill: parent
        Item {
            width: parent.width
            height: 40
            Row {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                HeaderButton {
                    objectName: "toggleSidebar"
                    message: picker.texts.text("tagPickerToggleSidebar")
                    icon: controller.sidebarVisible ? "space_dashboard" : "dashboard"
                    tint: controller.sidebarVisible ? Theme.colorScheme.primary : Colors.withAlpha(picker.ink, 0.6)
                    onTapped: controller.toggleSidebar()
                }
                HeaderButton {
                    objectName: "toggleView"
                    message: controller.gridView ? picker.texts.text("tagPickerSwitchToList") : picker.texts.text("tagPickerSwitchToGrid")
                    icon: controller.gridView ? "view_list" : "grid_view"
                    onTapped: controller.toggleGridView()
                }
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !picker.ruleEditorMode
                    text: picker.texts.text("tagPickerRule")
                    font.family: Typography.family
                    font.pixelSize: Typography.caption
                    color: Colors.withAlpha(picker.ink, 0.6)
                }
                LogicSwitch {
                visible: !picker.ruleEditorMode
                    anchors.verticalCenter: parent.verticalCenter
                    allLogic: controller.allLogic
                    onChosen: all => controller.allLogic = all
                }
                HeaderButton {
                    objectName: "pickerClose"
                    message: picker.texts.text("pickerClose")
                    icon: "close"
                    onTapped: picker.closeRequested()
                }
            }
        }
        SearchBox {
            id: search
            x: 12
            width: parent.width - 24
            height: 40
            hint: picker.texts.text("tagPickerSearchHint")
            onEdited: text => controller.searchQuery = text
            onSubmitted: text => controller.createTag(text)
        }
        Item { width: 1; height: 6 }
        Row {
            width: parent.width
            height: picker.height - 40 - 40 - 6 - 36
            Item {
                id: sidebarSlot
                width: controller.sidebarVisible ? 120 : 0
                height: parent.height
                clip: true
                Behavior on width { NumberAnimation { duration: QuontaMotion.durationOf(200); easing.type: Easing.InOutQuad } }
                Column {
                    width: 120
                    Text {
                        leftPadding: 10
                        topPadding: 4
                        bottomPadding: 6
                        text: picker.texts.text("tagPickerGroups")
                        font.family: Typography.family
                        font.pixelSize: Typography.caption
                        font.weight: 600
                        color: Colors.withAlpha(picker.ink, 0.55)
                    }
                    ListView {
                        width: 120
                        height: sidebarSlot.height - 30
                        clip: true
                        model: controller.groups
                        delegate: HoverBox {
                            id: groupRow
                            required property string groupId
                            required property string name
                            required property int tagCount
                            required property bool selected
                            width: 116
                            height: 28
                            borderRadius: 6
                            isSelected: selected
                            selectedColor: Colors.withAlpha(Theme.colorScheme.primary, 0.12)
                            tapAction: () => controller.selectedGroupId = groupRow.groupId
                            Text {
                                x: 8
                                width: parent.width - 36
                                anchors.verticalCenter: parent.verticalCenter
                                text: groupRow.name
                                elide: Text.ElideRight
                                font.family: Typography.family
                                font.pixelSize: Typography.small
                                font.weight: groupRow.selected ? 700 : 400
                                color: groupRow.selected ? Theme.colorScheme.primary : picker.ink
                            }
                            Text {
                                visible: !groupRow.selected
                                anchors.right: parent.right
                                anchors.rightMargin: 6
                                anchors.verticalCenter: parent.verticalCenter
                                text: String(groupRow.tagCount)
                                font.family: Typography.family
                                font.pixelSize: 10
                                color: Colors.withAlpha(picker.ink, 0.5)
                            }
                            Rectangle {
                                visible: groupRow.selected
                                anchors.right: parent.right
                                anchors.rightMargin: 8
                                anchors.verticalCenter: parent.verticalCenter
                                width: 6
                                height: 6
                                radius: 3
                                color: Theme.colorScheme.primary
                            }
                        }
                    }
                }
                Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: Colors.withAlpha(picker.ink, 0.08) }
            }
            ListView {
                id: entries
                objectName: "tagEntries"
                width: parent.width - sidebarSlot.width
                height: parent.height
                clip: true
                spacing: 6
                leftMargin: 12
                rightMargin: 12
                model: controller.entries
                delegate: Item {
                    id: entry
                    required property string kind
                    required property string sectionKey
                    required property string title
                    required property bool expanded
                    required property var tags
                    width: entries.width - 24
                    height: kind === "create" ? 40 : kind === "title" ? 28 : kind === "empty" ? 80
                          : kind === "plain" ? plainSet.height : 26 + (expanded ? sectionSet.height + 4 : 0)
                    HoverBox {
                        objectName: "createTag"
                        visible: entry.kind === "create"
                        width: parent.width
                        height: 38
                        borderRadius: 6
                        tapAction: () => controller.createTag(entry.title)
                        MaterialIcon {
                            x: 8
                            anchors.verticalCenter: parent.verticalCenter
                            name: "add_circle"
                            size: 18
                            color: Theme.colorScheme.primary
                        }
                        Text {
                            x: 34
                            width: parent.width - 40
                            anchors.verticalCenter: parent.verticalCenter
                            textFormat: Text.StyledText
                            text: picker.texts.text("tagPickerCreate") + "<b>" + entry.title.replace(/&/g, "&amp;").replace(/</g, "&lt;") + "</b>"
                            elide: Text.ElideRight
                            font.family: Typography.family
                            font.pixelSize: Typography.body
                            color: picker.ink
                        }
                        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Colors.withAlpha(picker.ink, 0.08) }
                    }
                    Text {
                        visible: entry.kind === "title"
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.title
                        font.family: Typography.family
                        font.pixelSize: Typography.subtitle
                        font.weight: 700
                        color: picker.ink
                    }
                    Text {
                        visible: entry.kind === "empty"
                        anchors.centerIn: parent
                        text: picker.texts.text("tagPickerNoTags")
                        font.family: Typography.family
                        font.pixelSize: Typography.small
                        color: Colors.withAlpha(picker.ink, 0.6)
                    }
                    TagSet {
                        id: plainSet
                        visible: entry.kind === "plain"
                        tags: entry.kind === "plain" ? entry.tags : []
                    }
                    HoverBox {
                        visible: entry.kind === "section"
                        objectName: "section_" + entry.sectionKey
                        width: parent.width
                        height: 24
                        borderRadius: 4
                        tapAction: () => controller.toggleSection(entry.sectionKey)
                        Text {
                            x: 2
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.title
                            font.family: Typography.family
                            font.pixelSize: Typography.caption
                            font.weight: 600
                            color: Colors.withAlpha(picker.ink, 0.6)
                        }
                        MaterialIcon {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            name: entry.expanded ? "expand_less" : "expand_more"
                            size: 16
                            color: Colors.withAlpha(picker.ink, 0.5)
                        }
                    }
                    TagSet {
                        id: sectionSet
                        y: 28
                        visible: entry.kind === "section" && entry.expanded
                        tags: entry.kind === "section" && entry.expanded ? entry.tags : []
                    }
                }
            }
        }
        ClickLegend {
            width: parent.width
            height: 36
        }
    }
}
