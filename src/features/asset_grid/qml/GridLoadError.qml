import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Widgets

// What the grid shows when its assets could not be loaded, with a Retry.
EmptyStatePlaceholder {
    id: root

    readonly property var texts: Localization.current

    signal retryRequested()

    icon: "cloud_off"
    title: root.texts.text("gridLoadErrorTitle")
    subtitle: root.texts.text("gridLoadErrorMessage")
    showBackgroundCards: true
    action: Button {
        text: root.texts.text("gridLoadErrorRetry")
        onClicked: root.retryRequested()
    }
}
