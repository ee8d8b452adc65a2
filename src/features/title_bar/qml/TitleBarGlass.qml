import QtQuick
import Quonta.Theme
import Quonta.Widgets

// The frosted strip over the center column in a detail view: what lies behind blurred with
// the theme's sigma and tinted with its glass surface, clipped to its box.
Item {
    id: glass
    clip: true

    // What lies behind the strip: the panes under the title bar when the page hands them over,
    // else the window's backdrop.
    property Item blurSource: null
    readonly property real sigma: Theme.tokens.blurSigma > 0 ? Theme.tokens.blurSigma : 20

    BackdropBlur {
        anchors.fill: parent
        source: glass.blurSource ? glass.blurSource : GlassBackdrop.sourceFor(glass)
        sigma: glass.sigma
    }
    Rectangle {
        anchors.fill: parent
        color: Theme.tokens.glassSurface.a > 0 ? Theme.tokens.glassSurface : Colors.shade(0.26)
    }
}
