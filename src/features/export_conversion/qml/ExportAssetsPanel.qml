pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.ExportConversion

// The sources: the focused asset's resize preview and description, then every asset of the
// export in a list whose rows choose the focused one.
Item {
    id: panel

    required property ExportOptionsState state
    readonly property var texts: Localization.current
    // The state goes after the dialog; until then the panel reads nothing of it.
    readonly property exportFormView form: state ? state.form : idleForm
    readonly property exportAssetRow focusedRow: state ? state.focused : idleRow
    readonly property list<exportAssetRow> rows: state ? state.assets : []
    property exportFormView idleForm
    property exportAssetRow idleRow
    readonly property bool compact: height < 300 || !focusedRow.known

    component Description: Column {
        id: description
        required property exportAssetRow row
        spacing: 2
        Text {
            width: description.width
            text: description.row.known ? description.row.name : description.row.note
            maximumLineCount: 2
            elide: Text.ElideRight
            wrapMode: Text.Wrap
            font.family: Typography.family
            font.pixelSize: Typography.body
            font.weight: 600
            color: Theme.current.primaryTextColor
        }
        Text {
            visible: description.row.known
            width: description.width
            text: description.row.typeLine
            elide: Text.ElideRight
            font.family: Typography.family
            font.pixelSize: Typography.caption
            color: Theme.current.secondaryTextColor
        }
        Text {
            visible: description.row.proposedLine !== ""
            width: description.width
            text: description.row.proposedLine
            elide: Text.ElideMiddle
            font.family: Typography.family
            font.pixelSize: Typography.caption
            color: Theme.current.secondaryTextColor
        }
        Text {
            visible: description.row.known && description.row.note !== ""
            width: description.width
            text: description.row.note
            font.family: Typography.family
            font.pixelSize: Typography.caption
            color: description.row.noteIsError ? Theme.colorScheme.error : Theme.current.secondaryTextColor
        }
    }

    Column {
        id: heading
        width: parent.width
        spacing: 6
        QuontaTooltip {
            width: title.implicitWidth
            height: title.implicitHeight
            message: panel.texts.select("exportConversionLabel", "originalPreview")
            Text {
                id: title
                text: panel.texts.select("exportConversionLabel", "previewShort")
                font.family: Typography.family
                font.pixelSize: Typography.subtitle
                font.weight: 600
                color: Theme.current.primaryTextColor
            }
        }
        ProgressBar {
            visible: panel.form.loading
            width: parent.width
            height: 3
            indeterminate: true
        }
    }

    ExportResizePreview {
        id: resizePreview
        visible: !panel.compact
        anchors { top: heading.bottom; topMargin: 8; left: parent.left; right: parent.right }
        height: Math.max(80, panel.height - heading.height - focusedText.height - (listBox.visible ? listBox.height + 17 : 0) - 24)
        state: panel.state
        row: panel.focusedRow
        dragEnabled: panel.focusedRow.draggable
    }
    Description {
        id: focusedText
        visible: !panel.compact
        anchors { top: resizePreview.bottom; topMargin: 8; left: parent.left; right: parent.right }
        row: panel.focusedRow
    }
    Rectangle {
        visible: listBox.visible && !panel.compact
        anchors { bottom: listBox.top; bottomMargin: 8; left: parent.left; right: parent.right }
        height: 1
        color: Theme.colorScheme.outlineVariant
    }
    ListView {
        id: listBox
        objectName: "exportAssetList"
        visible: panel.compact || panel.rows.length > 1
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: panel.compact ? panel.height - heading.height - 8 : Math.max(90, Math.min(160, panel.height * 0.32))
        clip: true
        spacing: 2
        model: panel.rows
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: Rectangle {
            id: assetRow
            required property exportAssetRow modelData
            objectName: "export-asset-" + modelData.id
            width: ListView.view.width
            height: 66
            radius: 6
            color: modelData.active ? Colors.withAlpha(Theme.colorScheme.primary, 0.12) : "transparent"
            ExportSourceThumbnail {
                id: small
                x: 4
                anchors.verticalCenter: parent.verticalCenter
                width: 48
                height: 48
                state: panel.state
                row: assetRow.modelData
            }
            Description {
                anchors { left: small.right; leftMargin: 10; right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
                row: assetRow.modelData
            }
            TapHandler {
                enabled: panel.form.editable
                onTapped: panel.state.selectAsset(assetRow.modelData.id)
            }
        }
    }
}
