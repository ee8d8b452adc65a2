pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AssetDetails

// Every reaction of the selection: one all of it carries is removed from all by a tap, one only
// part carries (faded, with a minus badge) is added to the others; then the picker's button and,
// when there is any reaction, Clear.
Item {
    id: bar

    required property BatchPanelState batch
    readonly property var texts: Localization.current

    objectName: "batchReactionBar"
    width: parent ? parent.width : 0
    height: bar.batch.socialReady ? flow.height : 32

    QuontaTooltip {
        anchors.centerIn: parent
        visible: !bar.batch.socialReady
        message: bar.texts.text("batchReactionTitleMenu")
        width: 32
        height: 32
        MaterialIcon {
            anchors.centerIn: parent
            visible: bar.batch.socialError
            name: "add_reaction"
            outlined: true
            size: 20
            color: Colors.withAlpha(Theme.colorScheme.onSurfaceVariant, 0.36)
        }
        QuontaBusyIndicator {
            anchors.fill: parent
            anchors.margins: 9
            visible: !bar.batch.socialError
            running: visible
        }
    }

    Flow {
        id: flow
        visible: bar.batch.socialReady
        x: Math.max(0, (bar.width - implicitWidth) / 2)
        width: Math.min(bar.width, (bar.batch.reactions.length + 2) * 36)
        spacing: 2
        Repeater {
            model: bar.batch.reactions
            delegate: QuontaTooltip {
                id: reaction
                required property string modelData
                // Read again whenever the partial ones change.
                readonly property bool partial: bar.batch.partialReactions.length >= 0 && bar.batch.isPartial(reaction.modelData)
                objectName: "batchReaction"
                message: reaction.partial ? bar.texts.text("batchReactionApplyAll") : bar.texts.text("batchReactionRemoveAll")
                width: 34
                height: 34
                Text {
                    id: glyph
                    anchors.centerIn: parent
                    text: reaction.modelData
                    font.pixelSize: 22
                    opacity: reaction.partial ? 0.58 : 1
                }
                Rectangle {
                    visible: reaction.partial
                    x: glyph.x + glyph.width - 7
                    y: glyph.y + glyph.height - 7
                    width: 11
                    height: 11
                    radius: 5.5
                    color: Theme.colorScheme.surface
                    border.width: 1
                    border.color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.18)
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: "remove"
                        size: 8
                        color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.72)
                    }
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                TapHandler {
                    gesturePolicy: TapHandler.ReleaseWithinBounds
                    onTapped: bar.batch.tapReaction(reaction.modelData)
                }
            }
        }
        QuontaTooltip {
            objectName: "batchReactionAdd"
            message: bar.texts.text("batchReactionAdd")
            width: 34
            height: 34
            MaterialIcon {
                anchors.centerIn: parent
                name: "add_reaction"
                outlined: true
                size: 22
                color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.65)
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: bar.batch.pickReaction()
            }
        }
        QuontaTooltip {
            objectName: "batchReactionClear"
            visible: bar.batch.reactions.length > 0
            message: bar.texts.text("batchReactionClearAll")
            width: 34
            height: 34
            MaterialIcon {
                anchors.centerIn: parent
                name: "clear"
                size: 20
                color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.65)
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: bar.batch.clearReactions()
            }
        }
    }
}
