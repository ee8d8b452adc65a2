pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.CenterFilter

// The type picker: the file extensions of the grid's result with their counts, most frequent
// first; a left click includes one, a right click excludes it. Every change is reported.
GlassModalContainer {
    id: picker

    property alias scope: controller.scope
    property alias initial: controller.initial
    readonly property var texts: Localization.current
    readonly property color ink: Theme.colorScheme.onSurface
    signal changed(var included, var excluded)
    signal closeRequested()

    width: 400
    height: 360
    borderRadius: 12

    TypePickerController {
        id: controller
        onChanged: (included, excluded) => picker.changed(included, excluded)
    }

    Column {
        anchors.fill: parent
        PickerHeader {
            width: parent.width
            title: picker.texts.text("typePickerTitle")
            onCloseRequested: picker.closeRequested()
        }
        Rectangle {
            x: 12
            width: parent.width - 24
            height: 36
            radius: 8
            color: Theme.tokens.inputIdleColor
            MaterialIcon {
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 16
                color: Colors.withAlpha(picker.ink, 0.6)
            }
            TextField {
                objectName: "typeSearch"
                x: 32
                width: parent.width - 40
                anchors.verticalCenter: parent.verticalCenter
                placeholderText: picker.texts.text("typePickerSearchHint")
                font.family: Typography.family
                font.pixelSize: 13
                color: picker.ink
                placeholderTextColor: Colors.withAlpha(picker.ink, 0.45)
                background: Item {}
                onTextChanged: controller.searchQuery = text
            }
        }
        Item { width: 1; height: 8 }
        Item {
            width: parent.width
            height: picker.height - 40 - 44 - 44
            Text {
                anchors.centerIn: parent
                visible: cells.count === 0
                text: picker.texts.text("typePickerNoTypes")
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Colors.withAlpha(picker.ink, 0.6)
            }
            GridView {
                id: cells
                x: 12
                width: parent.width - 24
                height: parent.height
                clip: true
                cellWidth: width / 3
                cellHeight: cellWidth / 2.35
                model: controller.cells
                delegate: Item {
                    id: cell
                    required property string extension
                    required property var assetCount
                    required property bool included
                    required property bool excluded
                    width: cells.cellWidth
                    height: cells.cellHeight
                    HoverBox {
                        objectName: "type_" + cell.extension
                        anchors.fill: parent
                        anchors.margins: 3
                        borderRadius: 8
                        hoverScale: 1.03
                        tapAction: () => controller.toggle(cell.extension, false)
                        secondaryTapAction: () => controller.toggle(cell.extension, true)
                        Rectangle {
                            anchors.fill: parent
                            radius: 8
                            color: cell.included ? Colors.withAlpha(Theme.colorScheme.primary, 0.22)
                                 : cell.excluded ? Colors.withAlpha(Theme.colorScheme.error, 0.12)
                                 : Colors.withAlpha(picker.ink, 0.05)
                            border.width: cell.included || cell.excluded ? 1 : 0
                            border.color: cell.excluded ? Theme.colorScheme.error : Theme.colorScheme.primary
                        }
                        Text {
                            x: 8
                            width: parent.width - pill.width - 20
                            anchors.verticalCenter: parent.verticalCenter
                            text: cell.extension.toUpperCase()
                            elide: Text.ElideRight
                            font.family: Typography.family
                            font.pixelSize: Typography.small
                            font.weight: 600
                            font.strikeout: cell.excluded
                            color: cell.excluded ? Theme.colorScheme.error
                                 : cell.included ? Theme.colorScheme.onSurface : picker.ink
                        }
                        Rectangle {
                            id: pill
                            anchors.right: parent.right
                            anchors.rightMargin: 6
                            anchors.verticalCenter: parent.verticalCenter
                            width: countText.implicitWidth + 10
                            height: 18
                            radius: 9
                            color: Colors.withAlpha(picker.ink, 0.08)
                            Text {
                                id: countText
                                objectName: "typeCount_" + cell.extension
                                anchors.centerIn: parent
                                text: String(cell.assetCount)
                                font.family: Typography.family
                                font.pixelSize: 10
                                color: Colors.withAlpha(picker.ink, 0.7)
                            }
                        }
                    }
                }
            }
        }
        Item {
            width: parent.width
            height: 44
            Text {
                x: 14
                width: parent.width - 28 - clear.width
                anchors.verticalCenter: parent.verticalCenter
                text: picker.texts.text("typePickerLegend")
                elide: Text.ElideRight
                font.family: Typography.family
                font.pixelSize: Typography.caption
                color: Colors.withAlpha(picker.ink, 0.55)
            }
            QuontaButton {
                id: clear
                objectName: "typeClear"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                variant: QuontaButton.Variant.Text
                label: picker.texts.text("pickerClear")
                action: () => controller.clear()
            }
        }
    }
}
