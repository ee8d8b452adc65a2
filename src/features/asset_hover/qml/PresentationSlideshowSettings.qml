pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.AssetHover
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// The slideshow's settings for this opening: the image duration, shuffle and repeat. Changes
// apply at once and follow the presentation live.
GlassModalContainer {
    id: root
    objectName: "presentationSlideshowSettings"
    property PresentationController controller: null
    readonly property var texts: Localization.current

    implicitWidth: 300
    implicitHeight: column.height + 32
    borderRadius: 16
    blurSigma: 6

    Column {
        id: column
        x: 16
        y: 16
        width: 300 - 32
        spacing: 10
        Text {
            text: root.texts.text("presentationSlideshowSettings")
            color: Colors.white
            font.family: Typography.family
            font.pixelSize: 16
            font.bold: true
        }
        Text {
            text: root.texts.text("presentationImageDuration")
            color: Colors.light(0.75)
            font.family: Typography.family
            font.pixelSize: 13
        }
        Row {
            width: parent.width
            spacing: 8
            Slider {
                id: interval
                objectName: "presentationIntervalSlider"
                width: parent.width - intervalLabel.width - 8
                from: 1
                to: 30
                stepSize: 1
                snapMode: Slider.SnapAlways
                value: root.controller ? root.controller.slideshowInterval : 5
                onMoved: root.controller.setSlideshowInterval(Math.floor(value))
            }
            Text {
                id: intervalLabel
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                text: (root.controller ? root.controller.slideshowInterval : 5) + "s"
                color: Colors.white
                font.family: Typography.family
                font.pixelSize: 13
            }
        }
        ToggleRow {
            objectName: "presentationShuffleRow"
            label: root.texts.text("presentationShuffleAssets")
            checked: root.controller !== null && root.controller.isShuffleEnabled
            onToggled: root.controller.toggleShuffle()
        }
        ToggleRow {
            objectName: "presentationRepeatRow"
            label: root.texts.text("presentationRepeatSlideshow")
            checked: root.controller !== null && root.controller.isRepeatEnabled
            onToggled: root.controller.toggleRepeat()
        }
    }

    // The row and its switch call the same flip, so both always show the state.
    component ToggleRow: Item {
        id: row
        property string label
        property bool checked
        signal toggled()
        width: parent ? parent.width : 0
        height: 36
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: row.label
            color: Colors.white
            font.family: Typography.family
            font.pixelSize: 13
        }
        TapHandler {
            onTapped: row.toggled()
        }
        Switch {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            checked: row.checked
            onToggled: {
                row.toggled()
                checked = Qt.binding(() => row.checked)
            }
        }
    }
}
