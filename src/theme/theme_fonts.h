// The typefaces the theme's text styles name, carried inside the program so that every
// weight the styles use is there whatever the desktop has installed.
#pragma once


// Registers the bundled Inter weights (400 to 800) with the application's font database and
// makes Inter the application's default family, as the theme's text styles expect. Call once
// at start-up, after the application object exists and before the first view loads; later
// calls do nothing. Returns how many font files were registered; one that fails to load is
// logged and skipped.
int registerThemeFonts();

#include <QFont>
#include <vector>

// Loads the text engines of Inter at the sizes and weights the views use, on the calling
// thread, and returns fonts that hold them. Each engine costs a font-matching pass the first
// time a text asks for it; start-up calls this while this thread would otherwise wait for the
// QML loader, and keeps the result until the first frame, so the views find them loaded.
std::vector<QFont> loadThemeFontEngines();
