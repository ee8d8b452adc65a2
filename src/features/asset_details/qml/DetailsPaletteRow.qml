pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetDetails

// The first ten colours of the asset's palette, each with its hex code and share.
Item {
    id: row

    required property AssetDetailsPanelState details

    implicitHeight: row.details.paletteLoading ? 18 : (swatches.height + 8)
    height: implicitHeight

    Flow {
        id: swatches
        // The rows keep the last palette while the next loads: none shows meanwhile.
        visible: !row.details.paletteLoading
        x: Math.max(0, (row.width - implicitWidthGuess) / 2)
        width: Math.min(row.width - 16, implicitWidthGuess)
        spacing: 8
        readonly property real implicitWidthGuess: row.details.paletteRows.count * 26 - 8
        Repeater {
            model: row.details.paletteRows
            delegate: QuontaTooltip {
                id: swatch
                required property var entry
                required property int index
                visible: index < row.details.paletteRows.count
                objectName: "detailsSwatch"
                message: swatch.entry.tooltip
                preferBelow: true
                width: 18
                height: 18
                Rectangle {
                    id: dot
                    anchors.centerIn: parent
                    width: hover.hovered ? 15 : 12
                    height: width
                    radius: width / 2
                    color: swatch.entry.color
                    // A glow of its own colour, stronger and wider under the pointer.
                    BoxShadow {
                        objectName: "detailsSwatchGlow"
                        z: -1
                        color: Colors.withAlpha(swatch.entry.color, hover.hovered ? 0.6 : 0.3)
                        blur: hover.hovered ? 8 : 4
                        spread: hover.hovered ? 1 : 0
                        radius: dot.radius
                        Behavior on blur { NumberAnimation { duration: QuontaMotion.durationOf(150) } }
                    }
                    border.width: hover.hovered ? 1.2 : 0.7
                    border.color: Colors.light(hover.hovered ? 0.4 : 0.2)
                    Behavior on width { NumberAnimation { duration: QuontaMotion.durationOf(150) } }
                }
                HoverHandler { id: hover }
            }
        }
    }
}
