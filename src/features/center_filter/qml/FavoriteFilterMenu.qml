import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization

// The favourite menu: "Favorites Only" and "Non-Favorites"; the current choice is marked. A pick
// reports its value; dismissing reports nothing. The chip's remove button clears the filter.
GlassModalContainer {
    id: menu

    property string current // "true", "false" or ""
    readonly property var texts: Localization.current
    signal picked(bool favoritesOnly)

    width: parent ? parent.width : 220
    height: column.implicitHeight + 8
    borderRadius: 12

    Column {
        id: column
        x: 4
        y: 4
        width: parent.width - 8
        FilterMenuRow {
            objectName: "favoriteOnly"
            icon: "favorite"
            iconColor: Colors.danger
            text: menu.texts.text("favoriteFilterOnly")
            checked: menu.current === "true"
            onActivated: menu.picked(true)
        }
        FilterMenuRow {
            objectName: "favoriteNon"
            icon: "favorite_border"
            text: menu.texts.text("favoriteFilterNon")
            checked: menu.current === "false"
            onActivated: menu.picked(false)
        }
    }
}
