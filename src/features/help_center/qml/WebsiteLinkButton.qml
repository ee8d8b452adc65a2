import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.HelpCenter

// A full-width button that opens the maker's website in the browser.
QuontaHoverable {
    id: link

    property string label
    property string address

    hoverScale: 1.025
    hoverColor: Qt.alpha(Theme.current.accentColor, 0.15)
    borderRadius: 8
    border: ({ width: 1.2, color: Qt.alpha(Theme.current.accentColor, 0.3) })
    tapAction: () => HelpCenterLinks.open(link.address)
    Accessible.role: Accessible.Link
    Accessible.name: label

    Item {
        width: link.width
        height: row.height + 24
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "public"
                size: 14
                color: Theme.current.accentColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: link.label
                font.family: Typography.family
                font.pixelSize: 13
                font.weight: 600
                color: Theme.current.accentColor
            }
        }
    }
}
