pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Reactions
import QtQuick.Controls

// A grid of emoji: one column per 52 px (5 to 10), square cells 4 px apart, as tall as its
// rows unless it is given less, when it scrolls. A long press on an emoji with skin-tone forms
// offers them in a sheet.
Item {
    id: root

    property alias model: grid.model
    property string skinToneLabel
    // Qt 6.4 describes Qt.application to qmllint without the font QtQuick gives it at run time.
    property string fontFamily: Qt.application.font.family // qmllint disable type
    property color primaryColor: "#38BDF8"
    property color surfaceColor: "#242832"
    property color contentColor: "#FFFFFF"

    signal selected(string character)

    readonly property int columns: Reactions.columnsFor(width)
    readonly property real gap: 4
    readonly property real cellSize: Math.max(0, (width - (columns - 1) * gap) / columns)
    readonly property int rows: Math.ceil(grid.count / columns)

    implicitHeight: rows > 0 ? rows * cellSize + (rows - 1) * gap : 0

    function tint(c, alpha) {
        return Qt.rgba(c.r, c.g, c.b, c.a * alpha)
    }

    GridView {
        id: grid
        // Each cell carries its gap on the right and below; the last column's gap falls
        // outside the grid, so there is no outer padding.
        width: root.width + root.gap
        height: root.height
        cellWidth: width / root.columns
        cellHeight: root.cellSize + root.gap
        clip: true
        interactive: contentHeight > height + root.gap
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true

        delegate: Item {
            id: cell
            required property string character
            required property string name
            required property bool hasVariants
            required property var variants
            required property bool selected
            required property bool partial

            width: root.cellSize
            height: root.cellSize

            Rectangle {
                anchors.fill: parent
                radius: 10
                antialiasing: true
                color: cell.selected ? root.primaryColor
                                     : cell.partial ? root.tint(root.primaryColor, 0.36) : "transparent"
                border.width: cell.partial ? 1 : 0
                border.color: root.tint(root.primaryColor, 0.32)
            }
            // Hover and press feedback.
            Rectangle {
                anchors.fill: parent
                radius: 10
                antialiasing: true
                color: root.tint(root.contentColor, area.pressed ? 0.12 : area.containsMouse ? 0.08 : 0)
            }

            ReactionGlyph {
                id: glyph
                anchors.centerIn: parent
                value: cell.character
                size: 28
                opacity: cell.partial ? 0.68 : 1
                fallbackColor: root.contentColor
            }
            // Chosen on some targets only: a small minus badge at the glyph's lower right.
            Rectangle {
                visible: cell.partial
                width: 13
                height: 13
                radius: 6.5
                antialiasing: true
                x: glyph.x + glyph.width + 5 - width
                y: glyph.y + glyph.height + 5 - height
                color: root.surfaceColor
                border.width: 1
                border.color: root.tint(root.contentColor, 0.16)
                PickerIcon {
                    anchors.centerIn: parent
                    name: "minus"
                    size: 9
                    color: root.tint(root.contentColor, 0.7)
                }
            }

            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                pressAndHoldInterval: 500
                onClicked: root.selected(cell.character)
                onPressAndHold: mouse => {
                    if (!cell.hasVariants) {
                        // Not taken: releasing still counts as a tap.
                        mouse.accepted = false
                        return
                    }
                    sheet.offer(cell.variants)
                }
            }

            ToolTip.visible: area.containsMouse && !sheet.opened
            ToolTip.delay: 500
            ToolTip.text: cell.name
        }
    }

    // One skin-tone form in the sheet. A component of its own, so the ids inside stay out of
    // the sheet's deferred content item.
    component VariantButton: Item {
        id: variantButton
        required property var modelData
        width: sheet.buttonSize
        height: sheet.buttonSize
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: root.tint(root.contentColor, variantArea.pressed ? 0.12 : variantArea.containsMouse ? 0.08 : 0)
        }
        ReactionGlyph {
            anchors.centerIn: parent
            value: variantButton.modelData.character
            size: 32
        }
        MouseArea {
            id: variantArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: {
                const chosen = variantButton.modelData.character
                sheet.close()
                root.selected(chosen)
            }
        }
        ToolTip.visible: variantArea.containsMouse
        ToolTip.delay: 500
        ToolTip.text: variantButton.modelData.name
    }

    Popup {
        id: sheet

        property var variants: []
        readonly property real buttonSize: 48
        readonly property real hGap: 12
        readonly property real vGap: 8
        readonly property int perRow: Math.max(1, Math.floor((width - leftPadding - rightPadding + hGap) / (buttonSize + hGap)))

        function offer(list) {
            variants = list
            visible = true
        }
        function rowsOf(list) {
            const rows = []
            for (let i = 0; i < list.length; i += perRow)
                rows.push(list.slice(i, i + perRow))
            return rows
        }

        parent: Overlay.overlay
        modal: true
        dim: true
        width: parent ? Math.min(parent.width, 640) : 0
        height: implicitHeight
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height : 0
        padding: 20
        topPadding: 22
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        Overlay.modal: Rectangle {
            color: "#8A000000"
        }

        background: Rectangle {
            color: root.surfaceColor
            radius: 28
            // Only the top corners are round: the bottom ones sit on the window edge.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: parent.radius
                color: parent.color
            }
        }

        contentItem: Column {
            spacing: 16
            Text {
                text: root.skinToneLabel
                font.family: root.fontFamily
                font.pixelSize: 16
                font.weight: 600
                color: root.contentColor
            }
            Column {
                width: parent.width
                spacing: sheet.vGap
                Repeater {
                    model: sheet.rowsOf(sheet.variants)
                    delegate: Row {
                        required property var modelData
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: sheet.hGap
                        Repeater {
                            model: parent.modelData
                            delegate: VariantButton {}
                        }
                    }
                }
            }
        }
    }
}
