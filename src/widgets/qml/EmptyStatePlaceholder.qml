pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects as Effects
import Quonta.Theme
import Quonta.Widgets

// Fills an empty view: a 400 by 220 illustration (a frosted tile with the view's icon, or a
// frosted trash can, optionally behind three faded dashed cards and among four small type icons),
// then the title, the subtitle and an optional action. Nothing in it moves.
Item {
    id: root

    property string icon                // a Material icon name; unused with the trash can
    property string iconFamily          // set: `icon` is a glyph of this font family instead
    property string title
    property string subtitle            // may hold line breaks
    property bool showBackgroundCards: false
    property bool showTrashIcon: false
    property bool showFloatingIcons: false
    property Item action: null

    // Every colour of the illustration and texts is the scheme's on-surface colour at an alpha.
    readonly property color ink: Theme.colorScheme.onSurface
    function inkAt(alpha: real): color { return Colors.withAlpha(ink, alpha) }

    implicitWidth: Math.max(400, titleText.implicitWidth, subtitleText.implicitWidth + 80)
    implicitHeight: column.implicitHeight

    onActionChanged: if (action) action.parent = actionSlot

    // One card of the fan: a dashed rounded outline (dashes and gaps of 6 px, 2 px wide, radius
    // 16) fading from full strength at the top to nothing at 80 % of its height. Drawn once per
    // size and colour.
    component DashedFadingCard: Canvas {
        id: card
        property color color
        readonly property real stroke: 2
        // The stroke straddles the outline; the canvas leaves room for its outer half.
        readonly property real pad: stroke / 2
        property real cardWidth: 110
        property real cardHeight: 150
        width: cardWidth + 2 * pad
        height: cardHeight + 2 * pad
        renderStrategy: Canvas.Immediate
        onColorChanged: requestPaint()
        onCardWidthChanged: requestPaint()
        onCardHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const w = cardWidth, h = cardHeight, r = Math.min(16, w / 2, h / 2), p = pad
            const fade = ctx.createLinearGradient(0, p, 0, p + h)
            fade.addColorStop(0, Qt.rgba(color.r, color.g, color.b, color.a))
            fade.addColorStop(0.8, Qt.rgba(color.r, color.g, color.b, 0))
            fade.addColorStop(1, Qt.rgba(color.r, color.g, color.b, 0))
            ctx.strokeStyle = fade
            ctx.lineWidth = stroke
            ctx.setLineDash([6 / stroke, 6 / stroke])
            ctx.lineDashOffset = 0
            // One contour, walked clockwise from the bottom of the left side.
            ctx.beginPath()
            ctx.moveTo(p, p + h - r)
            ctx.lineTo(p, p + r)
            ctx.arcTo(p, p, p + r, p, r)
            ctx.lineTo(p + w - r, p)
            ctx.arcTo(p + w, p, p + w, p + r, r)
            ctx.lineTo(p + w, p + h - r)
            ctx.arcTo(p + w, p + h, p + w - r, p + h, r)
            ctx.lineTo(p + r, p + h)
            ctx.arcTo(p, p + h, p, p + h - r, r)
            ctx.closePath()
            ctx.stroke()
        }
    }

    component FloatingSideIcon: Rectangle {
        property alias name: glyph.name
        width: glyph.width + 24
        height: glyph.height + 24
        radius: 16
        color: root.inkAt(0.01)
        border.width: 1
        border.color: root.inkAt(0.05)
        antialiasing: true
        MaterialIcon {
            id: glyph
            anchors.centerIn: parent
            size: 18
            width: 18
            height: 18
            color: root.inkAt(0.2)
        }
    }

    Column {
        id: column
        anchors.centerIn: parent
        width: root.width

        Item {
            id: illustration
            objectName: "emptyStateIllustration"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 400
            height: 220

            Item {
                id: backgroundCards
                objectName: "emptyStateCards"
                anchors.fill: parent
                visible: root.showBackgroundCards
                readonly property color cardColor: Theme.isDark ? Colors.white : Colors.black
                DashedFadingCard {
                    x: (parent.width - width) / 2 - 120; y: (parent.height - height) / 2 + 10
                    opacity: 0.1; color: backgroundCards.cardColor
                }
                DashedFadingCard {
                    x: (parent.width - width) / 2 + 120; y: (parent.height - height) / 2 + 10
                    opacity: 0.1; color: backgroundCards.cardColor
                }
                DashedFadingCard {
                    cardWidth: 140; cardHeight: 180
                    x: (parent.width - width) / 2; y: (parent.height - height) / 2 - 10
                    opacity: 0.2; color: backgroundCards.cardColor
                }
            }

            Item {
                objectName: "emptyStateFloatingIcons"
                anchors.fill: parent
                visible: root.showFloatingIcons
                FloatingSideIcon { name: "text_fields"; x: 90; y: 20 }
                FloatingSideIcon { name: "videocam"; x: parent.width - 80 - width; y: 10 }
                FloatingSideIcon { name: "description"; x: 60; y: parent.height - 40 - height }
                FloatingSideIcon { name: "image"; x: parent.width - 70 - width; y: parent.height - 30 - height }
            }

            // The frosted tile with the view's icon.
            Item {
                id: mainTile
                objectName: "emptyStateMainIcon"
                visible: !root.showTrashIcon
                anchors.centerIn: parent
                width: 96
                height: 96

                Item {
                    anchors.centerIn: parent
                    width: 80
                    height: 80
                    CircleShadow { diameter: 80; color: root.inkAt(0.05); blur: 40; spread: 10 }
                }
                BackdropBlur {
                    anchors.fill: parent
                    source: GlassBackdrop.sourceFor(mainTile)
                    sigma: 10
                    radius: 24
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 24
                    color: root.inkAt(0.04)
                    antialiasing: true
                }
                DiagonalGradientBox {
                    anchors.fill: parent
                    radius: 24
                    start: root.inkAt(0.08)
                    end: root.inkAt(0.02)
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 24
                    color: "transparent"
                    border.width: 1
                    border.color: root.inkAt(0.1)
                    antialiasing: true
                }
                MaterialIcon {
                    visible: root.iconFamily === ""
                    anchors.centerIn: parent
                    name: root.icon
                    size: 40
                    color: root.inkAt(0.6)
                }
                Text {
                    visible: root.iconFamily !== ""
                    anchors.centerIn: parent
                    text: root.icon
                    font.family: root.iconFamily
                    font.pixelSize: 40
                    color: root.inkAt(0.6)
                    renderType: Text.QtRendering
                }
            }

            // The frosted trash can: corners of 8 at the top and 32 at the bottom.
            Item {
                id: trash
                objectName: "emptyStateTrash"
                visible: root.showTrashIcon
                anchors.centerIn: parent
                width: 110
                height: 130
                readonly property string outline: {
                    const w = width, h = height, t = 8, b = 32
                    return "M " + t + " 0 H " + (w - t) + " A " + t + " " + t + " 0 0 1 " + w + " " + t
                        + " V " + (h - b) + " A " + b + " " + b + " 0 0 1 " + (w - b) + " " + h
                        + " H " + b + " A " + b + " " + b + " 0 0 1 0 " + (h - b)
                        + " V " + t + " A " + t + " " + t + " 0 0 1 " + t + " 0 Z"
                }

                Item {
                    anchors.centerIn: parent
                    width: 90
                    height: 110
                    BoxShadow { color: root.inkAt(0.04); blur: 50; spread: 10 }
                }
                // The blur behind the can, cut to its outline where shaders run.
                Item {
                    anchors.fill: parent
                    layer.enabled: canBlur.active
                    layer.effect: Effects.OpacityMask { maskSource: canMask }
                    BackdropBlur {
                        id: canBlur
                        anchors.fill: parent
                        source: GlassBackdrop.sourceFor(trash)
                        sigma: 12
                    }
                }
                Shape {
                    id: canMask
                    anchors.fill: parent
                    visible: false
                    layer.enabled: canBlur.active
                    ShapePath { strokeWidth: -1; fillColor: Colors.white; PathSvg { path: trash.outline } }
                }
                Shape {
                    anchors.fill: parent
                    antialiasing: true
                    ShapePath { strokeWidth: -1; fillColor: root.inkAt(0.03); PathSvg { path: trash.outline } }
                    ShapePath {
                        strokeWidth: 1
                        strokeColor: root.inkAt(0.1)
                        fillGradient: LinearGradient {
                            x1: 0; y1: 0; x2: 0; y2: trash.height
                            GradientStop { position: 0; color: root.inkAt(0.08) }
                            GradientStop { position: 1; color: root.inkAt(0.02) }
                        }
                        PathSvg { path: trash.outline }
                    }
                }
                // The lid and the grooves, cut by the can's box.
                Item {
                    anchors.fill: parent
                    clip: true
                    Rectangle {
                        objectName: "emptyStateTrashLid"
                        x: (parent.width - width) / 2
                        y: -2
                        width: 116
                        height: 24
                        radius: 12
                        border.width: 1.5
                        border.color: root.inkAt(0.15)
                        antialiasing: true
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: root.inkAt(0.1) }
                            GradientStop { position: 1; color: root.inkAt(0.05) }
                        }
                    }
                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 40
                        spacing: 15
                        Repeater {
                            model: 3
                            delegate: Rectangle {
                                width: 4
                                height: 50
                                radius: 2
                                color: root.inkAt(0.06)
                            }
                        }
                    }
                }
            }
        }

        Item { width: 1; height: 24 }
        Text {
            id: titleText
            objectName: "emptyStateTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, column.width)
            text: root.title
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Typography.family
            font.pixelSize: Typography.headline
            font.weight: 600
            color: root.inkAt(0.9)
        }
        Item { width: 1; height: 12 }
        Text {
            id: subtitleText
            objectName: "emptyStateSubtitle"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, column.width - 80)
            text: root.subtitle
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            lineHeight: 1.5
            font.family: Typography.family
            font.pixelSize: Typography.bodyLarge
            color: root.inkAt(0.5)
        }
        Item {
            objectName: "emptyStateActionGap"
            visible: root.action !== null
            width: 1
            height: 32
        }
        Item {
            id: actionSlot
            objectName: "emptyStateAction"
            visible: root.action !== null
            anchors.horizontalCenter: parent.horizontalCenter
            width: root.action ? root.action.width : 0
            height: root.action ? root.action.height : 0
        }
    }
}
