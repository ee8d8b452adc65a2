pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Core
import Quonta.SemanticMedia
import Quonta.Theme
import Quonta.Widgets

// The tags of one record inside an asset under a title: a chip per assignment, a chip's close
// taking that assignment back, and a plus that opens the window's tag picker on the record.
// The inspectors of regions, clips and events place it with their record; its texts are English
// in every language.
Column {
    id: section
    objectName: "scopedTagsSection"

    property AppScope scope: null
    property DialogHost dialogs: null
    // The asset the record belongs to.
    property string assetId
    // What kind of record (ScopedTagsSectionState.SpatialSelection, TemporalSelection,
    // TemporalEvent or TemporalLandmark) and its id.
    property int scopeKind: ScopedTagsSectionState.SpatialSelection
    property string scopeId
    property string title
    readonly property alias sectionState: sectionState

    spacing: 9
    bottomPadding: 18

    ScopedTagsSectionState {
        id: sectionState
        scope: section.scope
        dialogs: section.dialogs
        assetId: section.assetId
        scopeKind: section.scopeKind
        scopeId: section.scopeId
    }

    Text {
        width: section.width
        text: section.title
        font.pixelSize: 12
        font.weight: 600
        color: Theme.colorScheme.onSurface
        elide: Text.ElideRight
    }

    Item {
        objectName: "scopedTagsLoading"
        visible: sectionState.status === ScopedTagsSectionState.Loading
        width: 24
        height: 24
        QuontaBusyIndicator {
            anchors.fill: parent
            anchors.margins: 4
            running: parent.visible
        }
    }

    Text {
        objectName: "scopedTagsFailed"
        visible: sectionState.status === ScopedTagsSectionState.Failed
        text: "Could not load tags"
        font.pixelSize: 12
        color: Theme.colorScheme.error
    }

    Flow {
        visible: sectionState.status === ScopedTagsSectionState.Ready
        width: section.width
        spacing: 6

        Repeater {
            model: sectionState.chips
            delegate: ScopedTagChip {
                required property string assignmentId
                required property string tagId
                required property string name
                required property string colorText
                required property bool starred
                objectName: "scopedTagChip_" + tagId
                label: name
                star: starred
                tint: sectionState.tagColor(colorText, Theme.colorScheme.primary)
                onRemoveRequested: sectionState.removeTag(tagId)
            }
        }

        Rectangle {
            id: add
            objectName: "scopedTagAdd"
            width: 16 + 12
            height: 16 + 6
            radius: 6
            color: addArea.containsMouse ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.06) : "transparent"
            border.width: 1
            border.color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.2)
            MaterialIcon {
                anchors.centerIn: parent
                name: "add"
                size: 16
                color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.6)
            }
            MouseArea {
                id: addArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: sectionState.openPicker(section)
            }
        }
    }

    // One assignment: the tag's name in its colour, a star for a starred tag, a close button.
    component ScopedTagChip: Rectangle {
        id: chip
        property string label
        property bool star: false
        property color tint: Theme.colorScheme.primary
        signal removeRequested()
        readonly property color textColor: {
            const base = Theme.colorScheme.onSurface
            const blend = Theme.isDark ? 0.35 : 0.25
            return Qt.rgba(base.r + (tint.r - base.r) * blend, base.g + (tint.g - base.g) * blend,
                           base.b + (tint.b - base.b) * blend, 1)
        }
        width: chipRow.implicitWidth + 8 + 4
        height: chipRow.implicitHeight + 6
        radius: 6
        color: Colors.withAlpha(tint, Theme.isDark ? 0.08 : 0.05)
        border.width: 1
        border.color: Colors.withAlpha(tint, 0.16)

        QuontaTooltip {
            anchors.fill: parent
            message: chipName.truncated ? chip.label : ""
        }
        Row {
            id: chipRow
            x: 8
            y: 3
            spacing: 4
            MaterialIcon {
                visible: chip.star
                anchors.verticalCenter: parent.verticalCenter
                name: "star"
                size: 12
                color: "#ffb300"
            }
            Text {
                id: chipName
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 160)
                text: chip.label
                font.pixelSize: 11
                font.weight: 500
                color: chip.textColor
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Rectangle {
                objectName: "scopedTagRemove"
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                radius: 4
                color: removeArea.containsMouse ? Colors.withAlpha(chip.textColor, 0.12) : "transparent"
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "close"
                    size: 12
                    color: Colors.withAlpha(chip.textColor, 0.8)
                }
                MouseArea {
                    id: removeArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: chip.removeRequested()
                }
            }
        }
    }
}
