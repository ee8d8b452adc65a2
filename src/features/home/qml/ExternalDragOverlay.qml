import QtQuick
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// Shown over the center panel while files or web items from outside are dragged over it: a
// frosted frame with a soft glow, an upload icon and "Drop here to import". It takes no input,
// so every click and hover reaches the panel beneath.
Item {
    id: overlay

    readonly property var texts: Localization.current

    enabled: false

    BackdropBlur {
        anchors.fill: parent
        source: GlassBackdrop.sourceFor(overlay)
        sigma: 6
    }
    Rectangle {
        anchors.fill: parent
        color: Colors.withAlpha(Theme.colorScheme.surface, 0.55)
        border.width: 2
        border.color: Colors.withAlpha(Theme.colorScheme.primary, 0.45)
    }
    PanelAtmosphere {
        anchors.fill: parent
        visible: GlassLighting.strength > 0
        surface: QuontaGlassContainer.Canvas
    }
    Column {
        anchors.centerIn: parent
        spacing: 16
        MaterialIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "cloud_upload"
            size: 64
            color: Theme.colorScheme.primary
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: overlay.texts.text("centerDropToImport")
            color: Theme.colorScheme.primary
            font.family: Typography.family
            font.pixelSize: Typography.headline
            font.bold: true
        }
    }
}
