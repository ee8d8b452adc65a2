#include "core/library/library_scope.h"

#include "api/assets/read.h"
#include "api/filters/counts.h"
#include "api/folders.h"
#include "api/tags/read.h"
#include "api/verification.h"
#include "core/folders/folder_unlock_state.h"
#include "core/tags/tag_providers.h"
#include "core/utils/asset_filter_ext.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLibraryState, "quonta.core.library")

namespace {

QHash<QString, QString> toHash(const EngineMap<QString, QString> &map)
{
    QHash<QString, QString> out;
    for (const auto &[k, v] : map)
        out.insert(k, v);
    return out;
}

QHash<QString, qint64> toHash(const EngineMap<QString, qint64> &map)
{
    QHash<QString, qint64> out;
    for (const auto &[k, v] : map)
        out.insert(k, v);
    return out;
}

} // namespace

LibraryScope::LibraryScope(AppScope &scope) : QObject(nullptr), m_scope(scope)
{
    setObjectName(QStringLiteral("libraryScope"));
}

LibraryScope::~LibraryScope() = default;

void LibraryScope::build()
{
    m_unlockState = new FolderUnlockState(m_scope, this);

    // ---- folders: every read shows protected folders as the unlock state allows
    m_foldersWithCounts = new AsyncProvider<QList<FolderWithCount>>(
        QStringLiteral("foldersWithCountsProvider"),
        []() -> QCoro::Task<QList<FolderWithCount>> {
            const QList<Folder> tree = co_await ::getFolderTree();
            const auto counts = co_await ::getFolderAssetCounts();
            const auto thumbnails = co_await ::getFolderLatestThumbnails();
            co_return FolderWithCount::buildTree(tree, toHash(counts), toHash(thumbnails));
        },
        this);
    m_foldersWithCounts->watch(m_unlockState, &FolderUnlockState::stateChanged);
    m_folders = new AsyncProvider<QList<Folder>>(QStringLiteral("foldersProvider"), []() { return ::getFolderTree(); }, this);
    m_folders->watch(m_unlockState, &FolderUnlockState::stateChanged);

    // ---- sidebar filter lists
    m_mainFilters = new AsyncProvider<QList<FilterWithCount>>(
        QStringLiteral("mainFiltersProvider"),
        []() -> QCoro::Task<QList<FilterWithCount>> {
            qCDebug(lcLibraryState) << "Fetching the sidebar filter counts";
            co_return co_await ::getFiltersWithCounts();
        },
        this);
    m_mainFilters->watch(m_unlockState, &FolderUnlockState::stateChanged);
    m_tagFilters = new AsyncProvider<QList<FilterWithCount>>(
        QStringLiteral("tagFiltersProvider"),
        []() -> QCoro::Task<QList<FilterWithCount>> {
            QList<FilterWithCount> out;
            const QList<Tag> tags = co_await ::getAllTags();
            for (const Tag &tag : tags)
                out.append(FilterWithCount{AssetFilter::byTagId(tag.id), tag.name, tag.assetCount, QStringLiteral("local_offer")});
            co_return out;
        },
        this);

    // ---- tags
    m_allTags = new AsyncProvider<QList<Tag>>(QStringLiteral("allTagsProvider"), []() { return ::getAllTags(); }, this);
    m_tags = new AsyncProvider<QList<Tag>>(QStringLiteral("tagsProvider"), []() { return ::getAllTags(); }, this);
    m_tagsNotifier = new TagsNotifier(m_tags, this);
    m_starredTags = new AsyncProvider<QList<Tag>>(QStringLiteral("starredTagsProvider"), []() { return ::getStarredTags(); }, this);
    m_uncategorizedTags = new AsyncProvider<QList<Tag>>(QStringLiteral("uncategorizedTagsProvider"),
                                                        []() { return ::getUncategorizedTags(); }, this);
    m_tagSearch = std::make_unique<ProviderFamily<QString, AsyncProvider<QList<Tag>>>>(
        QStringLiteral("tagSearchProvider"),
        [](const QString &query) {
            return new AsyncProvider<QList<Tag>>(QStringLiteral("tagSearchProvider(%1)").arg(query), [query]() {
                return query.trimmed().isEmpty() ? ::getAllTags() : ::searchTags(query);
            });
        },
        FamilyLifetime::Kept);
    m_tagsInGroup = std::make_unique<ProviderFamily<QString, AsyncProvider<QList<Tag>>>>(
        QStringLiteral("tagsInGroupProvider"),
        [](const QString &groupId) {
            return new AsyncProvider<QList<Tag>>(QStringLiteral("tagsInGroupProvider(%1)").arg(groupId),
                                                 [groupId]() { return ::getTagsInGroup(groupId); });
        },
        FamilyLifetime::Kept);
    m_tagGroups = new TagGroupNotifier(m_scope, this);
    m_sectionedTags = new AsyncProvider<TagSections>(QStringLiteral("sectionedTagsProvider"), buildTagSections, this);

    // ---- assets
    m_missingAssets = new AsyncProvider<QSet<QString>>(
        QStringLiteral("missingAssetsProvider"),
        []() -> QCoro::Task<QSet<QString>> {
            const QList<QString> ids = co_await ::verifyReferencedAssets();
            co_return QSet<QString>(ids.begin(), ids.end());
        },
        this);
    m_assetById = std::make_unique<ProviderFamily<QString, AsyncProvider<std::optional<Asset>>>>(
        QStringLiteral("assetByIdProvider"),
        [](const QString &id) {
            return new AsyncProvider<std::optional<Asset>>(QStringLiteral("assetByIdProvider(%1)").arg(id),
                                                           [id]() { return ::getAssetById(id); });
        },
        FamilyLifetime::Kept);
}

RecentTags *LibraryScope::recentTagsProvider()
{
    if (!m_recentTags)
        m_recentTags = new RecentTags(this);
    return m_recentTags;
}

TagExpansion *LibraryScope::tagExpansionProvider()
{
    if (!m_tagExpansion)
        m_tagExpansion = new TagExpansion(this);
    return m_tagExpansion;
}

QList<ProviderFamilyBase *> LibraryScope::families() const
{
    return {m_tagSearch.get(), m_tagsInGroup.get(), m_assetById.get()};
}

void LibraryScope::retire()
{
    // The passwords of the previous library must not wait for the deferred delete.
    // Builds still running settle into the retired providers, which no accessor reaches any more.
    m_unlockState->blockSignals(true);
    m_unlockState->forgetAll();
    deleteLater();
}
