// What the running application knows about itself: whether the engine finished starting, the
// address of its loopback API, the path of the open library. Window state, a child of the
// AppScope; the library path reads again when a switch replaces the library scope.
#pragma once

#include "core/providers/provider.h"

#include <QObject>
#include <optional>

class AppScope;
class BridgeInitialization;
class DesktopSessions;
class PreviewCacheService;
class LocalServerState;
class LayoutMetrics;

class RuntimeScope : public QObject {
    Q_OBJECT

public:
    static RuntimeScope &of(const AppScope &scope);
    explicit RuntimeScope(AppScope &scope);

    BridgeInitialization *bridgeInitializationProvider() const { return m_bridgeInitialization; }
    LocalServerState *localServerStateProvider() const { return m_localServer; }
    AsyncProvider<QString> *libraryPathProvider() const { return m_libraryPath; }
    // The library path once read; nothing while it loads or failed.
    DerivedProvider<std::optional<QString>> *libraryPathSyncProvider() const { return m_libraryPathSync; }
    // The desktop session values the engine handed out to this process, by library id.
    DesktopSessions *desktopSessions() const { return m_desktopSessions; }
    // The process's one queue of preview requests; it outlives library switches (its keys name
    // the library) and is reset after imports that rewrite many assets.
    PreviewCacheService *previewCacheService() const { return m_previewCache; }
    // The home page's measured panes (the center pane's offset and width, the left pane's
    // width), which the title bar and the hover previews align with.
    LayoutMetrics *layoutMetricsProvider() const { return m_layoutMetrics; }

private:
    BridgeInitialization *m_bridgeInitialization = nullptr;
    LocalServerState *m_localServer = nullptr;
    AsyncProvider<QString> *m_libraryPath = nullptr;
    DerivedProvider<std::optional<QString>> *m_libraryPathSync = nullptr;
    DesktopSessions *m_desktopSessions = nullptr;
    PreviewCacheService *m_previewCache = nullptr;
    LayoutMetrics *m_layoutMetrics = nullptr;
};
