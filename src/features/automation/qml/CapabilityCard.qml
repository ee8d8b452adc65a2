pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization

// One capability a rule can use: its icon in its accent, label and publisher, whether it can be
// chosen, its description and chips; one that cannot says why and, for an extension's, offers
// to manage it. Taps reach `selected` only while it is available.
Rectangle {
    id: card

    property var capability: ({})
    property bool selected: false
    property bool manageable: false
    readonly property var texts: Localization.current
    readonly property color accent: Colors.mix(capability.accentBase || Theme.colorScheme.primary, Theme.colorScheme.primary, 0.18)
    signal chosen()
    signal manage()
    function caption(key) { return texts.select("automationEditorLabel", key) }

    objectName: "capabilityCard_" + (capability.id || "")
    implicitHeight: column.implicitHeight + 24
    height: implicitHeight
    radius: 12
    color: selected ? Colors.withAlpha(accent, 0.12)
         : hover.hovered && capability.available ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.06)
         : Colors.withAlpha(Theme.colorScheme.onSurface, 0.03)
    border.width: 1
    border.color: selected ? accent : Colors.withAlpha(Theme.colorScheme.outline, 0.3)
    Accessible.role: Accessible.Button
    Accessible.name: capability.label || ""

    Column {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 6
        Row {
            width: parent.width
            spacing: 10
            MaterialIcon {
                name: card.capability.icon || "extension"
                size: 22
                color: card.accent
            }
            Column {
                width: parent.width - 64
                Text {
                    width: parent.width
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    text: card.capability.label || ""
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    font.weight: 600
                    color: Theme.colorScheme.onSurface
                }
                Text {
                    width: parent.width
                    elide: Text.ElideRight
                    text: card.capability.publisher || ""
                    font.family: Typography.family
                    font.pixelSize: Typography.small
                    color: Theme.colorScheme.onSurfaceVariant
                }
            }
            MaterialIcon {
                objectName: "capabilityCardStatus"
                name: card.capability.available ? "check_circle" : "block"
                size: 20
                color: card.capability.available ? Theme.colorScheme.primary : Theme.colorScheme.error
            }
        }
        Text {
            visible: text !== ""
            width: parent.width
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            text: card.capability.description || ""
            font.family: Typography.family
            font.pixelSize: Typography.small
            color: Theme.colorScheme.onSurfaceVariant
        }
        Flow {
            width: parent.width
            spacing: 6
            Repeater {
                model: [card.capability.riskLabel || "",
                        card.capability.dryRun ? card.caption("dryRun") : "",
                        card.capability.approvalRequired ? card.caption("approvalChip") : "",
                        card.capability.extension ? card.caption("extensionChip") : card.caption("core")].filter(t => t !== "")
                delegate: Rectangle {
                    id: chip
                    required property string modelData
                    width: chipText.implicitWidth + 14
                    height: 22
                    radius: 11
                    color: Colors.withAlpha(card.accent, 0.14)
                    Text {
                        id: chipText
                        anchors.centerIn: parent
                        text: chip.modelData
                        font.family: Typography.family
                        font.pixelSize: 11
                        color: Theme.colorScheme.onSurface
                    }
                }
            }
        }
        Text {
            objectName: "capabilityCardReason"
            visible: !card.capability.available
            width: parent.width
            wrapMode: Text.Wrap
            text: card.capability.reason || ""
            font.family: Typography.family
            font.pixelSize: Typography.small
            color: Theme.colorScheme.error
        }
        QuontaButton {
            objectName: "capabilityCardManage"
            visible: !card.capability.available && card.manageable
            variant: QuontaButton.Variant.Text
            icon: "extension"
            label: card.caption("manageExtension")
            action: () => card.manage()
        }
    }
    HoverHandler { id: hover }
    TapHandler {
        enabled: card.capability.available === true
        onTapped: card.chosen()
    }
}
