import QtQuick
import Quonta.Theme

// A small heading over a group of grid settings; hidden while the settings search holds a text
// that its title does not contain.
Text {
    id: header

    property string title
    property string searchQuery

    readonly property bool matches: searchQuery === "" || title.toLowerCase().indexOf(searchQuery) >= 0
    visible: matches
    height: matches ? implicitHeight : 0
    text: title
    font.family: Typography.family
    font.pixelSize: Typography.title
    font.weight: 700
    color: Theme.current.primaryTextColor
}
