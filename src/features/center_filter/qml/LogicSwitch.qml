import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization

// The any/all switch of the tag and folder pickers: a pill of two bubbles.
HoverBox {
    id: logic

    property bool allLogic: false
    readonly property var texts: Localization.current
    signal chosen(bool all)

    width: bubbles.implicitWidth + 4
    height: 26
    hoverScale: 1.05
    borderRadius: 13

    component Bubble: Rectangle {
        id: bubble
        property string label
        property string icon
        property bool selected
        signal tapped()
        height: 22
        width: content.implicitWidth + 16
        radius: 11
        color: selected ? Theme.colorScheme.primary : "transparent"
        Behavior on color { ColorAnimation { duration: QuontaMotion.durationOf(160) } }
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 4
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: bubble.icon
                size: 13
                color: bubble.selected ? Theme.colorScheme.onPrimary : Colors.withAlpha(Theme.colorScheme.onSurface, 0.6)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: bubble.label
                font.family: Typography.family
                font.pixelSize: Typography.caption
                font.weight: bubble.selected ? 700 : 400
                color: bubble.selected ? Theme.colorScheme.onPrimary : Colors.withAlpha(Theme.colorScheme.onSurface, 0.6)
            }
        }
        TapHandler { onTapped: bubble.tapped() }
    }

    Rectangle {
        anchors.fill: parent
        radius: 13
        color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.06)
    }
    Row {
        id: bubbles
        x: 2
        anchors.verticalCenter: parent.verticalCenter
        Bubble {
            objectName: "logicAny"
            label: logic.texts.text("pickerLogicAny")
            icon: "checklist"
            selected: !logic.allLogic
            onTapped: logic.chosen(false)
        }
        Bubble {
            objectName: "logicAll"
            label: logic.texts.text("pickerLogicAll")
            icon: "done_all"
            selected: logic.allLogic
            onTapped: logic.chosen(true)
        }
    }
}
