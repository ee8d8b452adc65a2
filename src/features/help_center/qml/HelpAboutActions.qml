import QtQuick
import Quonta.Localization
import Quonta.HelpCenter

// The about page's links: the website, and the store listing below it.
Column {
    spacing: 12
    WebsiteLinkButton {
        objectName: "helpWebsiteLink"
        width: parent.width
        label: Localization.current.text("helpOfficialWebsite")
        address: HelpCenterLinks.website
    }
    StoreLinkButton {
        objectName: "helpStoreLink"
        width: parent.width
        label: "App Store"
        address: HelpCenterLinks.storeAddress
    }
}
