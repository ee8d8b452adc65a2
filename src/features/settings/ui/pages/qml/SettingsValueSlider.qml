import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.SettingsPages

// A value text and a slider over one field of a page's state. Every move is written (`live`
// false: only when the drag ends).
Row {
    id: root

    property SettingsPageState pageState: null
    property string field
    property real from: 0
    property real to: 1
    property real stepSize: 0
    property real sliderWidth: 150
    property bool integer: false
    // The text before the slider: the value times `factor`, its whole part (or rounded), then `suffix`.
    property real factor: 1
    property bool rounded: false
    property string suffix
    function formatted(v: real): string { return (rounded ? Math.round(v * factor) : Math.trunc(v * factor + 1e-9)) + suffix }
    readonly property real stored: {
        if (!pageState)
            return from
        pageState.revision
        const v = Number(pageState.value(field))
        return isNaN(v) ? from : v
    }
    readonly property alias slider: slider

    objectName: "settingsSlider:" + field
    spacing: 10

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.formatted(slider.pressed ? slider.value : root.stored)
        font.family: Typography.family
        font.pixelSize: Typography.caption
        font.weight: 600
        color: Theme.current.primaryTextColor
    }
    Slider {
        id: slider
        anchors.verticalCenter: parent.verticalCenter
        width: root.sliderWidth
        from: root.from
        to: root.to
        stepSize: root.stepSize
        snapMode: root.stepSize > 0 ? Slider.SnapAlways : Slider.NoSnap
        value: root.stored
        onMoved: if (root.pageState) root.pageState.set(root.field, root.integer ? Math.trunc(value) : value)
        onPressedChanged: if (!pressed) value = Qt.binding(() => root.stored)
    }
}
