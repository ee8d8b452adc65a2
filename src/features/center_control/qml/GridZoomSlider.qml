pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.CenterControl

// The grid's zoom: a zoom-out button, a slider from 0 to 1 in steps of 0.05 and a zoom-in button.
// A drag moves only the shown value and commits on release; a button steps at once. The owner
// hears when a zoom interaction starts and, 400 ms after the last committed value, ends.
Item {
    id: root

    property real value: 0.45
    signal zoomInteraction(bool active)
    signal zoomCommitted(real zoom)

    readonly property color ink: Theme.colorScheme.onSurface
    readonly property var texts: Localization.current

    implicitWidth: 132
    implicitHeight: 28
    width: 132
    height: 28

    GridZoomSliderState {
        id: zoom
        value: root.value
        onInteraction: active => root.zoomInteraction(active)
        onCommitted: committedValue => root.zoomCommitted(committedValue)
    }

    // An 18 px square with a 13 px icon; without an action it is disabled.
    component ZoomButton: QuontaTooltip {
        id: button
        property string icon
        property bool enabledState: true
        signal activated()
        preferBelow: true
        width: 18
        height: 18
        Item {
            width: 18
            height: 18
            scale: button.enabledState && hover.hovered ? 1.12 : 1.0
            Behavior on scale { NumberAnimation { duration: QuontaMotion.durationOf(150) } }
            MaterialIcon {
                anchors.centerIn: parent
                name: button.icon
                size: 13
                color: root.ink
                opacity: button.enabledState ? 0.76 : 0.3
            }
            HoverHandler { id: hover; enabled: button.enabledState; cursorShape: Qt.PointingHandCursor }
            TapHandler {
                enabled: button.enabledState
                onTapped: button.activated()
            }
        }
    }

    ZoomButton {
        id: zoomOut
        objectName: "zoomOutButton"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        icon: "photo_size_select_small"
        message: root.texts.text("centerZoomOut")
        enabledState: zoom.canZoomOut
        onActivated: zoom.stepBy(-zoom.step)
    }

    Slider {
        id: slider
        objectName: "zoomSlider"
        anchors.left: zoomOut.right
        anchors.right: zoomIn.left
        anchors.verticalCenter: parent.verticalCenter
        height: 28
        padding: 4
        from: 0
        to: 1
        stepSize: zoom.step
        snapMode: Slider.SnapAlways
        value: zoom.shown
        onMoved: zoom.dragTo(value)
        onPressedChanged: {
            if (pressed)
                zoom.beginDrag()
            else
                zoom.endDrag(value)
        }
        background: Rectangle {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth
            height: 3
            radius: 1.5
            color: Colors.withAlpha(root.ink, 0.14)
            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: 1.5
                color: Colors.withAlpha(Theme.colorScheme.primary, 0.85)
            }
        }
        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: 10
            height: 10
            radius: 5
            color: Theme.colorScheme.primary
            border.width: 1.5
            border.color: Theme.colorScheme.surface
        }

        // While dragged, the value as a whole percent above the handle.
        Rectangle {
            objectName: "zoomPercentBubble"
            visible: zoom.dragging
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - 10) + 5 - width / 2
            y: -height - 2
            width: percent.implicitWidth + 10
            height: percent.implicitHeight + 4
            radius: 4
            color: Theme.colorScheme.onSurface
            Text {
                id: percent
                anchors.centerIn: parent
                text: zoom.percentLabel
                font.family: Typography.family
                font.pixelSize: Typography.caption
                font.weight: Font.Medium
                color: Theme.colorScheme.surface
            }
        }
    }

    ZoomButton {
        id: zoomIn
        objectName: "zoomInButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        icon: "photo_size_select_large"
        message: root.texts.text("centerZoomIn")
        enabledState: zoom.canZoomIn
        onActivated: zoom.stepBy(zoom.step)
    }
}
