pragma Singleton
import QtQuick

// The two Material icon fonts, loaded once for every icon of the process: a loader per icon
// made each card of a grid load them again.
QtObject {
    readonly property FontLoader rounded: FontLoader { source: "qrc:/quonta/widgets/fonts/material-icons-round.woff" }
    readonly property FontLoader outlined: FontLoader { source: "qrc:/quonta/widgets/fonts/material-icons-outlined.woff" }
}
