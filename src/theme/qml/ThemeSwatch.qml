import QtQuick

// One preset as a 64 px disc of its backdrop gradient; the chosen one gets a blue ring, a glow
// in its own colour and a check mark.
Item {
    id: root

    property var preset
    property bool selected: false
    property bool currentIsDark: true
    readonly property real diameter: 64

    readonly property color ringColor: selected ? "#42A5F5"
                                                : (preset.isDark || currentIsDark) ? Qt.rgba(1, 1, 1, 0.2)
                                                                                   : Qt.rgba(0, 0, 0, 0.1)
    readonly property real ringWidth: selected ? 3 : 1.5
    readonly property color checkColor: preset.isDark ? "white" : "#DD000000"

    width: diameter
    height: diameter

    CircleShadow {
        visible: root.selected
        diameter: root.diameter
        color: Qt.rgba(root.preset.gradientStart.r, root.preset.gradientStart.g, root.preset.gradientStart.b, 0.5)
        blur: 16
        spread: 2
    }
    CircleShadow {
        diameter: root.diameter
        color: Qt.rgba(0, 0, 0, 0.1)
        offsetY: 3
        blur: 6
    }

    // Painted rather than built from rotated items so the edge stays smooth on every
    // scene graph backend.
    Canvas {
        id: disc
        anchors.fill: parent
        antialiasing: true

        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const r = width / 2
            const fill = ctx.createLinearGradient(0, 0, width, height)
            fill.addColorStop(0, root.preset.gradientStart)
            fill.addColorStop(1, root.preset.gradientEnd)
            ctx.beginPath()
            ctx.arc(r, r, r, 0, 2 * Math.PI)
            ctx.fillStyle = fill
            ctx.fill()

            // The ring lies inside the disc.
            ctx.beginPath()
            ctx.arc(r, r, r - root.ringWidth / 2, 0, 2 * Math.PI)
            ctx.lineWidth = root.ringWidth
            ctx.strokeStyle = root.ringColor
            ctx.stroke()

            if (root.selected) {
                // A 28 px check mark drawn on a 24-unit grid.
                const unit = 28 / 24
                const ox = r - 14
                const oy = r - 14
                ctx.beginPath()
                ctx.moveTo(ox + 4.6 * unit, oy + 12.4 * unit)
                ctx.lineTo(ox + 9.2 * unit, oy + 17 * unit)
                ctx.lineTo(ox + 19.6 * unit, oy + 6.6 * unit)
                ctx.lineWidth = 2.3 * unit
                ctx.lineCap = "butt"
                ctx.lineJoin = "miter"
                ctx.strokeStyle = root.checkColor
                ctx.stroke()
            }
        }
    }

    onPresetChanged: disc.requestPaint()
    onSelectedChanged: disc.requestPaint()
    onRingColorChanged: disc.requestPaint()
}
