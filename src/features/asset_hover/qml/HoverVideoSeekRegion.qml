import QtQuick

// The hover-to-scrub band: resting in it and moving the pointer seeks; no click is needed.
MouseArea {
    id: region
    objectName: "hoverVideoSeekRegion"

    signal seek(real fraction)
    signal scrubLeft()

    hoverEnabled: true
    acceptedButtons: Qt.NoButton
    cursorShape: Qt.SizeHorCursor
    onPositionChanged: (mouse) => {
        if (width > 0)
            region.seek(Math.max(0, Math.min(1, mouse.x / width)))
    }
    onExited: region.scrubLeft()
}
