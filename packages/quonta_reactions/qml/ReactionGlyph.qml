import QtQuick

// One reaction value drawn as an emoji; an empty or damaged value shows the outlined smiley.
Item {
    id: root

    property string value
    property real size: 28
    property color fallbackColor: "#9AA0A8"

    readonly property bool damaged: value.length === 0 || value.indexOf("\uFFFD") >= 0

    implicitWidth: damaged ? size : glyph.implicitWidth
    implicitHeight: damaged ? size : glyph.implicitHeight

    Accessible.role: Accessible.Graphic
    Accessible.name: value

    Text {
        id: glyph
        visible: !root.damaged
        anchors.centerIn: parent
        text: root.value
        font.family: "Noto Color Emoji"
        font.pixelSize: root.size
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1.1
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
    }
    PickerIcon {
        visible: root.damaged
        anchors.centerIn: parent
        name: "smiley"
        size: root.size
        color: root.fallbackColor
    }
}
