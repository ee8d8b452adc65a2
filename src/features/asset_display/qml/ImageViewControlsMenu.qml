pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.AssetDisplay
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// The view and transform menu of a media tool's bar over a picture: fit or actual size, then
// turning and flipping the shown image. Once the menu has closed after an entry, `acted` lets
// the running tool take its keys back (closing hands the focus back first).
Row {
    id: controls
    property ImageDisplaySettings settings: null
    readonly property var texts: Localization.current
    property bool actedBeforeClose: false
    signal acted()

    spacing: 6

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 1
        height: 20
        color: Colors.light(0.2)
    }

    Rectangle {
        id: button
        objectName: "imageViewControls"
        anchors.verticalCenter: parent.verticalCenter
        width: 30
        height: 30
        radius: 8
        color: menu.visible ? Colors.light(0.16) : area.containsMouse ? Colors.light(0.1) : "transparent"
        MaterialIcon {
            anchors.centerIn: parent
            name: "tune"
            size: 18
            color: menu.visible ? Theme.colorScheme.primary : Colors.white
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            enabled: controls.settings !== null
            onClicked: menu.visible ? menu.close() : menu.open()
        }
        QuontaTooltip {
            anchors.fill: parent
            message: controls.texts.text("imageViewControls")
        }

        Menu {
            id: menu
            objectName: "imageViewControlsMenu"
            x: (button.width - width) / 2
            y: -height - 10
            padding: 6
            onClosed: if (controls.actedBeforeClose) {
                controls.actedBeforeClose = false
                controls.acted()
            }
            background: Rectangle {
                implicitWidth: 220
                radius: 12
                color: Colors.shade(0.9)
                border.color: Colors.light(0.12)
            }

            Header { text: controls.texts.text("imageViewHeader") }
            Entry {
                objectName: "imageControlFitScreen"
                glyph: "fit_screen"
                text: controls.texts.text("imageViewFitScreen")
                lit: controls.settings !== null && controls.settings.fitScreen
                onTriggered: if (controls.settings && !controls.settings.fitScreen) controls.settings.toggleFitScreen()
            }
            Entry {
                objectName: "imageControlActualSize"
                glyph: "photo_size_select_actual"
                text: controls.texts.text("imageViewActualSize")
                lit: controls.settings !== null && !controls.settings.fitScreen
                onTriggered: if (controls.settings && controls.settings.fitScreen) controls.settings.toggleFitScreen()
            }
            MenuSeparator {
                contentItem: Rectangle {
                    implicitHeight: 1
                    color: Colors.light(0.12)
                }
            }
            Header { text: controls.texts.text("imageTransformHeader") }
            Entry {
                objectName: "imageControlRotateLeft"
                glyph: "rotate_left"
                text: controls.texts.text("imageTransformRotateLeft")
                onTriggered: controls.settings?.rotateLeft()
            }
            Entry {
                objectName: "imageControlRotateRight"
                glyph: "rotate_right"
                text: controls.texts.text("imageTransformRotateRight")
                onTriggered: controls.settings?.rotateRight()
            }
            Entry {
                objectName: "imageControlFlipHorizontal"
                glyph: "flip"
                text: controls.texts.text("imageTransformFlipHorizontal")
                lit: controls.settings !== null && controls.settings.flipX
                onTriggered: controls.settings?.toggleFlipX()
            }
            Entry {
                objectName: "imageControlFlipVertical"
                glyph: "flip"
                glyphRotation: 90
                text: controls.texts.text("imageTransformFlipVertical")
                lit: controls.settings !== null && controls.settings.flipY
                onTriggered: controls.settings?.toggleFlipY()
            }
            Entry {
                objectName: "imageControlResetTransform"
                glyph: "restart_alt"
                text: controls.texts.text("imageTransformReset")
                onTriggered: controls.settings?.resetTransform()
            }
        }
    }

    // A section's name: not an entry, the keys pass over it.
    component Header: Text {
        width: 208
        height: 28
        leftPadding: 12
        verticalAlignment: Text.AlignVCenter
        color: Colors.light(0.5)
        font.family: Typography.family
        font.pixelSize: Typography.caption
        font.weight: 700
        font.letterSpacing: 0.6
    }

    component Entry: MenuItem {
        id: entry
        property string glyph
        property real glyphRotation: 0
        // Shown as the current choice: the icon in the accent colour, the label brighter.
        property bool lit: false
        implicitWidth: 208
        height: 48
        onTriggered: controls.actedBeforeClose = true
        contentItem: Row {
            leftPadding: 4
            spacing: 12
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: entry.glyph
                rotation: entry.glyphRotation
                size: 20
                color: entry.lit ? Theme.colorScheme.primary : Colors.light(0.7)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: entry.text
                color: entry.lit ? Colors.white : Colors.light(0.75)
                font.family: Typography.family
                font.pixelSize: Typography.body
                font.weight: entry.lit ? 600 : 400
            }
        }
        background: Rectangle {
            radius: 8
            color: entry.highlighted || entry.hovered ? Colors.light(0.08) : "transparent"
        }
    }
}
