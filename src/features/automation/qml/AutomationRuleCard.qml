import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization

// One rule of the automations workspace: an accent header with the rule's switch, its name, what
// starts it and what it does, a warning when an action cannot run as configured, and Preview
// and Run Now.
Rectangle {
    id: card

    property string ruleId
    property string name
    property bool enabled
    property string triggerLine
    property string actionLine
    property bool warning
    property bool selected
    property int accentIndex: 0

    signal tapped()
    signal toggled()
    signal menuRequested(point position)
    signal runRequested(bool preview)
    // A double click or Enter: the rule's editor.
    signal openRequested()

    readonly property var texts: Localization.current
    readonly property var palette: ["#5B8DEF", "#8B6EE8", "#00A68A", "#E77843"]
    // The palette's colour taken a fifth of the way towards the theme's primary colour.
    readonly property color accent: {
        const a = Qt.color(palette[accentIndex % 4])
        const p = Theme.colorScheme.primary
        return Qt.rgba(a.r + (p.r - a.r) * 0.2, a.g + (p.g - a.g) * 0.2, a.b + (p.b - a.b) * 0.2, 1)
    }

    radius: 14
    color: Theme.colorScheme.surfaceContainerHighest
    border.width: selected ? 2 : 1
    border.color: selected ? Theme.colorScheme.primary : Theme.colorScheme.outlineVariant
    clip: true
    activeFocusOnTab: true

    Rectangle {
        id: header
        x: card.border.width
        y: card.border.width
        width: parent.width - 2 * card.border.width
        height: 66
        radius: card.radius - 1
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Colors.withAlpha(card.accent, 0.32) }
            GradientStop { position: 1; color: Colors.withAlpha(card.accent, 0.08) }
        }
        Rectangle {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 38
            height: 38
            radius: 12
            color: Colors.withAlpha(card.accent, 0.18)
            MaterialIcon {
                anchors.centerIn: parent
                name: "bolt"
                size: 22
                color: card.accent
            }
        }
        // An action of the rule cannot run as configured.
        MaterialIcon {
            objectName: "automationCardWarning"
            visible: card.warning
            anchors.right: toggle.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            name: "warning_amber"
            size: 20
            color: Theme.colorScheme.error
        }
        Switch {
            id: toggle
            objectName: "automationCardSwitch"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            checked: card.enabled
            // The track takes the accent while the rule is on.
            palette.dark: card.accent
            palette.midlight: Colors.withAlpha(Theme.colorScheme.onSurface, 0.28)
            // The rule's own state decides what it shows, once the engine has taken the change.
            onToggled: {
                checked = Qt.binding(() => card.enabled)
                card.toggled()
            }
        }
    }

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.margins: 16
        spacing: 6
        Text {
            objectName: "automationCardName"
            width: parent.width
            text: card.name
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Typography.family
            font.pixelSize: Typography.subtitle
            font.weight: 600
            color: Theme.colorScheme.onSurface
        }
        Text {
            objectName: "automationCardTrigger"
            width: parent.width
            text: card.triggerLine
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Typography.family
            font.pixelSize: Typography.small
            color: Theme.colorScheme.onSurfaceVariant
        }
        Text {
            objectName: "automationCardAction"
            width: parent.width
            text: card.actionLine
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Typography.family
            font.pixelSize: Typography.small
            color: Theme.colorScheme.onSurfaceVariant
        }
    }

    // Behind the buttons, so they take their own clicks.
    MouseArea {
        anchors.fill: parent
        anchors.topMargin: header.height
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: mouse => {
            card.forceActiveFocus()
            card.tapped()
            if (mouse.button === Qt.RightButton)
                card.menuRequested(card.mapToItem(null, mouse.x, mouse.y + header.height))
        }
        onDoubleClicked: mouse => {
            if (mouse.button === Qt.LeftButton)
                card.openRequested()
        }
    }
    Keys.onReturnPressed: card.openRequested()
    Keys.onEnterPressed: card.openRequested()

    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        height: 40
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            QuontaButton {
                objectName: "automationPreview"
                variant: QuontaButton.Variant.Text
                icon: "visibility"
                label: card.texts.select("automationWorkspaceLabel", "preview")
                leftPadding: 10
                rightPadding: 10
                action: () => card.runRequested(true)
            }
            QuontaButton {
                objectName: "automationRunNow"
                variant: QuontaButton.Variant.Text
                icon: "play_arrow"
                label: card.texts.select("automationWorkspaceLabel", "runNow")
                leftPadding: 10
                rightPadding: 10
                action: () => card.runRequested(false)
            }
        }
    }
}
