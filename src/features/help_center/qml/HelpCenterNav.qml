pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.HelpCenter

// The help center's four sections; "About" sits at the bottom.
Item {
    id: nav

    property int section: HelpCenterSection.Support
    signal sectionChosen(int section)

    component NavItem: Rectangle {
        id: entry
        required property int key
        required property string icon
        required property string label
        readonly property bool current: nav.section === key
        width: nav.width
        height: 10 + Math.max(17, labelText.implicitHeight) + 10
        radius: 8
        color: current ? Qt.alpha(Theme.current.accentColor, 0.12) : "transparent"
        border.width: current ? 1 : 0
        border.color: Qt.alpha(Theme.current.accentColor, 0.36)
        Accessible.role: Accessible.Button
        Accessible.name: label
        MaterialIcon {
            id: iconItem
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            name: entry.icon
            size: 17
            color: entry.current ? Theme.current.accentColor : Theme.current.secondaryTextColor
        }
        Text {
            id: labelText
            x: iconItem.x + 17 + 10
            width: entry.width - x - 12
            anchors.verticalCenter: parent.verticalCenter
            text: entry.label
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Typography.family
            font.pixelSize: 13
            font.weight: entry.current ? 700 : 500
            color: entry.current ? Theme.current.primaryTextColor : Theme.current.secondaryTextColor
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: nav.sectionChosen(entry.key) }
    }

    Column {
        width: parent.width
        spacing: 8
        NavItem {
            objectName: "helpNav-support"
            key: HelpCenterSection.Support
            icon: "support_agent"
            label: Localization.current.text("helpNavSupport")
        }
        NavItem {
            objectName: "helpNav-suggestion"
            key: HelpCenterSection.Suggestion
            icon: "lightbulb"
            label: Localization.current.text("helpNavSuggestion")
        }
        NavItem {
            objectName: "helpNav-bug"
            key: HelpCenterSection.Bug
            icon: "bug_report"
            label: Localization.current.text("helpNavBug")
        }
    }
    NavItem {
        objectName: "helpNav-about"
        y: nav.height - height - 8
        key: HelpCenterSection.About
        icon: "info"
        label: Localization.current.text("helpNavAbout")
    }
}
