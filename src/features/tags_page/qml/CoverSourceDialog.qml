import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// Where a cover picture comes from: answered("library") or answered("disk"); a dismissal answers
// undefined.
Popup {
    id: dialog
    signal answered(var result)
    property bool settled: false
    readonly property var texts: Localization.current

    function finish(result) {
        if (settled)
            return
        settled = true
        close()
        answered(result)
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    padding: 0
    width: 300
    Overlay.modal: ModalBarrier { color: Colors.shade(0x42 / 255) }
    background: Item {}
    onClosed: finish(undefined)

    component SourceRow: QuontaHoverable {
        id: sourceRow
        required property string glyph
        required property string label
        required property string answer
        width: parent ? parent.width : 0
        height: 44
        borderRadius: 8
        tapAction: () => dialog.finish(sourceRow.answer)
        Item {
            width: sourceRow.width
            height: sourceRow.height
            MaterialIcon { x: 12; anchors.verticalCenter: parent.verticalCenter; name: sourceRow.glyph; size: 20; color: Theme.colorScheme.primary }
            Text {
                x: 44
                anchors.verticalCenter: parent.verticalCenter
                text: sourceRow.label
                font.family: Typography.family
                font.pixelSize: Typography.bodyLarge
                color: Theme.current.primaryTextColor
            }
        }
    }

    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        implicitWidth: 300
        implicitHeight: column.implicitHeight + 32
        Column {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 4
            Text {
                text: dialog.texts.text("tagGroupEditorCoverSource")
                font.family: Typography.family
                font.pixelSize: Typography.title
                font.bold: true
                color: Theme.current.primaryTextColor
                bottomPadding: 8
            }
            SourceRow { objectName: "coverFromLibrary"; glyph: "grid_view"; label: dialog.texts.text("tagGroupEditorFromLibrary"); answer: "library" }
            SourceRow { objectName: "coverFromDisk"; glyph: "upload"; label: dialog.texts.text("tagGroupEditorFromDisk"); answer: "disk" }
        }
    }
}
