import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetImport

// The status strip at the bottom of the center panel: the one long-running operation the strip
// shows, with its sign, title, percentage, bar, detail line and buttons. It takes no space
// while nothing is active.
Item {
    id: root

    property ImportProgressStrip strip: null
    // What an idle strip shows: nothing.
    property importStripState idle
    readonly property importStripState shown: strip ? strip.state : idle
    readonly property bool settled: shown.failed || shown.done || shown.waiting
    readonly property var scheme: Theme.colorScheme

    implicitHeight: shown.visible ? content.implicitHeight + 16 : 0
    visible: shown.visible
    // Its own repaint layer: the bar moves often, the window behind it does not.
    layer.enabled: shown.visible

    Rectangle {
        anchors.fill: parent
        color: root.scheme.surfaceContainerHigh
        Rectangle {
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 1
            color: root.scheme.outlineVariant
        }
    }

    RowLayout {
        id: content
        anchors { fill: parent; leftMargin: 16; rightMargin: 8; topMargin: 8; bottomMargin: 8 }
        spacing: 12

        Item {
            objectName: "importStripSign"
            implicitWidth: 20
            implicitHeight: 20
            Layout.alignment: Qt.AlignVCenter
            MaterialIcon {
                anchors.centerIn: parent
                visible: root.settled
                size: 20
                name: root.shown.failed ? "error_outline" : root.shown.done ? "check_circle_outline" : "pause_circle_outline"
                color: root.shown.failed ? root.scheme.error : root.scheme.primary
            }
            // A spinning three-quarter ring: the operation is under way, its end not known.
            Canvas {
                id: spinner
                anchors.fill: parent
                anchors.margins: 2
                visible: !root.settled
                property color tint: root.scheme.primary
                onTintChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    ctx.lineWidth = 2
                    ctx.lineCap = "round"
                    ctx.strokeStyle = tint
                    ctx.beginPath()
                    ctx.arc(width / 2, height / 2, width / 2 - 1, 0, Math.PI * 1.5)
                    ctx.stroke()
                }
                RotationAnimator on rotation {
                    from: 0
                    to: 360
                    duration: 900
                    loops: Animation.Infinite
                    running: spinner.visible
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                Label {
                    objectName: "importStripTitle"
                    Layout.fillWidth: true
                    text: root.shown.title
                    font.bold: true
                    color: root.scheme.onSurface
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "importStripPercent"
                    visible: !root.settled
                    text: Math.floor(root.shown.progress * 100) + "%"
                    color: root.scheme.onSurfaceVariant
                }
            }
            ProgressBar {
                id: bar
                objectName: "importStripBar"
                Layout.fillWidth: true
                visible: !root.settled
                from: 0
                to: 1
                value: root.shown.progress
                background: Rectangle {
                    implicitHeight: 4
                    radius: 2
                    color: root.scheme.surfaceContainerHighest
                }
                contentItem: Item {
                    implicitHeight: 4
                    Rectangle {
                        width: bar.visualPosition * parent.width
                        height: parent.height
                        radius: 2
                        color: root.scheme.primary
                    }
                }
            }
            Label {
                objectName: "importStripDetail"
                Layout.fillWidth: true
                text: root.shown.detail
                maximumLineCount: 1
                elide: Text.ElideRight
                color: root.shown.failed ? root.scheme.error : root.scheme.onSurfaceVariant
            }
        }

        QuontaButton {
            objectName: "importStripDetails"
            visible: root.shown.hasDetails
            variant: QuontaButton.Variant.Text
            label: root.shown.detailsLabel
            action: () => root.strip.showDetails()
        }
        ToolButton {
            objectName: "importStripRetry"
            visible: root.shown.hasRetry
            ToolTip.visible: hovered
            ToolTip.text: root.shown.retryTooltip
            contentItem: MaterialIcon { name: "refresh"; size: 20; color: root.scheme.onSurface }
            onClicked: root.strip.retry()
        }
        ToolButton {
            objectName: "importStripClose"
            visible: root.shown.hasClose
            enabled: root.shown.closeEnabled
            ToolTip.visible: hovered
            ToolTip.text: root.shown.closeTooltip
            contentItem: MaterialIcon { name: root.shown.closeIcon; size: 20; color: root.scheme.onSurface }
            onClicked: root.strip.close()
        }
    }
}
