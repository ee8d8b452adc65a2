pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Localization
import Quonta.SmartFolders
import Quonta.Theme

// A size in bytes or a duration in seconds, shown as a shorter number and a unit (1536 bytes
// as 1.5 KB). Every edit, and every unit change, writes the whole number of base units; an
// echo that reads as the shown text leaves the field alone while the user types.
Item {
    id: input
    property SmartFolderEditor editor: null
    property bool size: true
    property string value
    readonly property var texts: Localization.current
    readonly property var unitCodes: size ? ["B", "KB", "MB", "GB"] : ["sec", "min", "hr"]
    property string unit: size ? "MB" : "sec"
    property string shownValue
    signal edited(string text)

    implicitHeight: 36

    function follow() {
        if (!editor || value === shownValue)
            return
        shownValue = value
        const parts = editor.decompose(value, size)
        if (parts[0] !== field.text) {
            field.text = parts[0]
            unit = parts[1]
        }
    }
    onValueChanged: follow()
    Component.onCompleted: {
        shownValue = value
        const parts = editor ? editor.decompose(value, size) : ["", unit]
        field.text = parts[0]
        unit = parts[1]
    }

    RuleTextField {
        id: field
        objectName: "unitNumber"
        width: input.width - 6 - unitBox.width
        height: 36
        font.family: Typography.family
        font.pixelSize: 13
        color: Theme.colorScheme.onSurface
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        onTextEdited: input.edited(input.editor.writeInUnit(text, input.unit))
    }
    Rectangle {
        anchors.fill: unitBox
        radius: 4
        color: "transparent"
        border.width: 1
        border.color: Colors.withAlpha(Theme.colorScheme.outline, 0.6)
    }
    RuleChoice {
        id: unitBox
        objectName: "unitChoice"
        x: field.width + 6
        width: 76
        height: 36
        outlined: false
        model: input.unitCodes.map(u => input.texts.select("smartFolderUnit", u))
        currentIndex: input.unitCodes.indexOf(input.unit)
        font.family: Typography.family
        font.pixelSize: 12
        onActivated: index => {
            input.unit = input.unitCodes[index]
            input.edited(input.editor.writeInUnit(field.text, input.unit))
        }
    }
}
