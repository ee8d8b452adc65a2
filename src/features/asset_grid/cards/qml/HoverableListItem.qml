import QtQuick
import Quonta.Theme
import Quonta.Widgets

// The plain hover row of lists without pictures: the theme's list padding around a hoverable
// row with the list radius, the selection colour at half strength on hover and full when
// selected, the accent on its text and icons, no scale, glow or border.
Item {
    id: root

    default property alias content: row.content
    property var tapAction: null
    property var secondaryTapAction: null
    property bool isSelected: false
    property var padding: undefined // { left, top, right, bottom }; the theme's list padding when unset
    readonly property var insets: padding !== undefined ? padding : Theme.tokens.listItemPadding
    // What the row's text and icons take: the theme's label style, icons of 18, the accent when
    // hovered or selected.
    readonly property color foreground: row.foreground !== undefined ? row.foreground : Theme.colorScheme.onSurface
    readonly property int iconSize: 18
    readonly property alias hovered: row.hovered

    implicitWidth: row.implicitWidth + insets.left + insets.right
    implicitHeight: row.implicitHeight + insets.top + insets.bottom

    QuontaHoverable {
        id: row
        x: root.insets.left
        y: root.insets.top
        tapAction: root.tapAction
        secondaryTapAction: root.secondaryTapAction
        isSelected: root.isSelected
        borderRadius: Theme.tokens.listItemRadius
        hoverScale: 1
        hoverTurns: 0
        glowOnHover: false
        hoverPadding: 0
        hoverColor: Colors.withAlpha(Theme.tokens.selectionColor, 0.5)
        selectedColor: Theme.tokens.selectionColor
        activeColor: Theme.current.accentColor
    }
}
