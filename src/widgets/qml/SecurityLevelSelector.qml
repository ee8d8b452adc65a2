import QtQuick
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// qmllint disable unqualified
// (the delegates read the chooser and their own row by id)
// The three protection levels as radio rows in one outlined box; a tap calls changed(level),
// also on the level already chosen. Each level says what it keeps from a reader of the disk,
// and a note below says what none of them hides. With linked files in the folder, a note says
// they keep the app lock only.
Column {
    id: selector

    property string selectedLevel: "ui_only"
    property int linkedFileCount: 0
    signal changed(string level)

    readonly property var texts: Localization.current
    readonly property var scheme: Theme.colorScheme
    readonly property color lineColor: scheme.outlineVariant.a > 0 ? scheme.outlineVariant : scheme.onBackground

    spacing: 0

    Text {
        text: selector.texts.text("securityLevelHeading")
        font.family: Typography.family
        font.pixelSize: Typography.caption + 1
        font.weight: 600
        color: selector.scheme.onSurfaceVariant
    }
    Item { width: 1; height: 8 }
    Rectangle {
        width: parent.width
        height: options.implicitHeight + 2
        radius: 10
        color: "transparent"
        border.width: 1
        border.color: selector.lineColor
        clip: true
        Column {
            id: options
            x: 1
            y: 1
            width: parent.width - 2
            Repeater {
                model: [
                    {level: "ui_only", title: "securityLevelUiOnlyTitle", description: "securityLevelUiOnlyDescription"},
                    {level: "fast_header", title: "securityLevelFastHeaderTitle", description: "securityLevelFastHeaderDescription"},
                    {level: "full_encryption", title: "securityLevelFullTitle", description: "securityLevelFullDescription"}
                ]
                delegate: Column {
                    id: entry
                    required property var modelData
                    required property int index
                    readonly property bool picked: selector.selectedLevel === modelData.level
                    width: options.width
                    Rectangle {
                        visible: entry.index > 0
                        width: parent.width
                        height: 1
                        color: selector.lineColor
                    }
                    Rectangle {
                        objectName: "levelOption_" + entry.modelData.level
                        width: parent.width
                        height: Math.max(62, row.implicitHeight + 20)
                        color: entry.picked ? Colors.withAlpha(selector.scheme.primary, 0.10) : "transparent"
                        Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.OutCubic } }
                        Accessible.role: Accessible.Button
                        Accessible.name: selector.texts.text(entry.modelData.title)
                        Accessible.checked: entry.picked
                        Row {
                            id: row
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 28
                            spacing: 12
                            MaterialIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: entry.picked ? "radio_button_checked" : "radio_button_unchecked"
                                size: 19
                                color: entry.picked ? selector.scheme.primary : selector.scheme.onSurfaceVariant
                            }
                            Column {
                                width: parent.width - 31
                                spacing: 3
                                Text {
                                    text: selector.texts.text(entry.modelData.title)
                                    font.family: Typography.family
                                    font.pixelSize: Typography.body
                                    font.weight: 600
                                    color: entry.picked ? selector.scheme.primary : selector.scheme.onSurface
                                }
                                Text {
                                    width: parent.width
                                    wrapMode: Text.Wrap
                                    lineHeight: 1.25
                                    text: selector.texts.text(entry.modelData.description)
                                    font.family: Typography.family
                                    font.pixelSize: Typography.caption
                                    color: selector.scheme.onSurfaceVariant
                                }
                            }
                        }
                        TapHandler { onTapped: selector.changed(entry.modelData.level) }
                        HoverHandler { cursorShape: Qt.PointingHandCursor }
                    }
                }
            }
        }
    }
    // No level hides what the library's database holds about its files; say so beside the choice.
    Item { width: 1; height: 10 }
    Text {
        objectName: "metadataNote"
        width: parent.width
        wrapMode: Text.Wrap
        lineHeight: 1.3
        text: selector.texts.text("securityLevelMetadataNote")
        font.family: Typography.family
        font.pixelSize: Typography.caption
        color: selector.scheme.onSurfaceVariant
    }
    Item { width: 1; height: 10; visible: selector.linkedFileCount > 0 }
    Row {
        objectName: "linkedFilesNote"
        visible: selector.linkedFileCount > 0
        width: parent.width
        spacing: 7
        MaterialIcon {
            name: "info"
            size: 15
            color: selector.scheme.onSurfaceVariant
        }
        Text {
            width: parent.width - 22
            wrapMode: Text.Wrap
            lineHeight: 1.3
            text: selector.texts.text("securityLevelLinkedNote")
            font.family: Typography.family
            font.pixelSize: Typography.caption
            color: selector.scheme.onSurfaceVariant
        }
    }
}
