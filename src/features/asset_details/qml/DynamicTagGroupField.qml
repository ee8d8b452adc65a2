pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AssetDetails

// A super tag group of the asset as a framed field: its tags as filled pills and, while the
// asset can be edited, an Add button that opens the tag popup for that group alone.
Item {
    id: field

    property var group: ({})
    property bool editable: false
    property AssetTagsDisplayState tagsState: null
    readonly property var texts: Localization.current
    readonly property var scheme: Theme.colorScheme
    readonly property color addTint: Qt.rgba(scheme.onSurfaceVariant.r + (scheme.primary.r - scheme.onSurfaceVariant.r) * 0.44,
                                             scheme.onSurfaceVariant.g + (scheme.primary.g - scheme.onSurfaceVariant.g) * 0.44,
                                             scheme.onSurfaceVariant.b + (scheme.primary.b - scheme.onSurfaceVariant.b) * 0.44, 1)

    objectName: "tagGroupField_" + (field.group.groupId || "")
    implicitHeight: frame.height + 4

    Rectangle {
        id: frame
        y: 2
        width: field.width
        height: pills.implicitHeight + 12 + 4 + label.height
        radius: 6
        color: Colors.withAlpha(field.scheme.onSurface, Theme.isDark ? 0.035 : 0.025)
        border.width: 0.7
        border.color: Colors.withAlpha(field.scheme.outlineVariant, hover.hovered ? 0.34 : 0.22)
        HoverHandler { id: hover }
        Text {
            id: label
            x: 8
            y: 4
            text: field.group.name || ""
            font.family: Typography.family
            font.pixelSize: 11
            font.weight: Font.Medium
            color: Colors.withAlpha(field.scheme.onSurfaceVariant, 0.78)
        }
        Flow {
            id: pills
            x: 8
            y: label.y + label.height + 4
            width: frame.width - 16
            spacing: 8
            Repeater {
                model: field.group.tags || []
                delegate: Rectangle {
                    id: pill
                    required property var modelData
                    readonly property color tone: field.tagsState ? field.tagsState.tagColor(modelData.color, field.scheme.primary, field.scheme.secondary, field.scheme.error)
                                                                  : field.scheme.primary
                    readonly property bool lightTone: (0.2126 * tone.r + 0.7152 * tone.g + 0.0722 * tone.b) > 0.5
                    readonly property color contrast: lightTone ? "black" : "white"
                    objectName: "groupPill_" + modelData.id
                    height: 24
                    width: pillRow.implicitWidth + 20
                    radius: 12
                    color: pillHover.hovered ? Qt.tint(tone, Colors.withAlpha(contrast, 0.1)) : tone
                    Row {
                        id: pillRow
                        anchors.centerIn: parent
                        spacing: 6
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: pill.modelData.name
                            font.family: Typography.family
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: Colors.withAlpha(pill.contrast, pillHover.hovered ? 1 : 0.9)
                        }
                        MaterialIcon {
                            visible: field.editable
                            anchors.verticalCenter: parent.verticalCenter
                            name: "close"
                            size: 14
                            color: Colors.withAlpha(pill.contrast, pillHover.hovered ? 0.9 : 0.7)
                            TapHandler { enabled: field.editable; onTapped: field.tagsState.removeTag(pill.modelData.id) }
                        }
                    }
                    HoverHandler { id: pillHover }
                    QuontaTooltip { anchors.fill: parent; preferBelow: true; message: pill.modelData.name }
                }
            }
            Rectangle {
                objectName: "groupFieldAdd_" + (field.group.groupId || "")
                visible: field.editable
                height: 24
                width: addRow.implicitWidth + 16
                radius: 14
                color: Colors.withAlpha(field.addTint, addHover.hovered ? 0.15 : 0.075)
                border.width: 1
                border.color: Colors.withAlpha(field.addTint, addHover.hovered ? 0.36 : 0.18)
                signal tapped()
                onTapped: {
                    const at = field.mapToItem(null, 0, 0)
                    const w = field.Window.window
                    field.tagsState.openGroupPopup(field.group.groupId, Qt.point(at.x, at.y), Qt.size(w ? w.width : 0, w ? w.height : 0))
                }
                Row {
                    id: addRow
                    anchors.centerIn: parent
                    spacing: 4
                    MaterialIcon { anchors.verticalCenter: parent.verticalCenter; name: "add"; size: 14; color: field.addTint }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: field.texts.text("tagGroupFieldAdd")
                        font.family: Typography.family
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: field.addTint
                    }
                }
                HoverHandler { id: addHover; cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: parent.tapped() }
                QuontaTooltip { anchors.fill: parent; message: field.texts.text("tagGroupFieldAddTooltip") + (field.group.name || "") }
            }
        }
    }
}
