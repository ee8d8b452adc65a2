import QtQuick
import Quonta.Widgets
import Quonta.Theme

// A small frosted card with a spinner over one line: the completion card and the open step's
// loading card.
GlassModalContainer {
    id: card

    property string text
    property var scheme

    width: Math.min(300, parent ? parent.width : 300)
    height: column.implicitHeight + 56
    borderRadius: 24
    blurSigma: 12
    showAmbientGlow: true
    surfaceColor: Qt.rgba(scheme.surfaceContainerHigh.r, scheme.surfaceContainerHigh.g, scheme.surfaceContainerHigh.b,
                          GraphicsInfo.api === GraphicsInfo.Software ? 0.97 : scheme.isDark ? 0.82 : 0.88)
    borderColor: Qt.rgba(scheme.outlineVariant.r, scheme.outlineVariant.g, scheme.outlineVariant.b, 0.42)

    Column {
        id: column
        x: 28
        y: 28
        width: card.width - 56
        spacing: 18
        OnboardingSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 30
            strokeWidth: 3
            color: card.scheme.primary
        }
        Text {
            objectName: "progressText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: card.text
            color: card.scheme.onSurface
            font.family: Typography.family
            font.pixelSize: Typography.title
            font.weight: 700
        }
    }
}
