import QtQuick
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetGrid

// Above the assets of a one-tag view: a card with the tag's cover, its name in Outfit, its
// asset count and its star. A secondary click asks for the tag's menu at the release point.
// The cover picture, the menu and drops on the header come with the center panel and the
// menus: the cover slot shows the tag's colour and `menuRequested` is the menu's seam.
Item {
    id: root

    property string tagId
    property string name
    property int assetCount: 0
    property bool isStarred: false
    property color tagColor: "transparent"
    // The cover's place (80 by 80, clipped to a radius of 12).
    readonly property alias coverSlot: coverSlot

    signal menuRequested(string tagId, real globalX, real globalY)

    readonly property var scheme: Theme.colorScheme
    readonly property bool hovered: hover.hovered

    implicitHeight: card.height + 48

    FontLoader { id: outfit; source: "qrc:/quonta/asset_grid/fonts/outfit-latin-600-normal.woff" }

    Rectangle {
        id: card
        objectName: "tagHeaderCard"
        x: 16
        y: 24
        width: root.width - 32
        height: row.height + 32
        radius: 16
        color: Colors.withAlpha(root.scheme.surfaceContainerHighest, root.hovered ? 0.4 : 0.2)
        border.width: 1
        border.color: Colors.withAlpha(root.scheme.outlineVariant, root.hovered ? 0.3 : 0.1)

        Row {
            id: row
            x: 16
            y: 16
            width: card.width - 32
            spacing: 20

            Item {
                width: 80
                height: 80
                CardGlow {
                    radius: 12
                    blur: 8
                    color: Colors.shade(0.1)
                    x: -margin
                    y: -margin + 2
                    width: 80 + 2 * margin
                    height: 80 + 2 * margin
                }
                Rectangle {
                    id: coverSlot
                    objectName: "tagHeaderCover"
                    anchors.fill: parent
                    radius: 12
                    clip: true
                    color: root.tagColor.a > 0 ? Colors.withAlpha(root.tagColor, 0.6) : root.scheme.surfaceContainer
                }
            }

            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: row.width - 100
                spacing: 4
                Text {
                    objectName: "tagHeaderName"
                    width: parent.width
                    text: root.name
                    font.family: outfit.name
                    font.pixelSize: 28
                    font.weight: Font.DemiBold
                    font.letterSpacing: -0.5
                    color: root.scheme.onSurface
                    elide: Text.ElideRight
                }
                Row {
                    spacing: 6
                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "grid_view"
                        size: 14
                        color: Colors.withAlpha(root.scheme.onSurfaceVariant, 0.7)
                    }
                    Text {
                        objectName: "tagHeaderCount"
                        anchors.verticalCenter: parent.verticalCenter
                        // The count's label is English in both languages.
                        text: Localization.current.text("gridTagAssetCount").replace("{n}", root.assetCount)
                        color: root.scheme.onSurfaceVariant
                        opacity: 0.8
                        font.pixelSize: 12
                        font.weight: Font.Medium
                    }
                    Item {
                        width: 6
                        height: 1
                        visible: root.isStarred
                    }
                    MaterialIcon {
                        objectName: "tagHeaderStar"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: root.isStarred
                        name: "star"
                        size: 16
                        color: Colors.amber
                    }
                }
            }
        }
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (eventPoint, button) => {
            const global = root.mapToGlobal(eventPoint.position.x, eventPoint.position.y)
            root.menuRequested(root.tagId, global.x, global.y)
        }
    }
}
