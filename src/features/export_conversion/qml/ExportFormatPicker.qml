pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization

// The formats as tiles, two a row; the chosen one in the primary colour.
GridLayout {
    id: picker

    property list<string> formats
    property string selected
    property bool interactive: true
    signal chosen(string format)
    readonly property var texts: Localization.current

    columns: 2
    columnSpacing: 8
    rowSpacing: 8

    Repeater {
        model: picker.formats
        delegate: Rectangle {
            id: tile
            required property string modelData
            readonly property bool isSelected: modelData === picker.selected
            readonly property string second: modelData === "original" ? "unchangedShort"
                : (modelData === "png" || modelData === "webp") ? "losslessShort" : "compressedShort"
            objectName: "export-format-" + modelData
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            radius: 8
            color: isSelected ? Colors.withAlpha(Theme.colorScheme.primary, 0.16) : "transparent"
            border.width: 1
            border.color: isSelected ? Theme.colorScheme.primary : Colors.withAlpha(Theme.colorScheme.outline, 0.6)
            Accessible.role: Accessible.RadioButton
            Accessible.name: nameText.text
            Accessible.checked: isSelected

            Row {
                anchors.fill: parent
                anchors.margins: 10
                spacing: 10
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: tile.modelData === "original" ? "content_copy" : "insert_drive_file"
                    size: 20
                    color: tile.isSelected ? Theme.colorScheme.primary : Theme.colorScheme.onSurface
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        id: nameText
                        text: picker.texts.select("exportConversionLabel", tile.modelData === "original" ? "originalShort" : tile.modelData)
                        font.family: Typography.family
                        font.pixelSize: Typography.bodyLarge
                        font.weight: 600
                        color: tile.isSelected ? Theme.colorScheme.primary : Theme.current.primaryTextColor
                    }
                    Text {
                        text: picker.texts.select("exportConversionLabel", tile.second)
                        font.family: Typography.family
                        font.pixelSize: Typography.caption
                        color: Theme.current.secondaryTextColor
                    }
                }
            }
            TapHandler {
                enabled: picker.interactive
                onTapped: picker.chosen(tile.modelData)
            }
            HoverHandler { cursorShape: picker.interactive ? Qt.PointingHandCursor : Qt.ArrowCursor }
        }
    }
}
