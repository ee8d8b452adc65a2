// What the running application knows about itself: whether the engine finished starting, the
// address of its loopback API, the path of the open library. Window state, a child of the
// AppScope; the library path reads again when a switch replaces the library scope.
#pragma once

#include "core/providers/provider.h"

#include <QObject>
#include <optional>

class AppScope;
class BridgeInitialization;
class LocalServerState;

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

private:
    BridgeInitialization *m_bridgeInitialization = nullptr;
    LocalServerState *m_localServer = nullptr;
    AsyncProvider<QString> *m_libraryPath = nullptr;
    DerivedProvider<std::optional<QString>> *m_libraryPathSync = nullptr;
};
