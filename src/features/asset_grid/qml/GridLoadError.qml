import QtQuick
import QtQuick.Controls
import Quonta.Widgets

// What the grid shows when its assets could not be loaded, with a Retry.
// English only, as the rest of this placeholder's texts.
EmptyStatePlaceholder {
    id: root

    signal retryRequested()

    icon: "cloud_off"
    title: "Couldn't load your Library"
    subtitle: "Something went wrong while loading your assets. Please try again."
    showBackgroundCards: true
    action: Button {
        text: "Retry"
        onClicked: root.retryRequested()
    }
}
