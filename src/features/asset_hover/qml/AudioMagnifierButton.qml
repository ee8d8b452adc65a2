import QtQuick
import Quonta.AssetHover

// A sound card's hover layer: the magnifier's trigger with a note, opening the sound box. It
// plays nothing in the card.
MagnifierButton {
    objectName: "audioMagnifierButton"
    iconName: "music_note"
}
