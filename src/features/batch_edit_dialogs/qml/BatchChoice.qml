pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme
import Quonta.Widgets

// An outlined drop-down with its label above; `choices` are {value, label} pairs.
Column {
    id: choice

    property string label
    property var choices: []
    property var value
    property bool active: true
    signal picked(var value)

    width: parent ? parent.width : 0
    spacing: 6

    Text {
        text: choice.label
        color: Theme.current.secondaryTextColor
        font.family: Typography.family
        font.pixelSize: 11
        font.weight: Font.Medium
    }
    ComboBox {
        id: box
        objectName: "batchChoiceBox"
        width: choice.width
        implicitHeight: 38
        enabled: choice.active
        model: choice.choices
        textRole: "label"
        valueRole: "value"
        currentIndex: {
            for (let i = 0; i < choice.choices.length; ++i)
                if (choice.choices[i].value === choice.value)
                    return i
            return -1
        }
        font.family: Typography.family
        font.pixelSize: 13
        onActivated: index => choice.picked(index >= 0 ? choice.choices[index].value : undefined)
        background: Rectangle {
            radius: 8
            color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.03)
            border.width: 1
            border.color: box.activeFocus ? Theme.colorScheme.primary : Colors.withAlpha(Theme.colorScheme.onSurface, 0.18)
        }
        contentItem: Text {
            leftPadding: 10
            rightPadding: 28
            text: box.displayText
            font: box.font
            color: Theme.colorScheme.onSurface
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        indicator: MaterialIcon {
            x: box.width - width - 8
            y: (box.height - height) / 2
            name: "expand_more"
            size: 18
            color: Theme.current.secondaryTextColor
        }
        delegate: ItemDelegate {
            id: entry
            required property int index
            required property var modelData
            width: box.width
            highlighted: box.highlightedIndex === entry.index
            contentItem: Text {
                text: entry.modelData.label
                color: Theme.colorScheme.onSurface
                font: box.font
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                color: entry.highlighted ? Colors.withAlpha(Theme.colorScheme.primary, 0.12) : "transparent"
            }
        }
        popup: Popup {
            y: box.height + 2
            width: box.width
            padding: 4
            implicitHeight: Math.min(contentItem.implicitHeight + 8, 280)
            contentItem: ListView {
                clip: true
                implicitHeight: contentHeight
                model: box.popup.visible ? box.delegateModel : null
                currentIndex: box.highlightedIndex
            }
            background: Rectangle {
                radius: 8
                color: Theme.colorScheme.surface
                border.width: 1
                border.color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.16)
            }
        }
    }
}
