import QtQuick
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// First-launch onboarding. The onboarding steps fill it in; until then it greets the user.
QuontaAppBackdrop {
    id: page

    readonly property var texts: Localization.current

    GlassModalContainer {
        anchors.centerIn: parent
        width: Math.min(520, page.width - 64)
        height: greeting.implicitHeight + 60
        borderRadius: 28
        blurSigma: 16

        Column {
            id: greeting
            x: 30
            y: 30
            width: parent.width - 60
            spacing: 20
            QuontaLogo {
                size: 68
                padding: 9
                radius: 19
                background: "#1A1D24"
            }
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: page.texts.text("welcomeTitle")
                color: Theme.current.primaryTextColor
                font.family: "Inter"
                font.pixelSize: 36
                font.weight: 700
                font.letterSpacing: -0.7
                lineHeight: 1.06
            }
        }
    }
}
