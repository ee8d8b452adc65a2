import QtQuick

// The Tags page's columns start under the window's title bar: this 40 px strip at the top of
// each column keeps that room and draws nothing.
Item {
    height: 40
}
