import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// One linked device: its name, whether it may browse, when it last changed, and its menu.
Rectangle {
    id: card

    required property string deviceId
    required property string displayName
    required property bool accessEnabled
    required property var updatedAt
    property bool busy: false
    readonly property var texts: Localization.current

    signal toggle(bool wanted)
    signal revoke()

    objectName: "mobileDeviceCard:" + displayName
    height: 64
    radius: 10
    color: Theme.isDark ? Colors.light(0.04) : Colors.shade(0.03)

    Rectangle {
        id: avatar
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        radius: 20
        color: Theme.isDark ? Colors.light(0.08) : Colors.shade(0.06)
        MaterialIcon { anchors.centerIn: parent; name: "smartphone"; size: 22; color: Theme.current.accentColor }
    }
    Column {
        x: avatar.x + avatar.width + 12
        width: parent.width - x - menuButton.width - 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: card.displayName
            elide: Text.ElideRight
            font.family: Typography.family
            font.pixelSize: Typography.body
            font.weight: 700
            color: Theme.current.primaryTextColor
        }
        Text {
            objectName: "mobileDeviceStatus"
            width: parent.width
            elide: Text.ElideRight
            text: card.texts.text(card.accessEnabled ? "mobilePairingAccessEnabled" : "mobilePairingAccessDisabled")
                  + (card.updatedAt ? card.texts.text("mobilePairingUpdated")
                                      + card.updatedAt.toLocaleDateString(Qt.locale(card.texts.localeName), Locale.ShortFormat) : "")
            font.family: Typography.family
            font.pixelSize: Typography.small
            color: Theme.current.secondaryTextColor
        }
    }
    ToolButton {
        id: menuButton
        objectName: "mobileDeviceMenuButton"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        enabled: !card.busy
        Accessible.name: card.texts.text("mobilePairingDeviceActions")
        ToolTip.visible: hovered
        ToolTip.text: card.texts.text("mobilePairingDeviceActions")
        contentItem: MaterialIcon { name: "more_vert"; size: 20; color: Theme.current.secondaryTextColor }
        background: Rectangle {
            implicitWidth: 32
            implicitHeight: 32
            radius: 16
            color: menuButton.hovered ? (Theme.isDark ? Colors.light(0.08) : Colors.shade(0.06)) : "transparent"
        }
        onClicked: menu.open()
        Menu {
            id: menu
            y: menuButton.height
            MenuItem {
                objectName: "toggleAccess"
                text: card.texts.text(card.accessEnabled ? "mobilePairingPause" : "mobilePairingAllow")
                onTriggered: card.toggle(!card.accessEnabled)
            }
            MenuItem {
                objectName: "revokeAccess"
                text: card.texts.text("mobilePairingRevoke")
                onTriggered: card.revoke()
            }
        }
    }
}
