import QtQuick
import Quonta.Theme

// One chip of the filter row: a pill with a coloured dot and its label; selected, it is tinted,
// edged in its colour and its dot glows.
Rectangle {
    id: chip

    property string label
    property color chipColor: "#FFFFFF"
    property bool selected: false
    signal tapped()

    width: chipRow.width + 16
    height: 24
    radius: height / 2
    color: selected ? Colors.withAlpha(chipColor, 0.16) : Colors.withAlpha(Theme.colorScheme.onSurface, chipHover.hovered ? 0.07 : 0.04)
    border.width: selected ? 1.2 : 0.7
    border.color: selected ? Colors.withAlpha(chipColor, 0.85) : Colors.withAlpha(Theme.colorScheme.onSurface, 0.1)
    Behavior on color { ColorAnimation { duration: QuontaMotion.durationOf(160) } }

    Row {
        id: chipRow
        anchors.centerIn: parent
        spacing: 6
        // The legend dot; it glows while the chip is selected.
        Item {
            width: 8
            height: 8
            anchors.verticalCenter: parent.verticalCenter
            Rectangle {
                anchors.centerIn: parent
                width: 12
                height: 12
                radius: 6
                visible: chip.selected
                color: Colors.withAlpha(chip.chipColor, 0.35)
            }
            Rectangle {
                anchors.fill: parent
                radius: 4
                color: Colors.withAlpha(chip.chipColor, chip.selected ? 1 : 0.7)
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.label
            font.family: Typography.family
            font.pixelSize: Typography.caption
            font.bold: true
            color: Colors.withAlpha(Theme.colorScheme.onSurface, chip.selected ? 0.95 : 0.7)
        }
    }
    HoverHandler { id: chipHover }
    TapHandler { onTapped: chip.tapped() }
}
