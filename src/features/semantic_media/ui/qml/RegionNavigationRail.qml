pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Core
import Quonta.Localization
import Quonta.SemanticMedia
import Quonta.Theme
import Quonta.Widgets

// The media rail while the regions tool runs on the image: the tool's title and the new-region
// button, the source, the image's regions to pick for the editor and, with a draft, its hint,
// Cancel and save. `railState.running` tells the rail when to show it.
Item {
    id: rail
    objectName: "regionNavigationRail"

    property AppScope scope: null
    property DialogHost dialogs: null
    property string assetId
    property string toolTitle
    readonly property alias railState: railState
    readonly property var texts: Localization.current

    RegionNavigationRailState {
        id: railState
        scope: rail.scope
        dialogs: rail.dialogs
        assetId: rail.assetId
    }

    Item {
        id: header
        width: rail.width
        height: 32
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 40
            text: rail.toolTitle
            font.family: Typography.family
            font.pixelSize: Typography.title
            font.weight: 600
            color: Theme.colorScheme.onSurface
            elide: Text.ElideRight
        }
        Rectangle {
            objectName: "regionNewButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            height: 28
            radius: 6
            opacity: railState.saving ? 0.4 : 1
            color: newArea.containsMouse && !railState.saving ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.09) : "transparent"
            MaterialIcon {
                anchors.centerIn: parent
                name: "add"
                size: 16
                color: Theme.colorScheme.onSurface
            }
            MouseArea {
                id: newArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: if (!railState.saving) railState.newRegion()
            }
            QuontaTooltip {
                anchors.fill: parent
                message: rail.texts.text("regionInspectorNew")
            }
        }
    }

    Column {
        id: sourceBlock
        anchors.top: header.bottom
        anchors.topMargin: 14
        width: rail.width
        spacing: 4
        Text {
            text: "Source"
            font.family: Typography.family
            font.pixelSize: Typography.small
            font.weight: 600
            color: Theme.colorScheme.onSurfaceVariant
        }
        Text {
            objectName: "regionRailSource"
            width: parent.width
            text: railState.sourceLabel !== "" ? railState.sourceLabel : rail.texts.text("regionInspectorSourceUnavailable")
            font.family: Typography.family
            font.pixelSize: Typography.body
            color: Theme.colorScheme.onSurface
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    Item {
        id: list
        anchors.top: sourceBlock.bottom
        anchors.topMargin: 12
        anchors.bottom: draft.visible ? draft.top : parent.bottom
        width: rail.width

        QuontaBusyIndicator {
            anchors.centerIn: parent
            width: 18
            height: 18
            visible: railState.status === RegionNavigationRailState.Loading
            running: visible
        }
        Text {
            anchors.centerIn: parent
            width: parent.width
            visible: railState.status === RegionNavigationRailState.Failed
            horizontalAlignment: Text.AlignHCenter
            // English in every language.
            text: "This image's regions could not be loaded."
            font.family: Typography.family
            font.pixelSize: Typography.small
            color: Theme.colorScheme.error
            wrapMode: Text.Wrap
        }
        Text {
            id: drawHint
            objectName: "regionRailHint"
            width: parent.width
            visible: railState.status === RegionNavigationRailState.Ready && railState.empty
            text: rail.texts.text("regionInspectorHintDraw")
            font.family: Typography.family
            font.pixelSize: Typography.small
            color: Theme.colorScheme.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        ListView {
            id: rows
            objectName: "regionRailRows"
            anchors.fill: parent
            anchors.topMargin: drawHint.visible ? drawHint.height + 8 : 0
            visible: railState.status === RegionNavigationRailState.Ready
            clip: true
            spacing: 2
            model: railState.rows
            footer: Item {
                width: rows.width
                height: railState.mapLoading ? 32 : 0
                QuontaBusyIndicator {
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    visible: railState.mapLoading
                    running: visible
                }
            }
            delegate: Rectangle {
                id: row
                required property string rowKey
                required property string selectionId
                required property string regionId
                required property string title
                required property bool selected
                objectName: "regionRailRow_" + rowKey
                width: rows.width
                height: Math.max(48, label.implicitHeight + 16)
                radius: 8
                opacity: railState.saving ? 0.5 : 1
                color: selected ? Colors.withAlpha(Theme.colorScheme.primary, 0.12)
                                : rowArea.containsMouse ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.06) : "transparent"
                // A region asset's row: the region cut from the source's picture.
                Rectangle {
                    id: mark
                    x: 6
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.regionId !== "" ? 36 : 18
                    height: row.regionId !== "" ? 40 : 18
                    radius: 4
                    color: row.regionId !== "" ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.06) : "transparent"
                    MaterialIcon {
                        anchors.centerIn: parent
                        visible: row.regionId === ""
                        name: "select_all"
                        size: 18
                        color: Theme.colorScheme.onSurfaceVariant
                    }
                    RegionThumbnail {
                        objectName: "regionRailThumbnail"
                        anchors.fill: parent
                        visible: row.regionId !== "" && railState.sourceKnown
                        geometry: row.regionId !== "" ? railState.thumbnailGeometry(row.selectionId) : null
                        sources: railState.pictures
                    }
                }
                Text {
                    id: label
                    x: mark.x + mark.width + 10
                    width: row.width - x - 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.title
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    color: Theme.colorScheme.onSurface
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                MouseArea {
                    id: rowArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: if (!railState.saving) railState.pick(row.rowKey)
                }
            }
        }
    }

    // The draft: its hint, Cancel and save.
    Column {
        id: draft
        objectName: "regionRailDraft"
        visible: railState.hasDraft
        anchors.bottom: parent.bottom
        width: rail.width
        spacing: 10
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.colorScheme.outlineVariant
        }
        Text {
            width: parent.width
            text: railState.failed ? rail.texts.text("regionSaveFailed") : rail.texts.text("regionInspectorHintMove")
            font.family: Typography.family
            font.pixelSize: Typography.small
            color: railState.failed ? Theme.colorScheme.error : Theme.colorScheme.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        Row {
            width: parent.width
            spacing: 10
            QuontaButton {
                objectName: "regionRailCancel"
                width: (parent.width - 10) / 2
                availableWidth: width
                fullWidth: true
                variant: QuontaButton.Variant.Secondary
                label: rail.texts.text("regionCancel")
                enabled: !railState.saving
                action: enabled ? () => railState.cancel() : null
            }
            QuontaButton {
                objectName: "regionRailSave"
                width: (parent.width - 10) / 2
                availableWidth: width
                fullWidth: true
                variant: QuontaButton.Variant.Primary
                label: railState.saving ? rail.texts.text("regionRailSaving")
                                        : railState.hasRegion ? rail.texts.text("regionSaveChanges") : rail.texts.text("regionCreate")
                enabled: railState.canSave
                opacity: enabled || railState.saving ? 1 : 0.45
                action: enabled ? () => railState.save() : null
            }
        }
    }
}
