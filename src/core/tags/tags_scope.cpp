/*
 * Creates the tag providers of one open library and ties their reloads together. Each list
 * provider wraps one engine read, and the families make a provider per query, group or tag name.
 * Two chains link them: the mirrored list follows the plain tag list, and a new value in the list
 * of all tags makes the per-name asset counts stale. Everything hangs on this object, which is a
 * child of the library's object and goes with it.
 */
#include "core/tags/tags_scope.h"

#include "api/tags/read.h"
#include "core/library/library_scope.h"
#include "core/providers/app_scope.h"
#include "core/providers/scope_part.h"
#include "core/tags/tag_providers.h"

TagsScope &TagsScope::of(const AppScope &scope)
{
    // Needs an open library: the result of library() is dereferenced as it is.
    return scopePart(scope.library()->domains().tags);
}

TagsScope::TagsScope(AppScope &scope, QObject *library) : QObject(library)
{
    setObjectName(QStringLiteral("tags"));
    m_allTags = new AsyncProvider<QList<Tag>>(QStringLiteral("allTagsProvider"), []() { return api::getAllTags(); }, this);
    m_tags = new AsyncProvider<QList<Tag>>(QStringLiteral("tagsProvider"), []() { return api::getAllTags(); }, this);
    // Must come after m_tags, since the notifier connects to its source in its constructor.
    m_tagsNotifier = new TagsNotifier(m_tags, this);
    m_starredTags = new AsyncProvider<QList<Tag>>(QStringLiteral("starredTagsProvider"), []() { return api::getStarredTags(); }, this);
    m_uncategorizedTags = new AsyncProvider<QList<Tag>>(QStringLiteral("uncategorizedTagsProvider"),
                                                        []() { return api::getUncategorizedTags(); }, this);
    m_tagSearch = std::make_unique<ProviderFamily<QString, AsyncProvider<QList<Tag>>>>(
        QStringLiteral("tagSearchProvider"),
        [](const QString &query) {
            return new AsyncProvider<QList<Tag>>(QStringLiteral("tagSearchProvider(%1)").arg(query), [query]() {
                // Trimming only decides whether the query is blank: "  " lists all tags, while "
                // cat " is searched with its spaces.
                return query.trimmed().isEmpty() ? api::getAllTags() : api::searchTags(query);
            });
        },
        FamilyLifetime::Kept, this);
    m_tagsInGroup = std::make_unique<ProviderFamily<QString, AsyncProvider<QList<Tag>>>>(
        QStringLiteral("tagsInGroupProvider"),
        [](const QString &groupId) {
            return new AsyncProvider<QList<Tag>>(QStringLiteral("tagsInGroupProvider(%1)").arg(groupId),
                                                 [groupId]() { return api::getTagsInGroup(groupId); });
        },
        FamilyLifetime::Kept, this);
    m_tagGroups = new TagGroupNotifier(scope, this);
    m_sectionedTags = new AsyncProvider<TagSections>(QStringLiteral("sectionedTagsProvider"), buildTagSections, this);
    m_tagAssetCount = std::make_unique<ProviderFamily<QString, AsyncProvider<int>>>(
        QStringLiteral("tagAssetCountProvider"),
        [](const QString &tagName) {
            return new AsyncProvider<int>(QStringLiteral("tagAssetCountProvider(%1)").arg(tagName), [tagName]() -> QCoro::Task<int> {
                // The count is the size of the full search result. The name is captured by value,
                // so the provider can run the search again later.
                auto search = api::searchAssetsByTag(tagName);
                co_return int((co_await search).size());
            });
        },
        FamilyLifetime::Kept, this);
    // Only the counts someone holds are searched again; the rest are dropped.
    connect(m_allTags, &AsyncProviderBase::stateChanged, this, [this] {
        // A loading or failed list leaves the counts alone; they are dropped only once a new list
        // has arrived.
        if (m_allTags->peek().hasValue())
            m_tagAssetCount->invalidateAll();
    });
}

TagsScope::~TagsScope() = default;

void TagsScope::tagCountsChanged()
{
    // The counts by name follow the list of all tags (above). A recount keeps the lists shown
    // meanwhile: a popup or a page blanked for the length of the read drops the click made on it.
    m_allTags->refresh();
    // The mirrored list needs no call of its own, as it follows this provider's state changes.
    m_tags->refresh();
    m_starredTags->refresh();
    m_uncategorizedTags->refresh();
    m_sectionedTags->refresh();
    m_tagSearch->invalidateAll();
    m_tagsInGroup->invalidateAll();
}

RecentTags *TagsScope::recentTagsProvider()
{
    // Later calls return the same object, so all callers share one usage buffer and one list. As a
    // child of this scope it is deleted with the library.
    if (!m_recentTags)
        m_recentTags = new RecentTags(this);
    return m_recentTags;
}

TagExpansion *TagsScope::tagExpansionProvider()
{
    // Shared in the same way, so a section opened in one popup is open in the others that use its
    // key.
    if (!m_tagExpansion)
        m_tagExpansion = new TagExpansion(this);
    return m_tagExpansion;
}
