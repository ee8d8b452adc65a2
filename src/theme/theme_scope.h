// Wires the theme to a window's scope: the theme follows the scope's open library.
#pragma once

class AppScope;
class Theme;
class ThemeNotifier;

// Makes the scope's theme provider: a ThemeNotifier over the open library's settings that is
// rebuilt whenever the library path changes (default theme at once, then the library's own),
// installed as what `theme` (the window's, which QML's `Theme` singleton faces) shows. The scope
// owns it. Call once per window, after the scope exists and before the first view loads.
ThemeNotifier *installThemeProvider(AppScope &scope, Theme &theme);
