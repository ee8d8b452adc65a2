pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme
import Quonta.Widgets

// A dense outlined drop-down of the rule rows; its menu is at most 320 pixels tall, in the
// sidebar's colour.
ComboBox {
    id: box
    property bool outlined: true
    implicitHeight: 36
    font.family: Typography.family
    font.pixelSize: 13
    background: Rectangle {
        radius: 4
        color: "transparent"
        border.width: box.outlined ? 1 : 0
        border.color: box.activeFocus ? Theme.colorScheme.primary : Colors.withAlpha(Theme.colorScheme.outline, 0.6)
    }
    contentItem: Text {
        leftPadding: 10
        rightPadding: 24
        text: box.displayText
        font: box.font
        color: Theme.colorScheme.onSurface
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    indicator: MaterialIcon {
        x: box.width - width - 6
        y: (box.height - height) / 2
        name: "expand_more"
        size: 18
        color: Theme.current.secondaryTextColor
    }
    delegate: ItemDelegate {
        id: entry
        required property int index
        required property var modelData
        width: box.popup.width - 8
        height: 30
        highlighted: box.highlightedIndex === index
        contentItem: Text {
            text: box.textRole !== "" ? entry.modelData[box.textRole] : entry.modelData
            font: box.font
            color: Theme.colorScheme.onSurface
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            radius: 4
            color: entry.highlighted ? Colors.withAlpha(Theme.colorScheme.primary, 0.18) : "transparent"
        }
    }
    popup: Popup { // qmllint disable deferred-property-id
        y: box.height + 2
        width: Math.max(box.width, 160)
        height: Math.min(320, list.contentHeight + 8)
        padding: 4
        contentItem: ListView { // qmllint disable deferred-property-id
            id: list
            clip: true
            model: box.popup.visible ? box.delegateModel : null
            currentIndex: box.highlightedIndex
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        }
        background: Rectangle {
            radius: 6
            color: Colors.withAlpha(Theme.current.sidebarColor, 0.95)
            border.width: 1
            border.color: Colors.withAlpha(Theme.colorScheme.outline, 0.3)
        }
    }
}
