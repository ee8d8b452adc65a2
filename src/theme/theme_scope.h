// Wires the theme to a window's scope: the theme follows the scope's open library.
#pragma once

class AppScope;
class ThemeNotifier;

// Makes the scope's theme provider: a ThemeNotifier over the open library's settings that is
// rebuilt whenever the library path changes (default theme at once, then the library's own),
// installed as what the QML `Theme` singleton shows. The scope owns it. Call once at start-up,
// after the scope exists and before the first view loads.
ThemeNotifier *installThemeProvider(AppScope &scope);
