#include "recent_folders_notifier.h"

#include "core/folders/folders_scope.h"
#include "core/providers/app_scope.h"
#include "core/settings/settings_scope.h"
#include "core/settings/settings_store.h"
#include "core/utils/signal_wait.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRecentFolders, "quonta.sidebar.recent")

RecentFoldersNotifier &RecentFoldersNotifier::of(AppScope &scope)
{
    if (auto *existing = scope.findChild<RecentFoldersNotifier *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new RecentFoldersNotifier(scope, SettingsScope::of(scope).store(), &scope);
}

RecentFoldersNotifier::RecentFoldersNotifier(AppScope &scope, std::shared_ptr<SettingsStore> store, QObject *parent)
    : QObject(parent), m_scope(scope), m_store(std::move(store))
{
    setObjectName(QStringLiteral("recentFoldersProvider"));
    QPointer<AppScope> guard(&scope);
    m_objects = new AsyncProvider<QList<FolderTree::RecentFolder>>(
        QStringLiteral("recentFoldersObjectsProvider"),
        [this, guard]() -> QCoro::Task<QList<FolderTree::RecentFolder>> {
            if (!guard)
                co_return {};
            const QStringList ids = m_ids;
            // Without a folder tree (it failed) nothing resolves.
            QList<FolderWithCount> tree;
            try {
                auto reading = FoldersScope::of(*guard).foldersWithCountsProvider()->future();
                tree = co_await reading;
            } catch (const std::exception &) {
                co_return {};
            }
            co_return FolderTree::resolveRecentFolders(tree, ids);
        },
        this);
    m_objects->watch(this, &RecentFoldersNotifier::stateChanged);
    followFolderTree();
    // The list in memory belongs to the library it was read from: the next one's is read at once.
    scope.onLibrarySwitch(this, [this] {
        followFolderTree();
        m_ids.clear();
        emit stateChanged();
        load(++m_generation);
    });
    load(m_generation);
}

void RecentFoldersNotifier::followFolderTree()
{
    m_objects->watch(FoldersScope::of(m_scope).foldersWithCountsProvider(), &AsyncProviderBase::stateChanged);
    m_objects->invalidate();
}

QCoro::Task<void> RecentFoldersNotifier::load(quint64 generation)
{
    QPointer<RecentFoldersNotifier> self(this);
    m_loading = true;
    std::optional<QString> stored;
    try {
        if (m_store) {
            auto reading = m_store->getSetting(kRecentFoldersSettingKey);
            stored = co_await reading;
        }
    } catch (const std::exception &e) {
        qCDebug(lcRecentFolders) << "The recent folders could not be read:" << e.what();
    }
    if (!self || generation != m_generation)
        co_return;
    m_loading = false;
    m_ids = stored ? FolderTree::decodeRecentFolderIds(*stored) : QStringList();
    emit stateChanged();
}

QCoro::Task<void> RecentFoldersNotifier::addRecentFolder(QString folderId)
{
    QPointer<RecentFoldersNotifier> self(this);
    // A choice made while the library's list is read waits for it.
    // The wait is built in a statement of its own: GCC 12 destroys a lambda's copied captures
    // twice when the lambda is made inside the awaited expression, and a QPointer destroyed
    // twice frees the object's guard block while the object lives.
    while (self && m_loading) {
        auto loaded = quonta::signalUntil(this, &RecentFoldersNotifier::stateChanged, [self] { return !self || !self->m_loading; });
        co_await loaded;
    }
    if (!self)
        co_return;
    m_ids = FolderTree::withRecentFolder(m_ids, folderId);
    emit stateChanged();
    if (!m_store)
        co_return;
    try {
        auto writing = m_store->setSetting(kRecentFoldersSettingKey, FolderTree::encodeRecentFolderIds(m_ids));
        co_await writing;
    } catch (const std::exception &e) {
        qCDebug(lcRecentFolders) << "The recent folders could not be stored:" << e.what();
    }
}
