import QtQuick
import Quonta.Theme

// A page's section title; hidden while the settings search holds a text that the title does
// not contain (judged by its own title alone).
Text {
    id: heading

    property string title
    property string searchQuery
    property bool upperCase: false

    readonly property bool matches: searchQuery === "" || title.toLowerCase().indexOf(searchQuery) >= 0
    visible: matches
    height: matches ? implicitHeight + 12 : 0
    topPadding: 8
    text: upperCase ? title.toUpperCase() : title
    font.family: Typography.family
    font.pixelSize: upperCase ? Typography.caption : Typography.title
    font.weight: 700
    font.letterSpacing: upperCase ? 1 : 0
    color: upperCase ? Theme.current.secondaryTextColor : Theme.current.primaryTextColor
}
