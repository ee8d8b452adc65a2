/*
 * Keeps an on/off switch for each search column and turns the switches into the column list for a
 * search. The fixed table supplies order and setting keys, and the map in m_state follows it.
 * Changes go to the store first and to m_state after. Neither the constructor nor invalidate reads
 * the store, so loadScopes has to run before stored switches apply.
 */
#include "core/settings/search_scopes.h"

#include "core/utils/app_exception.h"

#include <QPointer>
#include <vector>

namespace {
// The key is built from the column: "title" gives "search_scope_title" and, without a description,
// the text "Search title.". Renaming a column therefore loses its stored switch.
SearchScopeMeta scope(const char *column, const char *label, const char *description = nullptr)
{
    const QString c = QLatin1String(column);
    const QString l = QLatin1String(label);
    return {QStringLiteral("search_scope_") + c, c, l,
            description ? QString::fromUtf8(description) : QStringLiteral("Search %1.").arg(l.toLower())};
}
} // namespace

const QList<SearchScopeMeta> &SearchScopeMeta::all()
{
    // Built once and kept until the program ends, so the coroutines below can hold references and
    // iterators into it across their waits.
    static const QList<SearchScopeMeta> scopes = {
        scope("title", "Title"),
        scope("description", "Description"),
        scope("url", "Links"),
        scope("prompts", "AI prompts"),
        scope("folder_descriptions", "Folder descriptions"),
        scope("groups", "Tag groups"),
        scope("reactions", "Reactions"),
        scope("rating", "Rating"),
        scope("dimensions", "Dimensions (width x height)"),
        scope("file_size", "Size (bytes)"),
        scope("dates", "Dates"),
        scope("duration", "Duration (seconds)"),
        scope("filename", "Filename", "Match against the original file name and extension."),
        scope("tags", "Tag Names", "Match against all tag names assigned to an asset."),
        scope("aliases", "Tag Aliases", "Match against synonyms and alternate names for tags."),
        scope("folders", "Folder Names", "Match against the names of folders the asset belongs to."),
        scope("notes", "Notes & Description", "Match against the asset's description or notes."),
        scope("tag_descriptions", "Tag Descriptions", "Match against the description text of assigned tags."),
        scope("metadata", "File Type / MIME", "Match against file type (e.g. \"image/png\", \"video\")."),
    };
    return scopes;
}

SearchScopeMap SearchScopes::allOn()
{
    SearchScopeMap map;
    for (const auto &s : SearchScopeMeta::all())
        map.append({s.column, true});
    return map;
}

SearchScopes::SearchScopes(std::shared_ptr<SettingsStore> store, QObject *parent) : QObject(parent), m_store(std::move(store))
{
    setObjectName(QStringLiteral("searchScopesProvider"));
}

void SearchScopes::invalidate()
{
    // A loadScopes still waiting holds the old number and will drop its result.
    ++m_generation;
    m_state = allOn();
}

QCoro::Task<void> SearchScopes::loadScopes()
{
    QPointer<SearchScopes> self(this);
    const quint64 generation = m_generation;
    // The local copy keeps the store alive if this object is destroyed during a wait.
    auto store = m_store;
    SearchScopeMap map;
    // Only the exact text "false" turns a column off, so a key never stored leaves it on. The map
    // is published once, after the last read, and observers see no half-loaded state.
    for (const auto &s : SearchScopeMeta::all())
        map.append({s.column, co_await store->getSetting(s.settingKey) != QStringLiteral("false")});
    // Switches read for a library that is no longer open are dropped.
    if (self && self->m_generation == generation)
        self->m_state = map;
}

QCoro::Task<void> SearchScopes::setScope(QString column, bool enabled)
{
    const auto &scopes = SearchScopeMeta::all();
    const auto it = std::find_if(scopes.begin(), scopes.end(), [&](const SearchScopeMeta &s) { return s.column == column; });
    if (it == scopes.end())
        throw StateError(QStringLiteral("Bad state: No element"));
    QPointer<SearchScopes> self(this);
    auto store = m_store;
    // A failed write throws here, before m_state is touched.
    co_await store->setSetting(it->settingKey, StoredValue::fromBool(enabled));
    if (!self)
        co_return;
    // Read after the wait, so a switch changed in the meantime is kept.
    SearchScopeMap map = self->m_state.value();
    for (auto &entry : map)
        if (entry.first == column)
            entry.second = enabled;
    self->m_state = map;
}

QCoro::Task<void> SearchScopes::setAll(bool enabled)
{
    QPointer<SearchScopes> self(this);
    auto store = m_store;
    std::vector<QCoro::Task<void>> writes;
    for (const auto &s : SearchScopeMeta::all())
        writes.push_back(store->setSetting(s.settingKey, StoredValue::fromBool(enabled)));
    std::exception_ptr failure;
    // Every write is awaited even after one has failed. The first exception is kept and rethrown
    // after the last write, before the state changes.
    for (auto &write : writes) {
        try {
            co_await std::move(write);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    if (!self)
        co_return;
    SearchScopeMap map = self->m_state.value();
    for (auto &entry : map)
        entry.second = enabled;
    self->m_state = map;
}

QStringList SearchScopes::enabledColumns() const
{
    QStringList on;
    const SearchScopeMap map = m_state.value();
    for (const auto &[column, enabled] : map)
        if (enabled)
            on.append(column);
    // With all 19 on the list is empty, with 18 on it holds those 18. Having none on needs its own
    // marker, because an empty list already means no restriction.
    if (on.size() == map.size())
        return {};
    if (on.isEmpty())
        return {QStringLiteral("none")};
    return on;
}
