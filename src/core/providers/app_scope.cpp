#include "core/providers/app_scope.h"

#include "api/filters/counts.h"
#include "api/folders.h"
#include "api/import.h"
#include "api/tags/read.h"
#include "api/verification.h"
#include "api/assets/read.h"
#include "core/providers/center_filters_notifier.h"
#include "core/providers/current_filter_notifier.h"
#include "core/providers/filter_history.h"
#include "core/providers/folder_unlock_state.h"
#include "core/providers/grid_state.h"
#include "core/providers/media_versions.h"
#include "core/providers/runtime_context.h"
#include "core/providers/selection_providers.h"
#include "core/providers/smart_folder_state.h"
#include "core/providers/tag_providers.h"
#include "core/providers/tag_view_state.h"
#include "core/services/tag_operations.h"
#include "core/utils/asset_filter_ext.h"

#include <QLoggingCategory>
#include <QPixmapCache>

Q_LOGGING_CATEGORY(lcState, "quonta.core.state")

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

QCoro::Task<QString> readLibraryPath(bool bridgeReady)
{
    if (!bridgeReady)
        co_return QString();
    try {
        co_return co_await ::getLibraryPath();
    } catch (const std::exception &e) {
        const QString text = errorText(e);
        if (text.contains(QLatin1String("FileSystem not initialized")) || text.contains(QLatin1String("Database not initialized"))) {
            qCDebug(lcState).noquote() << "[LibraryPathProvider] Bridge not yet ready, returning empty path.";
            co_return QString();
        }
        throw AppException(QStringLiteral("Failed to get library path: ") + text);
    }
}

QCoro::Task<std::optional<Asset>> firstAssetOf(Tag tag)
{
    try {
        std::optional<QString> coverId = tag.coverAssetId;
        if ((!coverId || coverId->isEmpty()) && !tag.groupIds.isEmpty()) {
            coverId.reset();
            const QList<TagGroup> groups = co_await ::getAllTagGroups();
            for (const QString &groupId : tag.groupIds) {
                auto group = std::find_if(groups.begin(), groups.end(), [&](const TagGroup &g) { return g.id == groupId; });
                if (group != groups.end() && group->coverAssetId && !group->coverAssetId->isEmpty()) {
                    coverId = group->coverAssetId;
                    break;
                }
            }
        }
        if (coverId && !coverId->isEmpty()) {
            if (auto asset = co_await ::getAssetById(*coverId))
                co_return asset;
        }
        const QList<Asset> tagged = co_await ::searchAssetsByTag(tag.name);
        if (!tagged.isEmpty())
            co_return tagged.first();
    } catch (const std::exception &e) {
        qCDebug(lcState) << "tag cover lookup failed:" << e.what();
    }
    co_return std::nullopt;
}

QCoro::Task<int> assetCountOf(Tag tag)
{
    try {
        co_return int((co_await ::searchAssetsByTag(tag.name)).size());
    } catch (const std::exception &) {
        co_return tag.assetCount;
    }
}

} // namespace

AppScope::AppScope(std::shared_ptr<PreferencesStore> preferences, QObject *parent)
    : QObject(parent), m_globalSettings(std::move(preferences))
{
    // Plain state first: the notifiers below reach it through the scope.
    m_filterHistory = new FilterHistory(this);
    m_searchQuery = new SearchQuery(this);
    m_folderSelection = new FolderSelection(this);
    m_gridSelection = new GridSelectionNotifier(this);
    m_activeSmartFolder = new ActiveSmartFolder(this);
    m_tagViewState = new TagViewStateNotifier(this);
    m_smartFolderRefresh = new SmartFolderRefreshTrigger(this);
    m_thumbnailVersion = new VersionCounter(this);
    m_thumbnailVersion->setObjectName(QStringLiteral("thumbnailVersionProvider"));
    m_colorVersion = new VersionCounter(this);
    m_colorVersion->setObjectName(QStringLiteral("colorVersionProvider"));
    m_filter = new CurrentFilterNotifier(*this, this);
    m_centerFilters = new CenterFiltersNotifier(this);
    m_contextualSelection = new ContextualSelectionNotifier(this);
    m_localServer = new LocalServerState(this);
    m_layout = new LayoutMetrics(this);
    m_bridgeInitialization = new BridgeInitialization(this);
    m_unlockState = new FolderUnlockState(*this, this);
    m_tagClipboard = new TagClipboard(this);

    m_missingAssets = new AsyncProvider<QSet<QString>>(
        QStringLiteral("missingAssetsProvider"),
        []() -> QCoro::Task<QSet<QString>> {
            const QList<QString> ids = co_await ::verifyReferencedAssets();
            co_return QSet<QString>(ids.begin(), ids.end());
        },
        this);
    m_selectedAsset = new SelectedAsset(*this, this);
    m_assetGrid = new AssetGridNotifier(*this, this);
    m_assetById = std::make_unique<ProviderFamily<QString, AsyncProvider<std::optional<Asset>>>>(
        QStringLiteral("assetByIdProvider"),
        [](const QString &id) {
            return new AsyncProvider<std::optional<Asset>>(QStringLiteral("assetByIdProvider(%1)").arg(id),
                                                           [id]() { return ::getAssetById(id); });
        },
        FamilyLifetime::Kept);

    // ---- runtime context
    m_libraryPath = new AsyncProvider<QString>(
        QStringLiteral("libraryPathProvider"),
        [this]() { return readLibraryPath(m_bridgeInitialization->state()); }, this);
    m_libraryPath->watch(m_bridgeInitialization, &BridgeInitialization::stateChanged);
    m_libraryPathSync = new DerivedProvider<std::optional<QString>>(
        QStringLiteral("libraryPathSyncProvider"),
        [this]() -> std::optional<QString> {
            const auto &path = m_libraryPath->state();
            return path.hasValue() ? std::optional<QString>(path.value()) : std::nullopt;
        },
        this);
    m_libraryPathSync->watch(m_libraryPath, &AsyncProviderBase::stateChanged);

    // ---- settings
    m_knownLibraries = new AsyncProvider<QStringList>(
        QStringLiteral("knownLibrariesProvider"),
        [this]() { return m_globalSettings.getKnownLibraries(); }, this);
    m_knownLibraries->watch(&KnownLibrariesRefreshSignal::instance(), &KnownLibrariesRefreshSignal::changed);
    m_closePolicy = new DesktopClosePolicyController(m_globalSettings, [this] { return m_closePolicySync; }, this);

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
    m_recursiveCounts = std::make_unique<ProviderFamily<QString, AsyncProvider<FolderAssetCounts>>>(
        QStringLiteral("recursiveFolderAssetCountsProvider"),
        [this](const QString &id) {
            auto *p = new AsyncProvider<FolderAssetCounts>(QStringLiteral("recursiveFolderAssetCountsProvider(%1)").arg(id),
                                                           [id]() { return ::getRecursiveAssetCounts(id); });
            p->watch(m_unlockState, &FolderUnlockState::stateChanged);
            return p;
        },
        FamilyLifetime::Kept);

    // ---- sidebar filter lists
    m_mainFilters = new AsyncProvider<QList<FilterWithCount>>(
        QStringLiteral("mainFiltersProvider"),
        []() -> QCoro::Task<QList<FilterWithCount>> {
            qCDebug(lcState) << "Fetching the sidebar filter counts";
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
    m_mostlyUsedTags = new DerivedProvider<QList<Tag>>(
        QStringLiteral("mostlyUsedTagsProvider"),
        [this]() {
            const auto &all = m_allTags->state();
            if (!all.hasValue())
                return QList<Tag>();
            QList<Tag> sorted = all.value();
            std::stable_sort(sorted.begin(), sorted.end(), [](const Tag &a, const Tag &b) { return a.assetCount > b.assetCount; });
            return sorted.mid(0, 15);
        },
        this);
    m_mostlyUsedTags->watch(m_allTags, &AsyncProviderBase::stateChanged);
    m_tagGroups = new TagGroupNotifier(*this, this);
    m_tagOperations = std::make_unique<TagOperations>(*this);
    m_tagEditorOperations = std::make_unique<TagEditorOperations>(*this);
    m_sectionedTags = new AsyncProvider<TagSections>(QStringLiteral("sectionedTagsProvider"), buildTagSections, this);

    m_tagGroupNames = std::make_unique<ProviderFamily<QStringList, DerivedProvider<QStringList>>>(
        QStringLiteral("tagGroupNamesProvider"),
        [this](const QStringList &ids) {
            auto *p = new DerivedProvider<QStringList>(QStringLiteral("tagGroupNamesProvider"), [this, ids]() {
                if (ids.isEmpty())
                    return QStringList();
                const auto &groups = m_tagGroups->state();
                return namesOf(ids, groups.hasValue() ? groups.value() : QList<TagGroup>());
            });
            p->watch(m_tagGroups, &AsyncProviderBase::stateChanged);
            return p;
        },
        FamilyLifetime::AutoDispose);
    m_tagParentNames = std::make_unique<ProviderFamily<QStringList, DerivedProvider<QStringList>>>(
        QStringLiteral("tagParentNamesProvider"),
        [this](const QStringList &ids) {
            auto *p = new DerivedProvider<QStringList>(QStringLiteral("tagParentNamesProvider"), [this, ids]() {
                if (ids.isEmpty())
                    return QStringList();
                const auto &tags = m_tagsNotifier->state();
                return tags.hasValue() ? namesOf(ids, tags.value()) : ids;
            });
            p->watch(m_tagsNotifier, &AsyncProviderBase::stateChanged);
            return p;
        },
        FamilyLifetime::AutoDispose);
    m_tagCustomProperties = std::make_unique<ProviderFamily<TagCustomPropertiesKey, DerivedProvider<TagCustomProperties>>>(
        QStringLiteral("tagCustomPropertiesProvider"),
        [this](const TagCustomPropertiesKey &key) {
            auto *p = new DerivedProvider<TagCustomProperties>(QStringLiteral("tagCustomPropertiesProvider"), [this, key]() {
                if (!key.customData || key.customData->isEmpty() || key.groupIds.isEmpty())
                    return TagCustomProperties();
                const auto &groups = m_tagGroups->state();
                return tagCustomProperties(key.groupIds, key.customData,
                                           groups.hasValue() ? groups.value() : QList<TagGroup>());
            });
            p->watch(m_tagGroups, &AsyncProviderBase::stateChanged);
            return p;
        },
        FamilyLifetime::AutoDispose);
    m_tagFirstAsset = std::make_unique<ProviderFamily<TagKey, AsyncProvider<std::optional<Asset>>>>(
        QStringLiteral("tagFirstAssetProvider"),
        [](const TagKey &key) {
            return new AsyncProvider<std::optional<Asset>>(QStringLiteral("tagFirstAssetProvider(%1)").arg(key.tag.toString()),
                                                           [tag = key.tag]() { return firstAssetOf(tag); });
        },
        FamilyLifetime::AutoDispose);
    m_tagAssetCount = std::make_unique<ProviderFamily<TagKey, AsyncProvider<int>>>(
        QStringLiteral("tagAssetCountProvider"),
        [](const TagKey &key) {
            return new AsyncProvider<int>(QStringLiteral("tagAssetCountProvider(%1)").arg(key.tag.toString()),
                                          [tag = key.tag]() { return assetCountOf(tag); });
        },
        FamilyLifetime::Kept);
}

AppScope::~AppScope() = default;

AsyncProviderBase *AppScope::libraryPathProviderBase() const { return m_libraryPath; }
AsyncProviderBase *AppScope::mainFiltersProviderBase() const { return m_mainFilters; }
AsyncProviderBase *AppScope::tagFiltersProviderBase() const { return m_tagFilters; }
AsyncProviderBase *AppScope::foldersWithCountsProviderBase() const { return m_foldersWithCounts; }
AsyncProviderBase *AppScope::knownLibrariesProviderBase() const { return m_knownLibraries; }

std::optional<QString> AppScope::localizedLabel(const AssetFilter &filter, const QLocale &locale)
{
    const bool french = locale.language() == QLocale::French;
    const QList<FilterWithCount> *tags = nullptr;
    const QList<FolderWithCount> *folders = nullptr;
    if (filter.is<AssetFilter_ByTagId>())
        tags = m_tagFilters->state().valueOrNull();
    if (filter.is<AssetFilter_ByFolderId>())
        folders = m_foldersWithCounts->state().valueOrNull();
    return AssetFilterExt::label(filter, french, tags, folders);
}

DerivedProvider<QList<Tag>> *AppScope::recentTagsListSynchronousProvider()
{
    if (!m_recentTagsList) {
        auto *recent = recentTagsProvider();
        m_recentTagsList = new DerivedProvider<QList<Tag>>(
            QStringLiteral("recentTagsListSynchronousProvider"),
            [this, recent]() {
                const auto &all = m_allTags->state();
                QList<Tag> out;
                if (!all.hasValue() || all.value().isEmpty())
                    return out;
                QHash<QString, const Tag *> byId;
                for (const Tag &tag : all.value())
                    if (!byId.contains(tag.id))
                        byId.insert(tag.id, &tag);
                for (const QString &id : recent->state())
                    if (const Tag *tag = byId.value(id))
                        out.append(*tag);
                return out;
            },
            this);
        m_recentTagsList->watch(recent, &RecentTags::stateChanged);
        m_recentTagsList->watch(m_allTags, &AsyncProviderBase::stateChanged);
    }
    return m_recentTagsList;
}

RecentTags *AppScope::recentTagsProvider()
{
    if (!m_recentTags)
        m_recentTags = new RecentTags(this);
    return m_recentTags;
}

TagExpansion *AppScope::tagExpansionProvider()
{
    if (!m_tagExpansion)
        m_tagExpansion = new TagExpansion(this);
    return m_tagExpansion;
}

void AppScope::setAssetGrid(AssetGridNotifier *grid)
{
    if (grid == m_assetGrid)
        return;
    grid->setParent(this);
    delete m_assetGrid;
    m_assetGrid = grid;
}

void AppScope::clearDecodedImageCache()
{
    if (m_clearImageCache)
        m_clearImageCache();
    else
        QPixmapCache::clear();
}

void AppScope::onLibrarySwitch(QObject *owner, std::function<void()> reset)
{
    m_resets.append({owner, std::move(reset)});
}

void AppScope::resetForLibrarySwitch()
{
    ++m_libraryEpoch;
    // Nothing of the previous library may act on the next one: its folder passwords and the
    // chips that hold its tag and folder ids go with it.
    m_unlockState->forgetAll();
    m_centerFilters->clear();

    m_filterHistory->clear();
    m_filter->reset();
    m_searchQuery->clear();
    m_folderSelection->reset();
    m_selectedAsset->reset();
    for (AsyncProviderBase *p : std::initializer_list<AsyncProviderBase *>{
             m_mainFilters, m_tagFilters, m_foldersWithCounts, m_libraryPath, m_knownLibraries, m_allTags,
             m_starredTags, m_uncategorizedTags, m_sectionedTags, m_tagGroups})
        p->invalidate();

    for (qsizetype i = 0; i < m_resets.size();) {
        if (!m_resets[i].owner) {
            m_resets.removeAt(i);
            continue;
        }
        m_resets[i].run();
        ++i;
    }
    emit librarySwitched();
}
