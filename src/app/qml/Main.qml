import QtQuick
import QtQuick.Window

// The window of this process, made hidden; the window service sets it up and shows it. The
// views are mounted into it once start-up has set the window up.
Window {
    id: window

    property bool mounted: false

    visible: false
    color: "#111318"
    title: "Quonta"

    Loader {
        anchors.fill: parent
        active: window.mounted
        sourceComponent: Component { AppRoot {} }
    }
}
