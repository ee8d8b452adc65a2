pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.BatchEditDialogs

// The preview area: the failure, the check under way, the method's hint, or every current
// name beside its result (an item's problem in the error colour).
Item {
    id: area

    property BatchRenameDialogState state: null
    readonly property var texts: Localization.current
    readonly property string shown: state ? state.previewArea : "empty"

    // ---- a message in the middle
    Column {
        id: message
        objectName: "batchRenamePreviewMessage"
        visible: area.shown !== "table"
        anchors.centerIn: parent
        width: Math.min(area.width - 80, 380)
        spacing: 10
        readonly property color accent: area.shown === "error" ? Theme.colorScheme.error
                                        : area.shown === "loading" ? Theme.colorScheme.primary : Theme.current.secondaryTextColor
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 52
            height: 52
            radius: 26
            color: Colors.withAlpha(message.accent, 0.12)
            MaterialIcon {
                anchors.centerIn: parent
                name: area.shown === "error" ? "error_outline" : area.shown === "loading" ? "hourglass_empty" : "preview"
                size: 26
                color: message.accent
            }
        }
        Text {
            objectName: "batchRenamePreviewTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: area.shown === "error" ? area.texts.text("batchRenamePreviewCouldNotLoad")
                  : area.shown === "loading" ? area.texts.text("batchRenameCheckingFilenames") : area.texts.text("batchRenameLivePreview")
            color: area.shown === "error" ? Theme.colorScheme.error : Theme.colorScheme.onSurface
            font.family: Typography.family
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "batchRenamePreviewBody"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            // Read again when the window's language changes.
            text: { area.texts; return !area.state ? "" : area.shown === "error" ? area.state.errorText
                  : area.shown === "loading" ? area.texts.text("batchRenameValidatingPreview") : area.state.previewHint }
            color: Theme.current.secondaryTextColor
            font.family: Typography.family
            font.pixelSize: 12
        }
        Rectangle {
            visible: area.shown === "loading"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 120
            height: 3
            radius: 1.5
            clip: true
            color: Colors.withAlpha(Theme.colorScheme.primary, 0.15)
            Rectangle {
                width: 40
                height: parent.height
                radius: 1.5
                color: Theme.colorScheme.primary
                NumberAnimation on x { from: -40; to: 120; duration: 900; loops: Animation.Infinite; running: area.shown === "loading" }
            }
        }
    }

    // ---- the table
    Item {
        anchors.fill: parent
        anchors.margins: 20
        visible: area.shown === "table"

        Item {
            id: tableHeader
            width: parent.width
            height: 28
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: area.texts.text("batchRenamePreview")
                color: Theme.colorScheme.onSurface
                font.family: Typography.family
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                QuontaBusyIndicator {
                    visible: area.state !== null && area.state.loading
                    running: visible
                    width: 14
                    height: 14
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "batchRenamePreviewCount"
                    anchors.verticalCenter: parent.verticalCenter
                    text: area.state && area.state.loading ? area.texts.text("batchRenameUpdating")
                          : area.texts.text("batchRenameSelectedCount").replace("{count}", list.count)
                    color: Theme.current.secondaryTextColor
                    font.family: Typography.family
                    font.pixelSize: 12
                }
            }
        }
        Row {
            id: columns
            y: tableHeader.height + 8
            width: parent.width
            height: 24
            Text {
                width: (columns.width - 32) / 2
                text: area.texts.text("batchRenameCurrentFilename")
                color: Theme.current.secondaryTextColor
                font.family: Typography.family
                font.pixelSize: 11
                font.weight: Font.Medium
            }
            Item { width: 32; height: 1 }
            Text {
                width: (columns.width - 32) / 2
                text: area.texts.text("batchRenameResult")
                color: Theme.current.secondaryTextColor
                font.family: Typography.family
                font.pixelSize: 11
                font.weight: Font.Medium
            }
        }
        ListView {
            id: list
            objectName: "batchRenamePreviewRows"
            y: columns.y + columns.height
            width: parent.width
            height: parent.height - y
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: area.state ? area.state.rows : null
            ScrollBar.vertical: ScrollBar {}
            delegate: Rectangle {
                id: row
                required property string originalFilename
                required property string newFilename
                required property bool changed
                required property string error
                width: list.width
                height: Math.max(38, Math.max(before.implicitHeight, after.implicitHeight) + 16)
                color: row.error !== "" ? Colors.withAlpha(Theme.colorScheme.error, 0.06) : "transparent"
                Text {
                    id: before
                    x: 4
                    width: (row.width - 32) / 2 - 4
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.originalFilename
                    color: Theme.current.secondaryTextColor
                    font.family: Typography.family
                    font.pixelSize: 12
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                MaterialIcon {
                    x: (row.width - 32) / 2 + 6
                    anchors.verticalCenter: parent.verticalCenter
                    name: "arrow_forward"
                    size: 16
                    color: Theme.current.secondaryTextColor
                }
                Text {
                    id: after
                    objectName: "batchRenameResultName"
                    x: (row.width - 32) / 2 + 32
                    width: (row.width - 32) / 2 - (row.error !== "" ? 28 : 4)
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.newFilename
                    color: row.error !== "" ? Theme.colorScheme.error : Theme.colorScheme.onSurface
                    font.family: Typography.family
                    font.pixelSize: 12
                    font.weight: row.changed ? Font.DemiBold : Font.Normal
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                QuontaTooltip {
                    visible: row.error !== ""
                    anchors.right: parent.right
                    anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    message: row.error
                    MaterialIcon {
                        name: "error_outline"
                        size: 18
                        color: Theme.colorScheme.error
                    }
                }
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.07) }
            }
        }
    }
}
