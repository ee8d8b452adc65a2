pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.Settings

// The settings window's left column: its heading, the search field and the categories under
// their section headings. A search shows only the matching categories, without headings; it
// never changes the category shown.
Item {
    id: sidebar

    property SettingsWindowState windowState: null
    readonly property var texts: Localization.current
    readonly property alias searchField: field

    signal categorySelected(string id)

    Text {
        id: heading
        x: 16
        y: 18
        text: sidebar.texts.text("settingsPreferences")
        font.family: Typography.family
        font.pixelSize: Typography.bodyLarge
        font.weight: 700
        color: Theme.current.primaryTextColor
    }

    TextField {
        id: field
        objectName: "settingsSearchField"
        x: 12
        y: heading.y + heading.height + 12
        width: parent.width - 24
        leftPadding: 34
        rightPadding: 10
        topPadding: 8
        bottomPadding: 8
        placeholderText: sidebar.texts.text("settingsSearchHint")
        placeholderTextColor: Theme.current.secondaryTextColor
        color: Theme.current.primaryTextColor
        font.family: Typography.family
        font.pixelSize: Typography.body
        onTextChanged: if (sidebar.windowState) sidebar.windowState.setSearchText(text)
        background: Rectangle {
            radius: 8
            color: Theme.isDark ? Colors.light(0.05) : Colors.shade(0.04)
            border.width: 1
            border.color: field.activeFocus ? Theme.current.accentColor : (Theme.isDark ? Colors.light(0.12) : Colors.shade(0.12))
        }
        MaterialIcon {
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: 18
            color: Theme.current.secondaryTextColor
        }
    }

    ListView {
        id: list
        objectName: "settingsSidebarList"
        y: field.y + field.height + 10
        width: parent.width
        height: parent.height - y
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: sidebar.windowState ? sidebar.windowState.allEntries : []
        ScrollBar.vertical: ScrollBar {}
        delegate: Item {
            id: entry
            required property var modelData
            readonly property bool isSection: modelData.isSection
            readonly property bool current: !isSection && sidebar.windowState && sidebar.windowState.selectedCategory === modelData.id
            readonly property bool shown: sidebar.windowState !== null
                                          && sidebar.windowState.shownKeys.indexOf((isSection ? "section:" : "") + modelData.id) >= 0
            objectName: (isSection ? "settingsSection:" : "settingsItem:") + modelData.id
            width: list.width
            height: !shown ? 0 : isSection ? 34 : 40
            visible: shown

            Text {
                visible: entry.isSection
                x: 20
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 6
                text: (entry.modelData.labelKey !== "" ? sidebar.texts.text(entry.modelData.labelKey) : entry.modelData.id).toUpperCase()
                font.family: Typography.family
                font.pixelSize: Typography.caption
                font.weight: 700
                font.letterSpacing: 1
                color: Theme.current.secondaryTextColor
            }

            Rectangle {
                visible: !entry.isSection
                x: 8
                width: parent.width - 16
                height: parent.height - 4
                y: 2
                radius: 8
                color: entry.current ? Qt.alpha(Theme.current.accentColor, 0.14)
                                     : (hover.hovered ? (Theme.isDark ? Colors.light(0.05) : Colors.shade(0.04)) : "transparent")
                Accessible.role: Accessible.Button
                Accessible.name: label.text
                Accessible.onPressAction: sidebar.categorySelected(entry.modelData.id)
                MaterialIcon {
                    id: icon
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: entry.modelData.icon
                    outlined: true
                    size: 18
                    color: entry.current ? Theme.current.accentColor : Theme.current.secondaryTextColor
                }
                Text {
                    id: label
                    x: icon.x + 18 + 12
                    width: parent.width - x - 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.modelData.labelKey !== "" ? sidebar.texts.text(entry.modelData.labelKey) : entry.modelData.id
                    elide: Text.ElideRight
                    font.family: Typography.family
                    font.pixelSize: Typography.body
                    font.weight: entry.current ? 600 : 500
                    color: entry.current ? Theme.current.primaryTextColor : Theme.current.secondaryTextColor
                }
                HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: sidebar.categorySelected(entry.modelData.id) }
            }
        }
    }
}
