import QtQuick
import Quonta.Theme
import Quonta.Icons

// Any icon id drawn in a square of `size`: a built-in glyph (QuontaGlyph), or a custom icon
// file of the open library. Mask files take `color` as a one-colour silhouette; full-colour
// files keep their own colours. A custom id while no library is known draws nothing.
Item {
    id: root

    property string iconId
    // Unset: glyphs take the ambient icon colour and custom files keep their own colours.
    property var color
    property real size: 24
    // The legacy "custom::" form: a library-relative file path, used when the id carries none.
    property string customPath

    readonly property bool hasColor: color !== undefined && color !== null
    readonly property var drawing: {
        const library = IconResolver.libraryRoot // read so that a library switch redraws the icon
        return IconResolver.plan(iconId, customPath, hasColor ? color : undefined)
    }
    readonly property string kind: drawing.kind

    implicitWidth: size
    implicitHeight: size

    QuontaGlyph {
        anchors.fill: parent
        visible: root.kind === "glyph" || root.kind === "fontAwesome"
        glyph: visible ? root.drawing : ({})
        size: root.size
        color: root.hasColor ? root.color : Theme.colorScheme.onSurface
    }

    IconFileImage {
        objectName: "iconFile"
        anchors.fill: parent
        visible: root.kind === "file"
        file: visible ? root.drawing.file : ""
        svg: visible && root.drawing.svg
        animated: visible && root.drawing.animated
        tinted: visible && root.drawing.tinted
        tint: root.hasColor ? root.color : "transparent"
        playing: !QuontaMotion.animationsDisabled
    }
}
