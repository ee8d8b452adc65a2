pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.CenterFilter

// The shape picker: the orientations that occur in the grid's result, each with its count, and a
// custom ratio row (width : height, applied on Enter or by ticking it). Every change is reported.
GlassModalContainer {
    id: picker

    property alias scope: controller.scope
    property alias initialAny: controller.initialAny
    property alias initialAll: controller.initialAll
    readonly property var texts: Localization.current
    readonly property color ink: Theme.colorScheme.onSurface
    signal changed(var any, var all, var excluded)
    signal closeRequested()

    width: 360
    height: 400
    borderRadius: 12

    ShapePickerController {
        id: controller
        onChanged: (any, all, excluded) => picker.changed(any, all, excluded)
    }

    component RatioField: TextField {
        width: 56
        height: 30
        horizontalAlignment: TextInput.AlignHCenter
        inputMethodHints: Qt.ImhDigitsOnly
        validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
        font.family: Typography.family
        font.pixelSize: 13
        color: picker.ink
        background: Rectangle { radius: 6; color: Theme.tokens.inputIdleColor }
        onAccepted: controller.applyCustomRatio(widthField.text, heightField.text)
    }

    Column {
        anchors.fill: parent
        PickerHeader {
            width: parent.width
            title: picker.texts.text("shapePickerTitle")
            onCloseRequested: picker.closeRequested()
        }
        ListView {
            id: rows
            x: 8
            width: parent.width - 16
            height: contentHeight
            interactive: false
            model: controller.rows
            delegate: HoverBox {
                id: shapeRow
                required property string key
                required property string label
                required property string countText
                required property bool selected
                objectName: "shape_" + key
                width: ListView.view.width
                height: 40
                borderRadius: 8
                isSelected: selected
                selectedColor: Colors.withAlpha(Theme.colorScheme.primary, 0.1)
                tapAction: () => controller.toggle(shapeRow.key)
                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    visible: shapeRow.selected
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.colorScheme.primary
                }
                QuontaCheckBox {
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    checkable: false
                    checked: shapeRow.selected
                    onClicked: controller.toggle(shapeRow.key)
                }
                Text {
                    x: 44
                    anchors.verticalCenter: parent.verticalCenter
                    text: shapeRow.label
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    color: shapeRow.selected ? Theme.colorScheme.primary : picker.ink
                }
                Text {
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: shapeRow.countText
                    font.family: Typography.family
                    font.pixelSize: Typography.caption
                    color: Colors.withAlpha(picker.ink, 0.55)
                }
            }
        }
        Item {
            x: 8
            width: parent.width - 16
            height: 44
            QuontaCheckBox {
                id: customTick
                objectName: "customShape"
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                checkable: false
                checked: controller.customActive
                onClicked: controller.setCustomTicked(!controller.customActive, widthField.text, heightField.text)
            }
            Text {
                x: 44
                anchors.verticalCenter: parent.verticalCenter
                text: picker.texts.text("shapeCustom")
                font.family: Typography.family
                font.pixelSize: Typography.body
                color: picker.ink
                TapHandler { onTapped: controller.setCustomTicked(!controller.customActive, widthField.text, heightField.text) }
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                RatioField { id: widthField; objectName: "ratioWidth" }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: ":"
                    color: picker.ink
                }
                RatioField { id: heightField; objectName: "ratioHeight" }
            }
        }
        Item { width: 1; height: picker.height - 40 - rows.height - 44 - 44 }
        Item {
            width: parent.width
            height: 44
            Text {
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                text: picker.texts.text("shapePickerHint")
                font.family: Typography.family
                font.pixelSize: Typography.caption
                color: Colors.withAlpha(picker.ink, 0.55)
            }
            QuontaButton {
                visible: controller.hasSelection
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                variant: QuontaButton.Variant.Text
                label: picker.texts.text("pickerClearAll")
                action: () => controller.clearAll()
            }
        }
    }
}
