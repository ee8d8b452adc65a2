// For the desktop test, which drives the real window with X pointer events and so cannot look
// inside it: every quarter of a second, writes where the window's named items are, so a step
// can find a row by its name instead of guessing a place on the screen.
#pragma once

#include <QString>

class QQuickWindow;

// Writes <directory>/<process id>.txt, replaced whole each time: one line per visible item
// that has an object name and lies inside the window, "<objectName>\t<x>\t<y>\t<width>\t
// <height>\t<text>", in window coordinates; the text is the item's string property "name",
// "text", "label" or "title" (the first present), tabs and line breaks made spaces.
void startSceneProbe(QQuickWindow *window, const QString &directory);
