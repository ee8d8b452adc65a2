import QtQuick

// The small spinner of a thumbnail whose picture is still being made, in the middle of the
// thumbnail's box.
Item {
    QuontaBusyIndicator {
        anchors.centerIn: parent
        width: 16
        height: 16
        running: true
    }
}
