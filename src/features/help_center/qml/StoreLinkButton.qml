import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.HelpCenter

// A full-width button that opens the product's store listing in the browser.
QuontaHoverable {
    id: link

    property string label
    property string address

    hoverScale: 1.03
    hoverColor: Qt.alpha(Theme.current.accentColor, 0.1)
    borderRadius: 6
    border: ({ width: 1, color: Qt.alpha(Theme.colorScheme.outline, 0.3) })
    tapAction: () => HelpCenterLinks.open(link.address)
    Accessible.role: Accessible.Link
    Accessible.name: label

    Item {
        width: link.width
        height: labelText.height + 16
        Text {
            id: labelText
            anchors.centerIn: parent
            text: link.label
            font.family: Typography.family
            font.pixelSize: 11
            font.weight: 600
            color: Theme.current.primaryTextColor
        }
    }
}
