import QtQuick
import Quonta.Theme
import Quonta.Widgets

// The kit's text-and-icon button in four looks, built on the hoverable.
QuontaHoverable {
    id: button

    enum Variant { Primary, Secondary, Text, Destructive }

    property string label
    property string icon            // an icon's name (or glyph) drawn in the icon slot; empty: no icon
    property var action: null
    property int variant: QuontaButton.Variant.Primary
    property real leftPadding: 16
    property real rightPadding: 16
    property real topPadding: 10
    property real bottomPadding: 10
    property bool fullWidth: false
    property Item child: null       // replaces the icon-and-label row when set

    readonly property color background: variant === QuontaButton.Variant.Primary ? scheme.primary
        : variant === QuontaButton.Variant.Destructive ? scheme.error : "transparent"
    readonly property color foregroundColor: variant === QuontaButton.Variant.Primary ? scheme.onPrimary
        : variant === QuontaButton.Variant.Destructive ? scheme.onError : scheme.onSurface
    readonly property bool glowing: variant === QuontaButton.Variant.Primary || variant === QuontaButton.Variant.Destructive
    readonly property color outlineColor: {
        const c = scheme.outline.a > 0 ? scheme.outline : scheme.onBackground
        return Qt.rgba(c.r, c.g, c.b, 0.5)
    }
    property real availableWidth: parent ? parent.width : 0

    tapAction: action
    isSelected: false
    borderRadius: 8
    hoverScale: variant === QuontaButton.Variant.Text ? 1.05 : 1.02
    glowOnHover: glowing
    hoverColor: glowing ? background : Qt.rgba(scheme.onSurface.r, scheme.onSurface.g, scheme.onSurface.b, 0.1)
    activeColor: foregroundColor
    idleColor: foregroundColor
    glowColor: background

    onChildChanged: if (child) child.parent = face

    Rectangle {
        id: face
        objectName: "buttonFace"
        readonly property real contentWidth: button.child ? button.child.implicitWidth : row.implicitWidth
        readonly property real contentHeight: button.child ? button.child.implicitHeight : row.implicitHeight
        width: button.fullWidth ? button.availableWidth
                                : contentWidth + button.leftPadding + button.rightPadding
        height: contentHeight + button.topPadding + button.bottomPadding
        radius: 8
        color: button.background
        border.width: button.variant === QuontaButton.Variant.Secondary ? 1 : 0
        border.color: button.outlineColor

        Row {
            id: row
            visible: !button.child
            x: button.fullWidth ? (face.width - width) / 2 : button.leftPadding
            y: button.topPadding
            spacing: button.icon.length > 0 && button.label.length > 0 ? 8 : 0
            MaterialIcon {
                objectName: "buttonIcon"
                visible: button.icon.length > 0
                anchors.verticalCenter: parent.verticalCenter
                name: button.icon
                size: Typography.titleLarge
                color: button.foreground
            }
            Text {
                objectName: "buttonLabel"
                visible: button.label.length > 0
                anchors.verticalCenter: parent.verticalCenter
                text: button.label
                font.family: Typography.family
                font.pixelSize: Typography.bodyLarge
                font.weight: 600
                color: button.foreground
            }
        }
    }
}
