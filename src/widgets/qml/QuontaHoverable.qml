import QtQuick
import Quonta.Theme

// Pointer feedback for any clickable element: background and border for the hovered and
// selected states, a foreground colour for its text, optional scale, rotation, padding and glow.
// There is no pressed look on purpose.
Item {
    id: root

    default property alias content: holder.data
    property var tapAction: null
    property var secondaryTapAction: null // called with { globalX, globalY, localX, localY }
    property bool isSelected: false
    property var borderRadius: undefined
    property real hoverScale: 1.0
    property real hoverPadding: 0
    property real hoverTurns: 0
    property bool glowOnHover: false
    property var hoverColor: undefined
    property var selectedColor: undefined
    property var activeColor: undefined
    property var idleColor: undefined
    property var glowColor: undefined
    property var border: undefined          // { width, color }
    property var selectedBorder: undefined
    property var hoverBorder: undefined

    readonly property bool hovered: hover.hovered
    readonly property var scheme: Theme.colorScheme
    // Built themes set the hover radius to 0, so only an explicit radius rounds the corners.
    readonly property real resolvedRadius: borderRadius !== undefined ? borderRadius : 0
    readonly property color resolvedBackground: {
        const selection = Theme.tokens.selectionColor
        if (isSelected)
            return selectedColor !== undefined ? selectedColor : selection
        if (hovered)
            return hoverColor !== undefined ? hoverColor : Qt.rgba(selection.r, selection.g, selection.b, 0.15)
        return "transparent"
    }
    readonly property var foreground: {
        if (isSelected || hovered) {
            if (activeColor !== undefined)
                return activeColor
            return Theme.current.accentColor
        }
        return idleColor
    }
    readonly property var resolvedBorder: {
        if (isSelected)
            return selectedBorder !== undefined ? selectedBorder : border
        if (hovered)
            return hoverBorder !== undefined ? hoverBorder : border
        return border
    }
    readonly property color resolvedGlow: {
        const c = glowColor !== undefined ? glowColor : (activeColor !== undefined ? activeColor : scheme.primary)
        return Qt.rgba(c.r, c.g, c.b, 0.18)
    }
    readonly property int duration: QuontaMotion.durationOf(200)
    readonly property var curve: [0.25, 1.0, 0.5, 1.0, 1, 1]

    implicitWidth: box.width
    implicitHeight: box.height

    Item {
        id: box
        width: holder.childrenRect.width + 2 * pad
        height: holder.childrenRect.height + 2 * pad
        property real pad: root.hovered ? root.hoverPadding : 0
        Behavior on pad { NumberAnimation { duration: root.duration; easing.type: Easing.BezierSpline; easing.bezierCurve: root.curve } }

        // Scale and rotation only exist when asked for, so plain rows get no transform at all.
        transform: [
            Scale {
                id: scaler
                origin.x: box.width / 2
                origin.y: box.height / 2
                readonly property real target: root.hoverScale !== 1.0 && root.hovered ? root.hoverScale : 1.0
                xScale: target
                yScale: target
                Behavior on xScale { NumberAnimation { duration: root.duration; easing.type: Easing.BezierSpline; easing.bezierCurve: root.curve } }
                Behavior on yScale { NumberAnimation { duration: root.duration; easing.type: Easing.BezierSpline; easing.bezierCurve: root.curve } }
            },
            Rotation {
                origin.x: box.width / 2
                origin.y: box.height / 2
                angle: root.hoverTurns !== 0 && root.hovered ? root.hoverTurns * 360 : 0
                Behavior on angle { NumberAnimation { duration: root.duration; easing.type: Easing.BezierSpline; easing.bezierCurve: root.curve } }
            }
        ]

        BoxShadow {
            visible: root.glowOnHover && root.hovered
            color: root.resolvedGlow
            blur: 10
            spread: -1
            radius: root.resolvedRadius
        }

        Rectangle {
            objectName: "hoverBackground"
            anchors.fill: parent
            radius: root.resolvedRadius
            color: root.resolvedBackground
            border.width: root.resolvedBorder ? root.resolvedBorder.width : 0
            border.color: root.resolvedBorder ? root.resolvedBorder.color : "transparent"
            Behavior on color { ColorAnimation { duration: root.duration; easing.type: Easing.BezierSpline; easing.bezierCurve: root.curve } }
        }

        Item {
            id: holder
            x: box.pad
            y: box.pad
            width: childrenRect.width
            height: childrenRect.height
        }
    }

    HoverHandler {
        id: hover
        cursorShape: root.tapAction ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
    // Both taps take their press for themselves: a card or a barrier under the element must not
    // act on the same click (a handler that only watched the press would let them). Without an
    // action the element lets the click through.
    TapHandler {
        acceptedButtons: Qt.LeftButton
        gesturePolicy: TapHandler.ReleaseWithinBounds
        enabled: !!root.tapAction
        onTapped: {
            const action = root.tapAction
            if (action)
                action()
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        gesturePolicy: TapHandler.WithinBounds
        enabled: !!root.secondaryTapAction
        // On the press, not the release: right-click actions react at once.
        onPressedChanged: {
            if (!pressed || !root.secondaryTapAction)
                return
            const local = point.position
            const global = root.mapToGlobal(local.x, local.y)
            root.secondaryTapAction({ localX: local.x, localY: local.y, globalX: global.x, globalY: global.y })
        }
    }
}
