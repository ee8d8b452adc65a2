pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets

// The card that starts a new document: a frosted frame 184 high with a plus tile, the title and
// a line of text and, in a wide window, a small decorative board. It brightens and takes the
// primary colour for its border under the pointer, and grows a little.
Item {
    id: card

    property string title
    property string text
    signal activated()

    readonly property bool hovered: hover.hovered
    readonly property color accent: Theme.colorScheme.primary

    implicitHeight: 184
    scale: hovered ? 1.008 : 1.0
    Behavior on scale { NumberAnimation { duration: QuontaMotion.durationOf(160) } }

    GlassModalContainer {
        id: glass
        anchors.fill: parent
        borderRadius: 18
        showAmbientGlow: true
        surfaceColor: card.hovered ? Colors.withAlpha(Theme.colorScheme.surface, 0.72) : undefined
        borderColor: card.hovered ? card.accent : undefined

        Item {
            width: glass.width
            height: glass.height
            Row {
                anchors.left: parent.left
                anchors.leftMargin: 28
                anchors.verticalCenter: parent.verticalCenter
                spacing: 20
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 56
                    height: 56
                    radius: 14
                    color: Colors.withAlpha(card.accent, 0.16)
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: "add"
                        size: 30
                        color: card.accent
                    }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: glass.width - 28 - 56 - 20 - (preview.visible ? 140 + 48 : 28)
                    spacing: 6
                    Text {
                        width: parent.width
                        text: card.title
                        elide: Text.ElideRight
                        font.family: Typography.family
                        font.pixelSize: Typography.headlineSmall
                        font.weight: 600
                        color: Theme.colorScheme.onSurface
                    }
                    Text {
                        width: parent.width
                        text: card.text
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.family: Typography.family
                        font.pixelSize: Typography.body
                        color: Theme.colorScheme.onSurfaceVariant
                    }
                }
            }
            // A fixed miniature of a board: four rounded tiles of a 232 by 138 box, two tinted.
            Item {
                id: preview
                visible: card.Window.width >= 600
                anchors.right: parent.right
                anchors.rightMargin: 28
                anchors.verticalCenter: parent.verticalCenter
                width: 140
                height: 100
                Item {
                    width: 232
                    height: 138
                    anchors.centerIn: parent
                    scale: Math.min(preview.width / 232, preview.height / 138)
                    Repeater {
                        model: [Qt.rect(0, 0, 120, 78), Qt.rect(132, 0, 100, 60), Qt.rect(132, 72, 100, 66), Qt.rect(0, 90, 120, 48)]
                        delegate: Rectangle {
                            required property rect modelData
                            required property int index
                            x: modelData.x
                            y: modelData.y
                            width: modelData.width
                            height: modelData.height
                            radius: 10
                            color: index === 0 || index === 2 ? Colors.withAlpha(card.accent, 0.35)
                                                              : Colors.withAlpha(Theme.colorScheme.onSurface, 0.10)
                            border.width: 1
                            border.color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.12)
                        }
                    }
                }
            }
        }
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: card.activated() }
}
