// How one window process is put together from its parts: the state scope with its stores, the
// hooks the features install into its domains, and the library flow, all handed to the shell.
// The process entry makes the window and its services; this is where they meet the state.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class AppInitializationController;
class AppRouter;
class AppScope;
class DecodedImageCache;
class DialogHost;
class FirstLaunch;
class IconResolver;
class QJSEngine;
class LibraryStart;
class PreferencesStore;
class SettingsStore;
class Shell;
class WindowService;
class WindowUi;

namespace composition {

// What the window's state reaches outside itself.
struct ScopeParts {
    std::shared_ptr<PreferencesStore> preferences;
    // The library's settings; the engine's when not given.
    std::shared_ptr<SettingsStore> settings;
    WindowService *windowService = nullptr;
    WindowUi *ui = nullptr;
    IconResolver *icons = nullptr;
    DecodedImageCache *images = nullptr;
};

// The window's state with every feature hook in place; `owner` owns it.
AppScope *composeScope(const ScopeParts &parts, QObject *owner);

struct WindowParts {
    ScopeParts scope;
    AppRouter *router = nullptr;
    DialogHost *dialogs = nullptr;
    Shell *shell = nullptr;
    // The window's QML engine: the settings window's context is handed to it.
    QJSEngine *qml = nullptr;
    // A pack named on the command line, imported once the window is routed.
    QString packPath;
};

struct ComposedWindow {
    AppScope *scope = nullptr;
    FirstLaunch *firstLaunch = nullptr;
    AppInitializationController *root = nullptr;
    LibraryStart *libraryStart = nullptr;
};

// The scope, the first-launch gate, the library start and switch, the settings window's context
// (handed to the QML engine) and the engine's events, handed to the shell; the events start flowing at once, acted on once the gate has an answer. `owner`
// owns everything made.
ComposedWindow composeWindow(const WindowParts &parts, QObject *owner);

} // namespace composition
