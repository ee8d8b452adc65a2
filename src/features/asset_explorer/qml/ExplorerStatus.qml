import QtQuick
import Quonta.Theme
import Quonta.Widgets

// A centred message, with Retry when there is something to try again.
Item {
    id: status
    property string message
    property var retryAction: null
    property string retryLabel

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        spacing: 12
        Text {
            objectName: "explorerStatusMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: status.message
            font.family: Typography.family
            font.pixelSize: Typography.bodyLarge
            color: Theme.colorScheme.onSurfaceVariant
        }
        QuontaButton {
            objectName: "explorerRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: status.retryAction !== null
            variant: QuontaButton.Variant.Secondary
            icon: "refresh"
            label: status.retryLabel
            action: status.retryAction
            activeFocusOnTab: true
        }
    }
}
