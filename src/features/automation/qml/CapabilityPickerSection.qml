pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme

// A titled list of capabilities as the picker's cards: a tap chooses one, an extension's that
// cannot be chosen offers to manage it.
Column {
    id: section

    property string title
    property var capabilities: []
    signal chosen(string id)
    signal manage()

    spacing: 8
    Item {
        width: parent.width
        height: 36
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: section.title
            font.family: Typography.family
            font.pixelSize: 13
            font.weight: 600
            color: Theme.colorScheme.onSurfaceVariant
        }
    }
    Repeater {
        model: section.capabilities
        delegate: CapabilityCard {
            required property var modelData
            width: section.width
            capability: modelData
            manageable: modelData.extension
            onChosen: section.chosen(modelData.id)
            onManage: section.manage()
        }
    }
}
