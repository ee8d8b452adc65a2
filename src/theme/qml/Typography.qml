pragma Singleton
import QtQml
import Quonta.Theme

// The text sizes views set, in pixels, named by role, and the family every text is drawn in.
// The theme's text styles (Theme.tokens.bodyStyle, titleStyle, labelStyle, ...) carry colour
// and weight as well; these are for texts whose size the layout of a view decides.
QtObject {
    readonly property string family: Theme.current.fontFamily
    // For paths and error texts that read better in fixed-width characters.
    readonly property string monoFamily: [...Qt.fontFamilies()].indexOf("Consolas") >= 0 ? "Consolas" : "DejaVu Sans Mono"

    readonly property real caption: 11       // hints, tooltips' shortcut text, small labels
    readonly property real small: 12         // secondary lines, chips, badges
    readonly property real body: 13          // running text (Theme.tokens.bodyStyle's size)
    readonly property real bodyLarge: 14     // buttons, list rows, messages in dialogs
    readonly property real subtitle: 15      // the first line of a list row or card
    readonly property real title: 16         // titles of cards and small dialogs
    readonly property real titleLarge: 18    // titles of dialogs and panels
    readonly property real headlineSmall: 20
    readonly property real headline: 22      // titles of screens and of large dialogs
    readonly property real headlineLarge: 24
    readonly property real display: 28
    readonly property real displayLarge: 36  // the welcome screen's greeting
}
