pragma Singleton
import QtQuick

// Colours that stay the same whatever theme a library picks: the window before any theme is
// known, the logo tile, marks that carry a meaning of their own (danger, success, the kinds of
// import), and black and white for shadows, scrims, sheens and hairlines. Everything that should
// follow the theme reads Theme.tokens, Theme.colorScheme or Theme.current instead.
QtObject {
    readonly property color white: "#FFFFFF"
    readonly property color black: "#000000"
    // Black or white at `alpha`.
    function shade(alpha: real): color { return Qt.rgba(0, 0, 0, alpha) }
    function light(alpha: real): color { return Qt.rgba(1, 1, 1, alpha) }
    // `colour` at `alpha`.
    function withAlpha(colour: color, alpha: real): color { return Qt.rgba(colour.r, colour.g, colour.b, alpha) }
    // Opaque `from` moved `amount` (0 to 1) of the way toward `to`.
    function mix(from: color, to: color, amount: real): color {
        return Qt.rgba(from.r + (to.r - from.r) * amount, from.g + (to.g - from.g) * amount, from.b + (to.b - from.b) * amount, 1)
    }

    // Start-up and the status shell, shown before a library's theme has been read.
    readonly property color startupBackground: "#111318"
    readonly property color startupAccent: "#8CA7FF"
    readonly property color startupError: "#CF6679"
    // The logo's tile and the face of dark and light cards.
    readonly property color darkTile: "#1A1D24"
    readonly property color lightTile: "#F2F2F2"
    // Flat glass (lighting off).
    readonly property color flatGlassDark: "#202020"
    readonly property color flatGlassLight: "#F5F5F5"
    // Toast-like cards in tonal schemes (onboarding).
    readonly property color inverseSurfaceDark: "#E6E1E5"
    readonly property color inverseSurfaceLight: "#313033"
    readonly property color inverseOnSurfaceDark: "#313033"
    readonly property color inverseOnSurfaceLight: "#F4EFF4"
    // The toast card's face on dark themes.
    readonly property color toastDark: "#151515"

    // Meanings.
    readonly property color danger: "#F44336"
    readonly property color dangerStrong: "#E53935"
    readonly property color dangerText: "#D32F2F"
    readonly property color success: "#4CAF50"
    // The grid's cards: the hover outline (Material blue 500), the missing-file mark and the
    // favourite heart (red accent), the tag header's star and the fast-encryption lock (amber).
    readonly property color cardHoverBlue: "#2196F3"
    readonly property color redAccent: "#FF5252"
    readonly property color amber: "#FFC107"
    // A file that is gone: the warning's fill, border, icon, text and tile.
    readonly property color warning: "#FB8C00"
    readonly property color warningStrong: "#EF6C00"
    readonly property color warningText: "#E65100"
    readonly property color warningTile: "#FFE0B2"
    readonly property color dangerTile: "#FFCDD2"
    readonly property color dangerDeep: "#B71C1C"
    readonly property color windowClose: "#E81123"
    readonly property color importManifest: "#FFB300"
    readonly property color importOtherApp: "#42A5F5"
    // The filter pinning menu's filled pin (Material blue 400).
    readonly property color pinBlue: "#42A5F5"

    // The recovery screen for a library that is gone (its own dark look, whatever the theme).
    readonly property color recoveryBackground: "#1E1E1E"
    readonly property color recoveryCard: "#2D2D2D"
    readonly property color recoveryOrange: "#FFAB40"
    readonly property color recoveryRed: "#FF5252"
    readonly property color recoveryBlue: "#448AFF"
    readonly property color recoveryGrey: "#9E9E9E"
}
