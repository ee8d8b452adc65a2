import QtQuick

// The few line icons onboarding shows, drawn on a 24-unit grid so they stay sharp at any size.
Canvas {
    id: icon

    property string name
    property real size: 24
    property color color: "white"

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size
    antialiasing: true

    onNameChanged: requestPaint()
    onColorChanged: requestPaint()
    onSizeChanged: requestPaint()

    function polyline(ctx, points) {
        ctx.beginPath()
        ctx.moveTo(points[0], points[1])
        for (let i = 2; i < points.length; i += 2)
            ctx.lineTo(points[i], points[i + 1])
        ctx.stroke()
    }

    function star(ctx, cx, cy, r) {
        // Four points pinched towards the centre.
        const k = r * 0.28
        ctx.beginPath()
        ctx.moveTo(cx, cy - r)
        ctx.quadraticCurveTo(cx + k, cy - k, cx + r, cy)
        ctx.quadraticCurveTo(cx + k, cy + k, cx, cy + r)
        ctx.quadraticCurveTo(cx - k, cy + k, cx - r, cy)
        ctx.quadraticCurveTo(cx - k, cy - k, cx, cy - r)
        ctx.fill()
    }

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const s = width / 24
        ctx.scale(s, s)
        ctx.strokeStyle = icon.color
        ctx.fillStyle = icon.color
        ctx.lineWidth = 2
        ctx.lineCap = "round"
        ctx.lineJoin = "round"
        switch (icon.name) {
        case "add_box":
            ctx.beginPath()
            ctx.roundedRect(3, 3, 18, 18, 3, 3)
            ctx.fill()
            ctx.globalCompositeOperation = "destination-out"
            ctx.lineWidth = 2.2
            polyline(ctx, [12, 7.5, 12, 16.5])
            polyline(ctx, [7.5, 12, 16.5, 12])
            break
        case "folder_open":
            ctx.beginPath()
            ctx.moveTo(3, 19)
            ctx.lineTo(3, 6)
            ctx.lineTo(9, 6)
            ctx.lineTo(11, 8)
            ctx.lineTo(19, 8)
            ctx.lineTo(19, 10.5)
            ctx.stroke()
            ctx.beginPath()
            ctx.moveTo(3, 19)
            ctx.lineTo(6.5, 11)
            ctx.lineTo(22, 11)
            ctx.lineTo(18.5, 19)
            ctx.closePath()
            ctx.stroke()
            break
        case "moving":
            polyline(ctx, [3, 17.5, 9.5, 11, 13.5, 15, 20.5, 8])
            polyline(ctx, [15, 7.5, 20.5, 7.5, 20.5, 13])
            break
        case "arrow_back":
            polyline(ctx, [20, 12, 4.5, 12])
            polyline(ctx, [11, 5.5, 4.5, 12, 11, 18.5])
            break
        case "chevron_right":
            polyline(ctx, [9.5, 6, 15.5, 12, 9.5, 18])
            break
        case "expand_more":
            polyline(ctx, [6, 9.5, 12, 15.5, 18, 9.5])
            break
        case "check":
            ctx.lineWidth = 2.4
            polyline(ctx, [4.8, 12.4, 9.4, 17, 19.4, 7])
            break
        case "error_outline":
            ctx.beginPath()
            ctx.arc(12, 12, 9, 0, 2 * Math.PI)
            ctx.stroke()
            polyline(ctx, [12, 7.5, 12, 12.8])
            ctx.beginPath()
            ctx.arc(12, 16.4, 1.2, 0, 2 * Math.PI)
            ctx.fill()
            break
        case "auto_awesome":
            star(ctx, 10, 13.5, 7.5)
            star(ctx, 18.5, 5.5, 3.2)
            star(ctx, 18.5, 18.5, 3.2)
            break
        case "location_on":
            ctx.beginPath()
            ctx.moveTo(12, 22)
            ctx.bezierCurveTo(7, 16, 5, 12.5, 5, 9.5)
            ctx.bezierCurveTo(5, 5.4, 8.1, 2.5, 12, 2.5)
            ctx.bezierCurveTo(15.9, 2.5, 19, 5.4, 19, 9.5)
            ctx.bezierCurveTo(19, 12.5, 17, 16, 12, 22)
            ctx.fill()
            ctx.globalCompositeOperation = "destination-out"
            ctx.beginPath()
            ctx.arc(12, 9.5, 2.6, 0, 2 * Math.PI)
            ctx.fill()
            break
        case "nightlight":
            ctx.beginPath()
            ctx.arc(12, 12, 9, 0, 2 * Math.PI)
            ctx.fill()
            ctx.globalCompositeOperation = "destination-out"
            ctx.beginPath()
            ctx.arc(17, 8.5, 8, 0, 2 * Math.PI)
            ctx.fill()
            break
        case "wb_sunny":
            ctx.beginPath()
            ctx.arc(12, 12, 4.6, 0, 2 * Math.PI)
            ctx.fill()
            for (let i = 0; i < 8; ++i) {
                const a = i * Math.PI / 4
                polyline(ctx, [12 + Math.cos(a) * 7.5, 12 + Math.sin(a) * 7.5, 12 + Math.cos(a) * 10, 12 + Math.sin(a) * 10])
            }
            break
        case "drive_file_rename":
            ctx.beginPath()
            ctx.moveTo(4, 17)
            ctx.lineTo(14.5, 6.5)
            ctx.lineTo(17.5, 9.5)
            ctx.lineTo(7, 20)
            ctx.lineTo(4, 20)
            ctx.closePath()
            ctx.stroke()
            polyline(ctx, [16.5, 4.5, 19.5, 7.5])
            polyline(ctx, [12, 20, 20, 20])
            break
        case "data_object":
            polyline(ctx, [8, 4, 6.5, 4, 5.5, 5, 5.5, 10, 3.5, 12, 5.5, 14, 5.5, 19, 6.5, 20, 8, 20])
            polyline(ctx, [16, 4, 17.5, 4, 18.5, 5, 18.5, 10, 20.5, 12, 18.5, 14, 18.5, 19, 17.5, 20, 16, 20])
            break
        case "image_outlined":
            ctx.beginPath()
            ctx.roundedRect(3.5, 3.5, 17, 17, 2, 2)
            ctx.stroke()
            ctx.beginPath()
            ctx.moveTo(6, 17.5)
            ctx.lineTo(10, 12.5)
            ctx.lineTo(13, 16)
            ctx.lineTo(15, 13.5)
            ctx.lineTo(18, 17.5)
            ctx.closePath()
            ctx.fill()
            ctx.beginPath()
            ctx.arc(15.5, 8.5, 1.6, 0, 2 * Math.PI)
            ctx.fill()
            break
        }
    }
}
