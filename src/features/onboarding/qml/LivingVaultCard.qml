import QtQuick
import Quonta.Widgets
import Quonta.Theme

// One sample picture of the living vault: it rises from below into place, spreads sideways and
// turns as its progress goes from 0 to 1.
Item {
    id: card

    property string picture
    property real cardWidth
    property real cardHeight
    property real progress: 0
    property real turn: 0          // radians at full progress
    property real offsetX: 0
    property real offsetY: 0
    property bool focal: false
    property real depth: 1
    property var scheme
    property real stackWidth
    property real stackHeight

    readonly property bool dark: scheme.isDark
    readonly property real k: focal ? 0.88 : 0.91
    readonly property color shadowColor: scheme.shadow

    width: cardWidth
    height: cardHeight
    x: (stackWidth - width) / 2 + offsetX * progress
    y: (stackHeight - height) / 2 + offsetY + (1 - progress) * (depth * 24 + 72)
    opacity: progress
    scale: k + (1 - k) * progress
    rotation: turn * progress * 180 / Math.PI

    BoxShadow {
        color: Qt.rgba(card.shadowColor.r, card.shadowColor.g, card.shadowColor.b,
                       (card.dark ? 0.38 : 0.2) * card.depth * card.progress)
        offsetY: (card.focal ? 18 : 12) * card.depth
        blur: (card.focal ? 28 : 18) * card.depth
        spread: card.focal ? -4 : -6
        radius: 24
    }
    BoxShadow {
        color: Qt.rgba(card.scheme.primary.r, card.scheme.primary.g, card.scheme.primary.b,
                       (card.dark ? 0.16 : 0.10) * card.depth * card.progress)
        offsetY: (card.focal ? 30 : 22) * card.depth
        blur: (card.focal ? 64 : 38) * card.depth
        spread: card.focal ? -10 : -14
        radius: 24
    }
    Rectangle {
        anchors.fill: parent
        radius: 24
        color: card.dark ? Colors.darkTile : Colors.lightTile
        antialiasing: true
    }
    // The picture, scaled to cover the card and cut to its rounded corners. Painted once per
    // size, so it looks the same on every scene graph.
    Canvas {
        id: picture
        anchors.fill: parent
        anchors.margins: 1
        antialiasing: true
        Accessible.ignored: true
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            if (!isImageLoaded(card.picture))
                return
            const r = 23
            ctx.beginPath()
            ctx.roundedRect(0, 0, width, height, r, r)
            ctx.clip()
            // The source pictures are 640 by 800.
            const sw = 640, sh = 800
            const scale = Math.max(width / sw, height / sh)
            const w = sw * scale, h = sh * scale
            ctx.drawImage(card.picture, (width - w) / 2, (height - h) / 2, w, h)
        }
        onImageLoaded: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        Component.onCompleted: loadImage(card.picture)
    }
    Rectangle {
        anchors.fill: parent
        radius: 24
        color: "transparent"
        antialiasing: true
        border.width: card.focal ? 1.2 : 0.8
        border.color: card.dark ? Colors.light(card.focal ? 0.22 : 0.13)
                                : Colors.light(card.focal ? 0.92 : 0.72)
    }
}
