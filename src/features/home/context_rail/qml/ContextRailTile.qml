pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.ContextRail

// One asset of the rail. As a grid tile its picture fills it, the title on a dark plate below,
// a suggestion's reasons along the top (from 112 wide), a link's legend dot at the top left; as
// a list row the picture at the left with the title, the match and the reasons or the link's
// label and type. A tap opens the asset; a link answers a secondary click with its menu.
Item {
    id: tile

    property var tile: ({})
    property bool listLayout: false
    property MediaContextRailState railState: null

    readonly property var texts: Localization.current
    readonly property bool suggestion: tile.tile.suggestion === true
    // The capture the web-link viewer shows in place of the live page.
    readonly property bool selected: tile.tile.selected === true
    readonly property string label: tile.tile.labelText ? tile.tile.labelText : (tile.tile.labelMessage ? texts.text(tile.tile.labelMessage) : "")
    readonly property color legend: tile.tile.color ? tile.tile.color : "#90A4AE"
    readonly property string reasonLine: {
        const line = tile.tile.reasonLine || []
        return line.map(m => tile.texts.text(m)).join(" \u2022 ")
    }

    objectName: "contextRailTile"
    Accessible.name: tile.tile.title || ""

    function showPicture() {
        if (tile.railState)
            tile.railState.showThumbnail(picture.sources, tile.tile.assetId)
    }
    onTileChanged: showPicture()
    Component.onCompleted: showPicture()

    QuontaTooltip {
        anchors.fill: parent
        // A link names its kind; a suggestion says its reasons on the tile itself.
        message: tile.suggestion ? "" : tile.label

        Rectangle {
            id: frame
            anchors.fill: parent
            scale: !tile.listLayout && hover.hovered ? 1.05 : 1
            radius: 8
            color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.04)
            border.width: tile.selected ? 2.6 : tile.suggestion ? 0.8 : 1.4
            border.color: tile.selected ? Theme.current.accentColor
                          : tile.suggestion ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.1) : Colors.withAlpha(tile.legend, 0.75)
            Behavior on scale { NumberAnimation { duration: QuontaMotion.durationOf(160) } }
            Behavior on border.color { ColorAnimation { duration: QuontaMotion.durationOf(160) } }

            // A link's glow in its colour.
            Rectangle {
                anchors.fill: parent
                anchors.margins: -3
                z: -1
                radius: 11
                visible: !tile.suggestion
                color: "transparent"
                border.width: 3
                border.color: Colors.withAlpha(tile.legend, hover.hovered ? 0.28 : 0.14)
            }

            AssetThumbnail {
                id: picture
                x: 1
                y: 1
                width: tile.listLayout ? 96 : frame.width - 2
                height: frame.height - 2
                previewSize: "small"
                borderRadius: 7
            }

            // Grid: the title on a dark plate at the bottom.
            Rectangle {
                id: titlePlate
                objectName: "contextRailTitlePlate"
                visible: !tile.listLayout
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 1
                height: 22
                radius: 7
                color: Qt.rgba(0, 0, 0, 0.55)
                Text {
                    anchors.fill: parent
                    anchors.leftMargin: 7
                    anchors.rightMargin: 7
                    verticalAlignment: Text.AlignVCenter
                    text: tile.tile.title || ""
                    elide: Text.ElideRight
                    font.family: Typography.family
                    font.pixelSize: Typography.caption
                    font.bold: true
                    color: "#FFFFFF"
                }
            }

            // Grid: a suggestion's reasons along the top, from 112 wide.
            Flow {
                id: reasonChips
                objectName: "contextRailReasonChips"
                visible: !tile.listLayout && tile.suggestion && tile.width >= 112
                x: 5
                y: 5
                width: frame.width - 10
                spacing: 4
                // Whole rows of chips above the title's plate and no more: a wide, short tile
                // shows fewer reasons instead of laying them over its title.
                readonly property int rowsThatFit: Math.max(0, Math.floor((titlePlate.y - 4 - y + spacing) / (16 + spacing)))
                height: Math.max(0, rowsThatFit * (16 + spacing) - spacing)
                clip: true
                ContextReasonChip {
                    text: tile.tile.matchChip || ""
                    chipColor: Theme.current.accentColor
                }
                Repeater {
                    model: tile.tile.reasons || []
                    delegate: ContextReasonChip {
                        required property var modelData
                        text: tile.texts.text(modelData.labelMessage)
                        chipColor: modelData.color
                    }
                }
                ContextReasonChip {
                    visible: (tile.tile.moreReasons || 0) > 0
                    text: "+" + (tile.tile.moreReasons || 0)
                    chipColor: "#FFFFFF"
                }
            }

            // Grid: a link's legend dot.
            Rectangle {
                visible: !tile.listLayout && !tile.suggestion
                x: 7
                y: 7
                width: 8
                height: 8
                radius: 4
                color: tile.legend
                border.width: 1
                border.color: Qt.rgba(0, 0, 0, 0.35)
            }

            // The chosen capture's check badge, at the top right.
            Rectangle {
                objectName: "contextRailSelectedBadge"
                visible: tile.selected
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 6
                width: 18
                height: 18
                radius: 9
                color: Theme.current.accentColor
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "check"
                    size: 13
                    color: Colors.light(1)
                }
            }

            // List: the texts beside the picture.
            Column {
                visible: tile.listLayout
                x: 96 + 12
                width: frame.width - x - 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                Text {
                    width: parent.width
                    text: tile.tile.title || ""
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    font.family: Typography.family
                    font.pixelSize: Typography.small
                    font.bold: true
                    color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.9)
                }
                Text {
                    visible: tile.suggestion
                    width: parent.width
                    text: tile.tile.matchText || ""
                    font.family: Typography.family
                    font.pixelSize: Typography.caption
                    font.bold: true
                    color: Theme.current.accentColor
                }
                Text {
                    readonly property string line: tile.suggestion ? tile.reasonLine : tile.label + " \u2022 " + (tile.tile.mimeType || "")
                    visible: line.length > 0
                    width: parent.width
                    text: line
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    font.family: Typography.family
                    font.pixelSize: Typography.caption
                    color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.6)
                }
            }
        }
    }

    HoverHandler { id: hover }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: if (tile.railState) tile.railState.openAsset(tile.tile.assetId)
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        enabled: tile.tile.hasMenu === true
        onTapped: (point) => {
            if (tile.railState)
                tile.railState.showItemMenu(tile.tile.relationshipId, tile.mapToItem(null, point.position.x, point.position.y))
        }
    }
}
