/*
 * Owns what a window needs for smart folders: the list, the pins, a count per folder and the
 * editor. The store is a child of its AppScope, and of() creates it on first use. Engine calls run
 * through SmartFolderCalls, and a successful change invalidates the list so that it reloads. List
 * reloads, the refresh trigger and folder unlocking all emit countInputsChanged, which the count
 * providers watch. A library switch resets the parts in a fixed order.
 */
#include "smart_folders_store.h"

#include "smart_folder_hud.h"

#include "api/smart_folders.h"
#include "core/folders/folder_unlock_state.h"
#include "core/folders/folders_scope.h"
#include "core/providers/app_scope.h"
#include "core/settings/settings_scope.h"
#include "core/settings/settings_store.h"
#include "core/smart_folders/smart_folder_queries.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/smart_folders/smart_folders_scope.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSmartFolders, "quonta.smartfolders")

namespace {
// One setting holds all pins as ids joined by commas, so an id must not contain a comma or outer
// spaces. The UUIDs made by the editor's save have neither.
const QString kPinnedKey = QStringLiteral("pinned_smart_folders");
}

SmartFolderCalls SmartFolderCalls::engine()
{
    // Designated initializers must follow the order in which the struct declares its fields; a
    // field moved there has to move here too.
    return {
        .getAll = [] { return api::getAllSmartFolders(); },
        .create = [](SmartFolder f) { return api::createSmartFolder(std::move(f)); },
        .update = [](SmartFolder f) { return api::updateSmartFolder(std::move(f)); },
        .remove = [](QString id) { return api::deleteSmartFolder(std::move(id)); },
        .count = [](QList<SmartFolderQuery> q) { return api::countSmartFolderQueries(std::move(q)); },
        .execute = [](QList<SmartFolderQuery> q) { return api::executeSmartFolderQueries(std::move(q)); },
    };
}

// ---- the list

SmartFolders::SmartFolders(std::function<const SmartFolderCalls &()> calls, QObject *parent)
    : AsyncProvider<QList<SmartFolder>>(
          QStringLiteral("smartFoldersProvider"),
          [calls]() -> QCoro::Task<QList<SmartFolder>> {
              // Asks for the call set at each load instead of keeping it. The lambda has its own
              // copy of calls because the base is built before m_calls takes the parameter over.
              auto all = calls().getAll();
              co_return co_await all;
          },
          parent)
    , m_calls(std::move(calls))
{
    // Remembers the latest list that arrived. A state without a value leaves m_lastLoaded as it
    // was.
    connect(this, &AsyncProviderBase::stateChanged, this, [this] {
        if (const auto *list = peek().valueOrNull())
            m_lastLoaded = *list;
    });
}

// The list is invalidated only after the engine has succeeded. An exception skips that and reaches
// the caller, such as the editor's save. The guard is needed as this object may be destroyed
// during the wait.
QCoro::Task<void> SmartFolders::create(SmartFolder folder)
{
    QPointer<SmartFolders> self(this);
    auto call = m_calls().create(std::move(folder));
    co_await call;
    if (self)
        self->invalidate();
}

QCoro::Task<void> SmartFolders::updateFolder(SmartFolder folder)
{
    QPointer<SmartFolders> self(this);
    auto call = m_calls().update(std::move(folder));
    co_await call;
    if (self)
        self->invalidate();
}

QCoro::Task<void> SmartFolders::remove(QString id)
{
    QPointer<SmartFolders> self(this);
    auto call = m_calls().remove(std::move(id));
    co_await call;
    if (self)
        self->invalidate();
}

// ---- pins

PinnedSmartFoldersController::PinnedSmartFoldersController(std::function<std::shared_ptr<SettingsStore>()> store,
                                                           QObject *parent)
    : QObject(parent), m_store(std::move(store))
{
}

// Drops empty pieces and outer spaces: "a, ,b," gives a and b. A missing setting gives an empty
// list; duplicates are kept.
QStringList PinnedSmartFoldersController::parse(const std::optional<QString> &stored)
{
    QStringList out;
    if (!stored)
        return out;
    for (const QString &piece : stored->split(QLatin1Char(',')))
        if (!piece.trimmed().isEmpty())
            out.append(piece.trimmed());
    return out;
}

// Works on its own copy and keeps the order of pinning: toggling a in [a, b] gives [b], toggling c
// gives [a, b, c].
QStringList PinnedSmartFoldersController::toggled(QStringList pins, const QString &id)
{
    if (const qsizetype i = pins.indexOf(id); i >= 0)
        pins.removeAt(i);
    else
        pins.append(id);
    return pins;
}

const QStringList &PinnedSmartFoldersController::state()
{
    if (!m_loaded) {
        // Set before load, which starts running at once and may emit stateChanged; a listener
        // calling state() from there would otherwise start a second load. The flag means that
        // loading has begun, not that it has finished.
        m_loaded = true;
        load();
    }
    return m_state;
}

void PinnedSmartFoldersController::invalidate()
{
    // A load still running sees the new generation and returns without touching anything, so
    // m_loading has to be cleared here.
    ++m_generation;
    m_loaded = false;
    m_loading = false;
    m_togglesDuringLoad.clear();
    // Comes last because a listener may call state() at once, which then starts a fresh load on
    // fully reset fields.
    publish({});
}

void PinnedSmartFoldersController::publish(QStringList pins)
{
    // An equal list sends no signal, so reading back the same pins does not disturb the listeners.
    if (pins == m_state)
        return;
    m_state = std::move(pins);
    emit stateChanged();
}

QCoro::Task<void> PinnedSmartFoldersController::load()
{
    QPointer<PinnedSmartFoldersController> self(this);
    const quint64 generation = m_generation;
    m_loading = true;
    QStringList loaded;
    try {
        std::shared_ptr<SettingsStore> store = m_store();
        auto read = store->getSetting(kPinnedKey);
        loaded = parse(co_await read);
    } catch (const std::exception &e) {
        qCDebug(lcSmartFolders).noquote() << "Failed to load pinned smart folders: " + QString::fromUtf8(e.what());
    }
    // A result from before an invalidate is dropped, since it may belong to the former library.
    if (!self || generation != self->m_generation)
        co_return;
    m_loading = false;
    // What the user toggled while the stored pins loaded goes over them, and is stored.
    const auto toggles = std::exchange(m_togglesDuringLoad, {});
    for (const auto &[id, pinned] : toggles)
        if (loaded.contains(id) != pinned)
            loaded = toggled(loaded, id);
    publish(loaded);
    if (!toggles.isEmpty())
        save(loaded);
}

QCoro::Task<void> PinnedSmartFoldersController::togglePin(QString id)
{
    // Makes sure a load has begun, so a toggle made before the first read is merged with the
    // stored pins.
    state();
    const QStringList next = toggled(m_state, id);
    // Shown at once, before anything is stored.
    publish(next);
    if (m_loading) {
        // Saving now would overwrite the stored pins with a list that lacks them, so the wanted
        // state is noted and load merges and saves it.
        m_togglesDuringLoad.append({id, next.contains(id)});
        co_return;
    }
    auto saving = save(next);
    co_await saving;
}

QCoro::Task<void> PinnedSmartFoldersController::save(QStringList pins)
{
    QPointer<PinnedSmartFoldersController> self(this);
    const quint64 generation = m_generation;
    try {
        std::shared_ptr<SettingsStore> store = m_store();
        // No pins means no setting: the key is deleted, and parse reads a missing value as an
        // empty list.
        if (pins.isEmpty()) {
            auto del = store->deleteSetting(kPinnedKey);
            co_await del;
        } else {
            auto set = store->setSetting(kPinnedKey, pins.join(QLatin1Char(',')));
            co_await set;
        }
    } catch (const std::exception &e) {
        qCDebug(lcSmartFolders).noquote() << "Failed to save pinned smart folders: " + QString::fromUtf8(e.what());
        // After a failed write the pins are read again, so the display returns to what is really
        // stored. This is skipped if an invalidate came in between.
        if (self && generation == self->m_generation)
            self->load();
    }
}

// ---- the store

SmartFoldersStore &SmartFoldersStore::of(AppScope &scope)
{
    // Searches direct children only, so a store belonging to an object deeper in the tree is not
    // taken for this scope's own.
    if (auto *existing = scope.findChild<SmartFoldersStore *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    // Not a leak: the constructor makes the scope its parent, which deletes it and lets the next
    // call find it.
    return *new SmartFoldersStore(scope);
}

SmartFoldersStore::SmartFoldersStore(AppScope &scope) : QObject(&scope), m_scope(&scope), m_calls(SmartFolderCalls::engine())
{
    setObjectName(QStringLiteral("smartFoldersStore"));
    m_folders = new SmartFolders([this]() -> const SmartFolderCalls & { return m_calls; }, this);
    QPointer<AppScope> guard(&scope);
    m_pins = new PinnedSmartFoldersController(
        [guard]() -> std::shared_ptr<SettingsStore> {
            // The pins may ask for the store after the scope has gone. The exception is caught in
            // their load and save, which log it.
            if (!guard)
                throw std::runtime_error("The window is gone");
            return SettingsScope::of(*guard).store();
        },
        this);
    m_counts = std::make_unique<ProviderFamily<QString, AsyncProvider<qint64>>>(
        QStringLiteral("smartFolderTreeCountProvider"),
        [this](const QString &id) {
            auto *count = new AsyncProvider<qint64>(
                QStringLiteral("smartFolderTreeCountProvider(%1)").arg(id),
                [this, id]() -> QCoro::Task<qint64> {
                    // Watch the list (its first read loads it); until it has loaded, no count.
                    m_folders->read();
                    const QList<SmartFolder> all = m_folders->currentList();
                    const auto it = std::find_if(all.cbegin(), all.cend(), [&](const SmartFolder &f) { return f.id == id; });
                    // Reached for an unknown id as well as for a list that has not loaded yet;
                    // once the list settles, countInputsChanged fires.
                    if (it == all.cend())
                        co_return 0;
                    auto count = m_calls.count(SmartFolderQueries::effective(*it, all));
                    co_return co_await count;
                });
            // Ties the count to the shared signal, so a single emit reaches the counts of all
            // folders in use.
            count->watch(this, &SmartFoldersStore::countInputsChanged);
            return count;
        },
        FamilyLifetime::AutoDispose);
    // The editor receives this store while it is still being built; its constructor just keeps the
    // reference.
    m_hud = new SmartFolderHud(scope, *this, this);
    connect(SmartFoldersScope::of(scope).smartFolderRefreshTriggerProvider(), &SmartFolderRefreshTrigger::stateChanged,
            this, &SmartFoldersStore::countInputsChanged);
    connect(m_folders, &AsyncProviderBase::stateChanged, this, [this] {
        // A reload that settles changes the counts; its loading step does not.
        if (!m_folders->isLoading())
            emit countInputsChanged();
    });
    // Called once for the current library and again after each switch, which looks up the unlock
    // state anew.
    followLibrary();
    connect(&scope, &AppScope::librarySwitched, this, &SmartFoldersStore::followLibrary);
    scope.onLibrarySwitch(this, [this] { resetForLibrarySwitch(); });
}

SmartFoldersStore::~SmartFoldersStore() = default;

std::shared_ptr<AsyncProvider<qint64>> SmartFoldersStore::smartFolderTreeCountProvider(const QString &id)
{
    return m_counts->get(id);
}

void SmartFoldersStore::followLibrary()
{
    // Drops the former connection first, so repeated switches do not stack up signals. On the
    // first call the handle is empty and this does nothing.
    disconnect(m_unlockConnection);
    if (!m_scope)
        return;
    m_unlockConnection = connect(FoldersScope::of(*m_scope).folderUnlockStateProvider(), &FolderUnlockState::stateChanged,
                                 this, &SmartFoldersStore::countInputsChanged);
}

void SmartFoldersStore::resetForLibrarySwitch()
{
    // In this order: the list, the active folder, the editor, the counter, the pins.
    m_folders->invalidate();
    if (m_scope)
        SmartFoldersScope::of(*m_scope).activeSmartFolderProvider()->setState(std::nullopt);
    // Uses reset and not close, because closing an open editor would make the grid refresh.
    m_hud->reset();
    if (m_scope)
        SmartFoldersScope::of(*m_scope).smartFolderRefreshTriggerProvider()->reset();
    // Also discards toggles noted during a load, so they are not written to the next library's
    // settings.
    m_pins->invalidate();
    qCInfo(lcSmartFolders) << "smart folder providers invalidated";
}
