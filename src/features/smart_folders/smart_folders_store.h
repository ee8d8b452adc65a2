// The smart folders of the open library: the list with its create, update and delete, the
// sidebar's match count of each folder, the pinned ids, and the editor. One per window, made
// on first use; a library switch reads everything again from the new library.
#pragma once

#include "core/providers/provider.h"
#include "engine_types_assets.h"
#include "engine_types_smart_folders.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class AppScope;
class SettingsStore;
class SmartFolderHud;

// The engine calls of smart folders; tests script them.
struct SmartFolderCalls {
    std::function<QCoro::Task<QList<SmartFolder>>()> getAll;
    std::function<QCoro::Task<void>(SmartFolder)> create;
    std::function<QCoro::Task<void>(SmartFolder)> update;
    std::function<QCoro::Task<void>(QString)> remove;
    std::function<QCoro::Task<qint64>(QList<SmartFolderQuery>)> count;
    std::function<QCoro::Task<QList<Asset>>(QList<SmartFolderQuery>)> execute;
    static SmartFolderCalls engine();
};

class SmartFolders : public AsyncProvider<QList<SmartFolder>> {
    Q_OBJECT

public:
    SmartFolders(std::function<const SmartFolderCalls &()> calls, QObject *parent);

    // Each stores through the engine, then reads the list again; an error reaches the caller
    // and leaves the list as it was.
    QCoro::Task<void> create(SmartFolder folder);
    QCoro::Task<void> updateFolder(SmartFolder folder);
    QCoro::Task<void> remove(QString id);
    // The list when loaded, the last loaded one while a reload runs or after it failed, else empty.
    QList<SmartFolder> currentList() const { return m_lastLoaded; }

private:
    std::function<const SmartFolderCalls &()> m_calls;
    QList<SmartFolder> m_lastLoaded;
};

// The pinned smart-folder ids in pin order, stored as "pinned_smart_folders".
class PinnedSmartFoldersController : public QObject {
    Q_OBJECT

public:
    PinnedSmartFoldersController(std::function<std::shared_ptr<SettingsStore>()> store, QObject *parent);

    // The first read starts the load; empty until it ends.
    const QStringList &state();
    bool isPinned(const QString &id) { return state().contains(id); }
    QCoro::Task<void> togglePin(QString id);
    // Forgets the pins and reads them again on the next read (a library switch).
    void invalidate();

    static QStringList parse(const std::optional<QString> &stored);
    static QStringList toggled(QStringList pins, const QString &id);

signals:
    void stateChanged();

private:
    QCoro::Task<void> load();
    QCoro::Task<void> save(QStringList pins);
    void publish(QStringList pins);

    std::function<std::shared_ptr<SettingsStore>()> m_store;
    QStringList m_state;
    bool m_loaded = false;
    bool m_loading = false;
    quint64 m_generation = 0;
    // Pins set or cleared while the stored ones load: applied over the loaded list.
    QList<std::pair<QString, bool>> m_togglesDuringLoad;
};

class SmartFoldersStore : public QObject {
    Q_OBJECT

public:
    static SmartFoldersStore &of(AppScope &scope);
    explicit SmartFoldersStore(AppScope &scope);
    ~SmartFoldersStore() override;

    SmartFolders *smartFoldersProvider() const { return m_folders; }
    // The number of assets in the folder with that id, its ancestors' rules included; 0 for an
    // id the list does not hold. Kept while a holder keeps the pointer.
    std::shared_ptr<AsyncProvider<qint64>> smartFolderTreeCountProvider(const QString &id);
    PinnedSmartFoldersController *pinnedSmartFoldersProvider() const { return m_pins; }
    SmartFolderHud *smartFolderHudProvider() const { return m_hud; }

    const SmartFolderCalls &calls() const { return m_calls; }
    void setCalls(SmartFolderCalls calls) { m_calls = std::move(calls); }

signals:
    // A count's inputs changed: the refresh counter, the unlock state or the list.
    void countInputsChanged();

private:
    void followLibrary();
    void resetForLibrarySwitch();

    QPointer<AppScope> m_scope;
    SmartFolderCalls m_calls;
    SmartFolders *m_folders = nullptr;
    PinnedSmartFoldersController *m_pins = nullptr;
    SmartFolderHud *m_hud = nullptr;
    std::unique_ptr<ProviderFamily<QString, AsyncProvider<qint64>>> m_counts;
    QMetaObject::Connection m_unlockConnection;
};
