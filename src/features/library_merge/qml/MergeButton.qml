import QtQuick
import Quonta.Theme
import Quonta.Widgets

// The dialog's buttons: an optional glyph and a label; filled, outlined, accent-tinted or plain.
QuontaHoverable {
    id: button

    enum Look { Filled, Outlined, Tinted, Plain }

    property string label
    property int glyph: 0
    property int look: MergeButton.Look.Filled
    property bool fullWidth: false
    property var action: null
    property real availableWidth: parent ? parent.width : 0

    readonly property color accent: Theme.current.accentColor
    readonly property color fill: look === MergeButton.Look.Filled ? scheme.primary
        : look === MergeButton.Look.Tinted ? Qt.rgba(accent.r, accent.g, accent.b, 0.16) : "transparent"
    readonly property color ink: look === MergeButton.Look.Filled ? scheme.onPrimary
        : look === MergeButton.Look.Tinted ? accent : scheme.onSurface
    readonly property color outlineColor: {
        const c = scheme.outline.a > 0 ? scheme.outline : scheme.onBackground
        return Qt.rgba(c.r, c.g, c.b, 0.5)
    }

    tapAction: () => { if (button.enabled && button.action) button.action() }
    borderRadius: 8
    hoverScale: look === MergeButton.Look.Plain ? 1.05 : 1.02
    glowOnHover: look === MergeButton.Look.Filled
    hoverColor: look === MergeButton.Look.Filled ? fill
        : look === MergeButton.Look.Tinted ? Qt.rgba(accent.r, accent.g, accent.b, 0.26)
        : Qt.rgba(scheme.onSurface.r, scheme.onSurface.g, scheme.onSurface.b, 0.1)
    activeColor: ink
    idleColor: ink
    glowColor: fill
    opacity: enabled ? 1 : 0.4

    Rectangle {
        objectName: "buttonFace"
        width: button.fullWidth ? button.availableWidth : row.implicitWidth + 32
        height: 40
        radius: 8
        color: button.fill
        border.width: button.look === MergeButton.Look.Outlined ? 1 : 0
        border.color: button.outlineColor

        Row {
            id: row
            anchors.centerIn: parent
            spacing: button.glyph !== 0 && button.label.length > 0 ? 8 : 0
            MergeGlyph {
                visible: button.glyph !== 0
                anchors.verticalCenter: parent.verticalCenter
                codePoint: button.glyph
                color: button.ink
            }
            Text {
                objectName: "buttonLabel"
                visible: button.label.length > 0
                anchors.verticalCenter: parent.verticalCenter
                text: button.label
                font.family: Typography.family
                font.pixelSize: Typography.bodyLarge
                font.weight: 600
                color: button.ink
            }
        }
    }
}
