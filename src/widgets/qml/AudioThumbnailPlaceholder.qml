import QtQuick
import Quonta.Theme
import Quonta.Widgets

// An audio file without cover art: a colour pair of the theme chosen by the asset id.
DiagonalGradientBox {
    id: tile
    property int pair: 0
    property string extension

    readonly property var scheme: Theme.colorScheme
    readonly property var pairs: [[scheme.primary, Qt.darker(scheme.primary, 1.8)],
                                  [scheme.tertiary, Qt.darker(scheme.tertiary, 1.8)],
                                  [scheme.secondary, Qt.darker(scheme.secondary, 1.8)],
                                  [Qt.lighter(scheme.primary, 1.4), scheme.primary]]
    radius: 12
    start: tile.pairs[tile.pair][0]
    end: tile.pairs[tile.pair][1]
    MaterialIcon {
        anchors.centerIn: parent
        name: "music_note"
        size: 52
        color: tile.scheme.onPrimary
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        text: tile.extension.toUpperCase()
        font.pixelSize: 10
        font.weight: Font.Bold
        font.letterSpacing: 0.8
        color: Qt.rgba(tile.scheme.onPrimary.r, tile.scheme.onPrimary.g, tile.scheme.onPrimary.b, 0.78)
    }
}
