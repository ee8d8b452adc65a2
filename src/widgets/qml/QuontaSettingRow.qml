import QtQuick
import Quonta.Theme
import Quonta.Widgets

// A titled, described setting with its control on the right. While the settings search holds a
// text that neither the title nor the description contains, the row takes no space at all.
Item {
    id: row

    property string title
    property string description
    property Item trailing: null
    // The settings window's search text (stored lower-cased by its sidebar).
    property string searchQuery
    property real leftPadding: 0
    property real rightPadding: 0
    property real topPadding: 0
    property real bottomPadding: 0

    readonly property bool matches: rules.rowMatches(searchQuery, title, description)
    readonly property real trailingWidth: trailing ? trailing.width : 0
    readonly property real trailingHeight: trailing ? trailing.height : 0

    visible: matches
    implicitWidth: matches ? leftPadding + Math.max(titleText.implicitWidth, descriptionText.implicitWidth) + 24 + trailingWidth + rightPadding : 0
    implicitHeight: matches ? topPadding + Math.max(texts.implicitHeight, trailingHeight) + bottomPadding : 0

    onTrailingChanged: if (trailing) trailing.parent = trailingSlot

    SettingsControlRules { id: rules }

    Column {
        id: texts
        objectName: "settingRowTexts"
        x: row.leftPadding
        y: row.topPadding + (row.height - row.topPadding - row.bottomPadding - height) / 2
        width: Math.max(0, row.width - row.leftPadding - row.rightPadding - 24 - row.trailingWidth)
        spacing: 2
        Text {
            id: titleText
            width: parent.width
            text: row.title
            wrapMode: Text.Wrap
            font.family: Typography.family
            font.pixelSize: Typography.body
            font.weight: 500
            color: Theme.current.primaryTextColor
        }
        Text {
            id: descriptionText
            width: parent.width
            text: row.description
            wrapMode: Text.Wrap
            font.family: Typography.family
            font.pixelSize: Typography.caption
            color: Colors.withAlpha(Theme.current.secondaryTextColor, 0.7)
        }
    }

    Item {
        id: trailingSlot
        x: row.width - row.rightPadding - width
        y: row.topPadding + (row.height - row.topPadding - row.bottomPadding - height) / 2
        width: row.trailingWidth
        height: row.trailingHeight
    }
}
