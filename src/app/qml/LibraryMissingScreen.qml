import QtQuick
import QtQuick.Shapes
import Quonta.Localization
import Quonta.Shell
import Quonta.Theme
import Quonta.Widgets

// Where the library was expected, and the two ways out: locate the folder elsewhere, or forget
// the library. Built fresh for every visit, so a failed action never outlives the page.
Rectangle {
    id: screen

    property string libraryPath
    readonly property var texts: Localization.current
    readonly property color orangeAccent: Colors.recoveryOrange
    readonly property color redAccent: Colors.recoveryRed
    readonly property color blueAccent: Colors.recoveryBlue
    readonly property color grey: Colors.recoveryGrey

    color: Colors.recoveryBackground

    LibraryMissingController {
        id: controller
        libraryPath: screen.libraryPath
    }

    Item {
        id: card
        objectName: "libraryMissingCard"
        anchors.centerIn: parent
        width: Math.min(500, screen.width)
        height: column.implicitHeight + 64

        BoxShadow {
            color: Colors.shade(0.3)
            blur: 20
            offsetY: 10
            radius: 16
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: Colors.recoveryCard
        }

        Column {
            id: column
            x: 32
            y: 32
            width: card.width - 64

            // A folder crossed out, drawn on a 24 grid.
            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 64
                height: 64
                Shape {
                    width: 24
                    height: 24
                    // Smoothed by drawing the layer at twice the shown size, not by multisampling:
                    // a sample count the surface does not support only earns a warning.
                    layer.enabled: true
                    layer.smooth: true
                    // Qt 6.4 types Qt.size() as a QSizeF, which the texture size takes at run time.
                    layer.textureSize: Qt.size(128 * Screen.devicePixelRatio, 128 * Screen.devicePixelRatio) // qmllint disable type
                    transform: Scale { xScale: 64 / 24; yScale: 64 / 24 }
                    ShapePath {
                        strokeColor: screen.orangeAccent
                        strokeWidth: 2
                        fillColor: "transparent"
                        joinStyle: ShapePath.RoundJoin
                        capStyle: ShapePath.RoundCap
                        PathSvg { path: "M 4 5 H 9.2 L 11.2 7 H 20 Q 21 7 21 8 V 18 Q 21 19 20 19 H 4 Q 3 19 3 18 V 6 Q 3 5 4 5 Z" }
                    }
                    // The slash cuts the outline: a gap in the card's colour, then the line.
                    ShapePath {
                        strokeColor: Colors.recoveryCard
                        strokeWidth: 4.5
                        fillColor: "transparent"
                        capStyle: ShapePath.FlatCap
                        startX: 3; startY: 3
                        PathLine { x: 21; y: 21 }
                    }
                    ShapePath {
                        strokeColor: screen.orangeAccent
                        strokeWidth: 2
                        fillColor: "transparent"
                        capStyle: ShapePath.RoundCap
                        startX: 2.5; startY: 2.5
                        PathLine { x: 21.5; y: 21.5 }
                    }
                }
            }
            Item { width: 1; height: 24 }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: screen.texts.text("libraryNotFoundTitle")
                color: Colors.white
                font.family: Typography.family
                font.pixelSize: Typography.headlineLarge
                font.bold: true
            }
            Item { width: 1; height: 16 }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: screen.texts.text("libraryNotFoundLocation")
                color: screen.grey
                font.family: Typography.family
                font.pixelSize: Typography.bodyLarge
            }
            Item { width: 1; height: 8 }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, Math.ceil(pathMeasure.advanceWidth) + 25)
                height: pathText.implicitHeight + 24
                radius: 8
                color: Colors.shade(0.26)
                border.width: 1
                border.color: Colors.light(0.12)
                TextMetrics {
                    id: pathMeasure
                    font: pathText.font
                    text: pathText.text
                }
                Text {
                    id: pathText
                    objectName: "libraryMissingPath"
                    x: 12
                    y: 12
                    width: parent.width - 24
                    text: screen.libraryPath
                    color: Colors.light(0.7)
                    font.family: controller.pathFontFamily
                    font.pixelSize: Typography.body
                    maximumLineCount: 2
                    wrapMode: Text.WrapAnywhere
                    elide: Text.ElideRight
                }
            }
            Item { width: 1; height: 16 }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: screen.texts.text("libraryNotFoundHint")
                color: screen.grey
                font.family: Typography.family
                font.pixelSize: Typography.bodyLarge
            }
            Item { width: 1; height: 32 }
            Text {
                objectName: "libraryMissingError"
                visible: controller.error !== ""
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: controller.error
                color: screen.redAccent
                font.family: Typography.family
                font.pixelSize: Typography.bodyLarge
            }
            Item { visible: controller.error !== ""; width: 1; height: 16 }
            Item {
                visible: controller.isProcessing
                width: parent.width
                height: 36
                Spinner {
                    objectName: "libraryMissingSpinner"
                    anchors.centerIn: parent
                    color: Theme.colorScheme.primary
                }
            }
            Row {
                id: buttons
                visible: !controller.isProcessing
                width: parent.width
                spacing: 16
                readonly property real buttonWidth: controller.canForget ? (width - spacing) / 2 : width

                Rectangle {
                    id: forgetButton
                    objectName: "libraryMissingForget"
                    visible: controller.canForget
                    width: buttons.buttonWidth
                    height: forgetLabel.implicitHeight + 32
                    radius: 8
                    color: forgetArea.containsMouse ? Colors.withAlpha(Colors.recoveryRed, 0.08) : "transparent"
                    Text {
                        id: forgetLabel
                        anchors.centerIn: parent
                        width: parent.width - 16
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        text: screen.texts.text("libraryNotFoundForget")
                        color: screen.redAccent
                        font.family: Typography.family
                        font.pixelSize: Typography.bodyLarge
                        font.weight: Font.Medium
                    }
                    MouseArea {
                        id: forgetArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: controller.handleForget()
                    }
                }
                Rectangle {
                    objectName: "libraryMissingLocate"
                    width: buttons.buttonWidth
                    height: locateLabel.implicitHeight + 32
                    radius: 8
                    color: locateArea.containsMouse ? Qt.lighter(screen.blueAccent, 1.08) : screen.blueAccent
                    Text {
                        id: locateLabel
                        anchors.centerIn: parent
                        width: parent.width - 16
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        text: screen.texts.text("libraryNotFoundLocate")
                        color: Colors.white
                        font.family: Typography.family
                        font.pixelSize: Typography.bodyLarge
                        font.weight: Font.Medium
                    }
                    MouseArea {
                        id: locateArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: controller.handleLocate()
                    }
                }
            }
        }
    }
}
