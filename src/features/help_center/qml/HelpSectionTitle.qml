import QtQuick
import Quonta.Theme

// A section's title over its subtitle.
Column {
    property string title
    property string subtitle
    spacing: 5
    Text {
        width: parent.width
        text: parent.title
        wrapMode: Text.Wrap
        font.family: Typography.family
        font.pixelSize: 17
        font.weight: 700
        color: Theme.current.primaryTextColor
    }
    Text {
        width: parent.width
        text: parent.subtitle
        wrapMode: Text.Wrap
        lineHeight: 1.35
        font.family: Typography.family
        font.pixelSize: 12
        color: Theme.current.secondaryTextColor
    }
}
