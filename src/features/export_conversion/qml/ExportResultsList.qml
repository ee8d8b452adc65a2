pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.ExportConversion

// One dense row per item of a plan: its name, its state and sizes, and the texts a user may copy.
ListView {
    id: list

    property list<exportResultRow> rows

    clip: true
    spacing: 6
    model: rows
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    component Selectable: TextEdit {
        width: parent ? parent.width : 0
        visible: text !== ""
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font.family: Typography.family
        font.pixelSize: Typography.caption
        color: Theme.colorScheme.error
    }

    delegate: Column {
        id: entry
        required property exportResultRow modelData
        width: ListView.view.width
        spacing: 1
        Text {
            width: parent.width
            text: entry.modelData.title
            elide: Text.ElideRight
            font.family: Typography.family
            font.pixelSize: Typography.body
            font.weight: 600
            color: Theme.current.primaryTextColor
        }
        Text {
            width: parent.width
            text: entry.modelData.summary
            elide: Text.ElideRight
            font.family: Typography.family
            font.pixelSize: Typography.caption
            color: Theme.current.secondaryTextColor
        }
        Selectable { text: entry.modelData.message }
        Selectable { text: entry.modelData.saveError }
        Selectable { text: entry.modelData.outputPath; color: Theme.current.secondaryTextColor }
    }
}
