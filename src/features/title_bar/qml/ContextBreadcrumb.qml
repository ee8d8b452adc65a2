import QtQuick
import Quonta.Theme

// Where the user is: one line in the small body style, cut with an ellipsis; nothing without
// a text.
Text {
    id: crumb
    property real maximumWidth: 160
    readonly property color onSurface: Theme.colorScheme.onSurface

    visible: text.length > 0
    width: Math.min(implicitWidth, maximumWidth)
    elide: Text.ElideRight
    maximumLineCount: 1
    font.family: Typography.family
    font.pixelSize: Typography.small
    font.weight: 500
    color: Qt.rgba(onSurface.r, onSurface.g, onSurface.b, 0.60)
}
