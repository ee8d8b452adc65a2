import QtQuick
import QtQuick.Controls.Basic

// The small spinner of a thumbnail whose picture is still being made.
BusyIndicator {
    width: 16
    height: 16
    running: true
}
