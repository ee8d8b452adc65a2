import QtQuick
import Quonta.Localization
import Quonta.Theme

// What a category without a page of its own shows.
Item {
    Text {
        objectName: "settingsComingSoon"
        anchors.centerIn: parent
        text: Localization.current.text("settingsComingSoon")
        font.family: Typography.family
        font.pixelSize: Typography.bodyLarge
        color: Theme.current.secondaryTextColor
    }
}
