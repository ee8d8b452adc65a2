import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme
import Quonta.Widgets

// A pickers' search field: a search icon before the text; every edit is reported whole.
Rectangle {
    id: box

    property string hint
    property alias field: input
    signal edited(string text)
    signal submitted(string text)

    height: 36
    radius: 8
    color: Theme.tokens.inputIdleColor

    MaterialIcon {
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 16
        color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.6)
    }
    TextField {
        id: input
        objectName: "pickerSearch"
        x: 32
        width: parent.width - 40
        anchors.verticalCenter: parent.verticalCenter
        placeholderText: box.hint
        font.family: Typography.family
        font.pixelSize: 13
        color: Theme.colorScheme.onSurface
        placeholderTextColor: Colors.withAlpha(Theme.colorScheme.onSurface, 0.45)
        background: Item {}
        onTextEdited: box.edited(text)
        onAccepted: box.submitted(text)
    }
}
