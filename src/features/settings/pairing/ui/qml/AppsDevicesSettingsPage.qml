pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.SettingsPages

// Apps & devices: the library's mobile access with its paired devices, and the companion apps
// with the stores that list them. The search shows a section when its keywords hold the whole
// search text.
Flickable {
    id: page

    property SettingsContext context: null
    property string searchQuery
    readonly property var texts: Localization.current
    readonly property bool devicesShown: pst.devicesShown(page.searchQuery)
    readonly property bool appsShown: pst.appsShown(page.searchQuery)
    readonly property alias mobileStoreDialog: mobileStore
    readonly property alias clipperStoreDialog: clipperStore

    contentWidth: width
    contentHeight: column.implicitHeight + 40
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    AppsDevicesPageState { id: pst }

    function t(key: string): string { return page.texts.text(key) }

    component SectionHeading: Column {
        required property string title
        required property string subtitle
        width: column.width
        spacing: 4
        Text { width: parent.width; text: parent.title; wrapMode: Text.Wrap; font.family: Typography.family; font.pixelSize: Typography.title; font.weight: 700; color: Theme.current.primaryTextColor }
        Text { width: parent.width; text: parent.subtitle; wrapMode: Text.Wrap; font.family: Typography.family; font.pixelSize: Typography.body; color: Theme.current.secondaryTextColor }
    }

    component AppDestinationTile: Rectangle {
        id: tile
        required property string iconName
        required property string title
        required property string description
        required property string buttonLabel
        required property var buttonAction
        width: column.width
        height: Math.max(tileText.implicitHeight, tileButton.height) + 32
        radius: 12
        color: Theme.isDark ? Colors.light(0.03) : Colors.shade(0.02)
        border.width: 1
        border.color: Theme.isDark ? Colors.light(0.08) : Colors.shade(0.08)
        MaterialIcon { id: tileIcon; x: 16; anchors.verticalCenter: parent.verticalCenter; name: tile.iconName; size: 28; color: Theme.current.accentColor }
        Column {
            id: tileText
            x: tileIcon.x + 28 + 14
            width: parent.width - x - tileButton.width - 32
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text { width: parent.width; text: tile.title; wrapMode: Text.Wrap; font.family: Typography.family; font.pixelSize: Typography.bodyLarge; font.weight: 600; color: Theme.current.primaryTextColor }
            Text { width: parent.width; text: tile.description; wrapMode: Text.Wrap; font.family: Typography.family; font.pixelSize: Typography.body; color: Theme.current.secondaryTextColor }
        }
        QuontaButton {
            id: tileButton
            objectName: "appTileButton:" + tile.title
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            variant: QuontaButton.Variant.Secondary
            label: tile.buttonLabel
            action: tile.buttonAction
        }
    }

    Column {
        id: column
        x: 24
        y: 8
        width: page.width - 48

        SectionHeading {
            objectName: "appsDevicesYourDevices"
            visible: page.devicesShown
            title: page.t("appsDevicesYourDevices")
            subtitle: page.t("appsDevicesYourDevicesSubtitle")
        }
        Item { visible: page.devicesShown; width: 1; height: 20 }
        // The card (and its timer) lives while its section shows.
        Repeater {
            model: page.devicesShown ? 1 : 0
            MobileAccessSettingsCard { objectName: "mobileAccessCard"; width: column.width; context: page.context }
        }
        Item { visible: page.devicesShown && page.appsShown; width: 1; height: 32 }
        SectionHeading {
            objectName: "appsDevicesQuontaApps"
            visible: page.appsShown
            title: page.t("appsDevicesQuontaApps")
            subtitle: page.t("appsDevicesQuontaAppsSubtitle")
        }
        Item { visible: page.appsShown; width: 1; height: 16 }
        Column {
            visible: page.appsShown
            width: column.width
            spacing: 12
            AppDestinationTile {
                iconName: "smartphone"
                title: page.t("appsDevicesMobileTitle")
                description: page.t("appsDevicesMobileDescription")
                buttonLabel: page.t("appsDevicesMobileButton")
                buttonAction: () => mobileStore.open()
            }
            AppDestinationTile {
                iconName: "extension"
                title: page.t("appsDevicesClipperTitle")
                description: page.t("appsDevicesClipperDescription")
                buttonLabel: page.t("appsDevicesClipperButton")
                buttonAction: () => clipperStore.open()
            }
        }
    }

    // The dialog closes first; what the browser does with the address is not examined.
    function openStore(dialog: Popup, url: string) {
        dialog.close()
        pst.openStore(url)
    }

    // A closed dialog leaves the keyboard with the window's root: the page takes it back, so
    // Escape closes the settings window again.
    MobileStoreDialog {
        id: mobileStore
        onClosed: page.forceActiveFocus()
        onAppStore: page.openStore(mobileStore, pst.appStoreUrl)
        onGooglePlay: page.openStore(mobileStore, pst.googlePlayUrl)
    }
    BrowserExtensionStoreDialog {
        id: clipperStore
        onClosed: page.forceActiveFocus()
        onStoreChosen: (which) => page.openStore(clipperStore, which === "chrome" ? pst.chromeWebStoreUrl
                                                              : which === "edge" ? pst.edgeAddonsUrl : pst.firefoxAddonsUrl)
    }
}
