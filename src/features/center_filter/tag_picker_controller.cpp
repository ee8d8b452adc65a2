/*
 * Builds the tag picker's two lists, the tag entries and the group rows, from the library's tags,
 * the selection and the stored view options. A change of the selection goes through publish, which
 * stores it, updates the properties, rebuilds both lists and, once seeded, emits changed. Provider
 * changes and section folding call rebuild directly and so report nothing. componentComplete seeds
 * the selection and then starts the coroutine that reads the options, after which the lists are
 * built again.
 */
#include "features/center_filter/tag_picker_controller.h"

#include "api/tags/write.h"
#include "core/library/library_scope.h"
#include "core/providers/app_scope.h"
#include "core/settings/settings_store.h"
#include "core/tags/tag_providers.h"
#include "core/tags/tag_sections.h"
#include "core/tags/tags_scope.h"
#include "localization/localization.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTimer>
#include <QUuid>
#include <algorithm>

Q_LOGGING_CATEGORY(lcTagPicker, "quonta.filters.tags")

const QString TagPickerController::kSidebarKey = QStringLiteral("tag_picker_sidebar_visible");
const QString TagPickerController::kGridViewKey = QStringLiteral("tag_picker_grid_view");
// Holds one JSON object from section key to flag, such as {"group_Art":false}, while the two
// settings above are compared with the plain text "true".
const QString TagPickerController::kExpansionKey = QStringLiteral("tag_filter_expansion_states");

namespace {

// Stands in selectedGroupId for the tags without a group. rebuild spells the same text out, so the
// two places must change together.
const QString kUncategorizedId = QStringLiteral("__uncategorized__");
// Used in the section key in place of the translated title, so the folding survives a change of
// language.
const QString kUncategorizedName = QStringLiteral("Uncategorized");

// pickState is 2 for excluded, 1 for included and 0 for neither. Excluded is tested first, so it
// would win for a tag in both lists.
QVariantList tagItems(const QList<Tag> &tags, const SetSelection &selection)
{
    QVariantList out;
    for (const Tag &tag : tags)
        out.append(QVariantMap{{QStringLiteral("tagId"), tag.id},
                               {QStringLiteral("name"), tag.name},
                               {QStringLiteral("assetCount"), tag.assetCount},
                               {QStringLiteral("pickState"), selection.excluded.contains(tag.id) ? 2
                                                             : selection.included.contains(tag.id) ? 1 : 0}});
    return out;
}

// Keeps the order of its input, which matters for the recent and most used lists narrowed with it.
QList<Tag> inGroup(const QList<Tag> &tags, const QString &groupId)
{
    QList<Tag> out;
    for (const Tag &tag : tags)
        if (tag.groupIds.contains(groupId))
            out.append(tag);
    return out;
}

} // namespace

// Lays out one of three pages: search results if there is a query, a single group's page if a real
// group is selected, otherwise the sections by group. The caller has already narrowed `source` to
// the selected group, while `recent` and `mostUsed` are narrowed here.
QList<TagPickEntry> tagPickEntries(const QList<Tag> &source, const QList<TagGroup> &groups, const QList<Tag> &recent,
                                   const QList<Tag> &mostUsed, const SetSelection &selection,
                                   const QHash<QString, bool> &expansion, const QString &uncategorizedTitle,
                                   const QString &recentTitle, const QString &mostUsedTitle, const QString &groupFallback)
{
    QList<TagPickEntry> out;
    if (source.isEmpty() && recent.isEmpty())
        return {{QStringLiteral("empty"), {}, {}, true, {}}};
    // Lowered for matching only; the create row shows the text as typed.
    const QString query = selection.searchQuery.toLower();
    QList<Tag> matching;
    for (const Tag &tag : source)
        if (query.isEmpty() || tag.name.toLower().contains(query))
            matching.append(tag);
    const QString &group = selection.selectedGroupId;
    const bool realGroup = !group.isEmpty() && group != kUncategorizedId;
    const QList<Tag> recentShown = realGroup ? inGroup(recent, group) : recent;
    const QList<Tag> mostShown = realGroup ? inGroup(mostUsed, group) : mostUsed;
    // A section that was never folded has no entry in `expansion` and therefore starts open.
    auto section = [&](const QString &key, const QString &title, const QList<Tag> &tags) {
        out.append({QStringLiteral("section"), key, title, expansion.value(key, true), tagItems(tags, selection)});
    };
    // A tag in groups A and B is listed under both, so the counts in the titles can add up to more
    // than the number of tags.
    auto grouped = [&](const QList<Tag> &tags) {
        QHash<QString, QString> names;
        for (const TagGroup &g : groups)
            names.insert(g.id, g.name);
        // Keyed by group name and not by id, so groups that share a name share one section and one
        // folding state.
        QMap<QString, QList<Tag>> sections; // plain text order
        QList<Tag> uncategorized;
        for (const Tag &tag : tags) {
            if (tag.groupIds.isEmpty()) {
                uncategorized.append(tag);
                continue;
            }
            for (const QString &id : tag.groupIds) {
                // Until the groups are loaded this map is empty, and tags that have groups stand
                // under uncategorized until the next rebuild.
                if (names.contains(id))
                    sections[names.value(id)].append(tag);
                else
                    uncategorized.append(tag);
            }
        }
        // The count goes into the title but not into the key: "Art (3)" may become "Art (4)" while
        // "group_Art" still finds its folding state.
        for (auto it = sections.cbegin(); it != sections.cend(); ++it)
            section(QStringLiteral("group_") + it.key(), it.key() + QStringLiteral(" (%1)").arg(it.value().size()), it.value());
        if (!uncategorized.isEmpty())
            section(QStringLiteral("group_") + kUncategorizedName,
                    uncategorizedTitle + QStringLiteral(" (%1)").arg(uncategorized.size()), uncategorized);
    };

    if (!query.isEmpty()) {
        // Only an exact name, ignoring case, withholds the create row. With a tag "Cats", typing
        // "cat" lists it and still offers to create "cat"; typing "cats" does not.
        const bool listed = std::any_of(matching.cbegin(), matching.cend(),
                                        [&](const Tag &t) { return t.name.toLower() == query; });
        if (!listed)
            out.append({QStringLiteral("create"), {}, selection.searchQuery, true, {}});
        // Measured after the create row, so that a search without matches gets the empty entry
        // even when that row is there.
        const qsizetype before = out.size();
        grouped(matching);
        if (out.size() == before)
            out.append({QStringLiteral("empty"), {}, {}, true, {}});
        return out;
    }
    if (realGroup) {
        // The fallback stays if the selected group is not among the loaded groups.
        QString name = groupFallback;
        for (const TagGroup &g : groups)
            if (g.id == group)
                name = g.name;
        out.append({QStringLiteral("title"), {}, name, true, {}});
        if (!recentShown.isEmpty())
            section(QStringLiteral("recent_") + group, recentTitle, recentShown);
        if (!mostShown.isEmpty())
            section(QStringLiteral("mostly_") + group, mostUsedTitle, mostShown);
        // Lists every matching tag of the group, including those already shown in the two sections
        // above.
        out.append({QStringLiteral("plain"), {}, {}, true, tagItems(matching, selection)});
        return out;
    }
    // Suggestions belong to the page of all tags. The uncategorized choice passes this block by
    // and gets its sections alone.
    if (group.isEmpty()) {
        if (!recentShown.isEmpty())
            section(QStringLiteral("suggested_recently"), recentTitle, recentShown);
        if (!mostShown.isEmpty())
            section(QStringLiteral("suggested_mostly"), mostUsedTitle, mostShown);
    }
    grouped(matching);
    return out;
}

// The last function joins kind, key and title because the key is empty for kinds such as "create"
// and "title".
TagPickEntryListModel::TagPickEntryListModel(QObject *parent)
    : ListModel<TagPickEntry>({{"kind", [](const TagPickEntry &e) { return QVariant(e.kind); }},
                               {"sectionKey", [](const TagPickEntry &e) { return QVariant(e.key); }},
                               {"title", [](const TagPickEntry &e) { return QVariant(e.title); }},
                               {"expanded", [](const TagPickEntry &e) { return QVariant(e.expanded); }},
                               {"tags", [](const TagPickEntry &e) { return QVariant(e.tags); }}},
                              [](const TagPickEntry &e) { return e.kind + QLatin1Char(':') + e.key + e.title; }, parent)
{
}

// The prefix gives the row for all tags, whose groupId is empty, a text that is not empty.
TagGroupPickRowListModel::TagGroupPickRowListModel(QObject *parent)
    : ListModel<TagGroupPickRow>({{"groupId", [](const TagGroupPickRow &r) { return QVariant(r.groupId); }},
                                  {"name", [](const TagGroupPickRow &r) { return QVariant(r.name); }},
                                  {"tagCount", [](const TagGroupPickRow &r) { return QVariant(r.count); }},
                                  {"selected", [](const TagGroupPickRow &r) { return QVariant(r.selected); }}},
                                 [](const TagGroupPickRow &r) { return QStringLiteral("g:") + r.groupId; }, parent)
{
}

// Both models get the controller as parent and are deleted with it.
TagPickerController::TagPickerController(QObject *parent)
    : QObject(parent), m_entries(new TagPickEntryListModel(this)), m_groups(new TagGroupPickRowListModel(this))
{
}

// The provider is the timer's context object, so the call runs from the event loop after this
// destructor and is dropped if the provider dies first.
TagPickerController::~TagPickerController()
{
    // The uses recorded while open go to the front of the recent tags once the picker is gone.
    if (RecentTags *recent = m_recent.data())
        QTimer::singleShot(0, recent, [recent] { recent->commitUsage(); });
}

// Null without a scope or a library, so each caller tests the result before reading or writing.
std::shared_ptr<SettingsStore> TagPickerController::store() const
{
    return m_scope && m_scope->library() ? m_scope->library()->settings() : nullptr;
}

void TagPickerController::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    if (m_scope && m_scope->library()) {
        TagsScope &tags = TagsScope::of(*m_scope);
        m_recent = tags.recentTagsProvider();
        // All three sources feed the same rebuild, so they may load in any order and the lists
        // fill in as each one arrives.
        connect(tags.allTagsProvider(), &AsyncProviderBase::stateChanged, this, &TagPickerController::rebuild);
        connect(tags.tagGroupProvider(), &AsyncProviderBase::stateChanged, this, &TagPickerController::rebuild);
        connect(m_recent, &RecentTags::stateChanged, this, &TagPickerController::rebuild);
    }
    m_notifier.publish(*this);
    rebuild();
}

void TagPickerController::componentComplete()
{
    // What QML set before it completed has told its own changes.
    m_notifier.prime(*this);
    // initWith takes the "all" list before the "any" list, the reverse of the order in which
    // changed reports them.
    m_selection = SetSelection::initWith(m_initialAll, m_initialAny, m_initialExcluded);
    // From here on publish emits changed. The seeding above assigns the selection directly, so
    // opening the picker reports nothing.
    m_seeded = true;
    m_notifier.publish(*this);
    rebuild();
    // Not awaited: the lists are already up with the default options and are rebuilt when the
    // stored ones arrive.
    loadOptions();
}

QCoro::Task<void> TagPickerController::loadOptions()
{
    QPointer<TagPickerController> self(this);
    // This copy keeps the store alive across the awaits, even if the picker is closed meanwhile.
    const std::shared_ptr<SettingsStore> settings = store();
    std::optional<QString> sidebar, grid, expansion;
    try {
        if (settings) {
            auto a = settings->getSetting(kSidebarKey);
            sidebar = co_await a;
            auto b = settings->getSetting(kGridViewKey);
            grid = co_await b;
        }
    } catch (const std::exception &e) {
        qCDebug(lcTagPicker).noquote() << "Failed to read tag picker options:" << e.what();
    }
    // Has its own try block, so a failure in the two reads above does not cost the folding states.
    try {
        if (settings) {
            auto c = settings->getSetting(kExpansionKey);
            expansion = co_await c;
        }
    } catch (const std::exception &e) {
        qCDebug(lcTagPicker).noquote() << "Failed to load tag filter expansion states:" << e.what();
    }
    // Until this check the results sit in locals of the coroutine, because the picker may have
    // been closed during any of the reads.
    if (!self)
        co_return;
    // A key that was never stored leaves the member at its default; any stored text other than
    // "true" turns it off.
    if (sidebar)
        m_sidebarVisible = *sidebar == QLatin1String("true");
    if (grid)
        m_gridView = *grid == QLatin1String("true");
    if (expansion) {
        const QJsonDocument doc = QJsonDocument::fromJson(expansion->toUtf8());
        bool valid = doc.isObject();
        QHash<QString, bool> read;
        for (auto it = doc.object().begin(); valid && it != doc.object().end(); ++it) {
            if (!it.value().isBool())
                valid = false;
            else
                read.insert(it.key(), it.value().toBool());
        }
        if (valid)
            m_expansion = read;
        else
            qCDebug(lcTagPicker) << "Failed to load tag filter expansion states: not an object of flags";
    }
    // Set after failed reads too, so a missing store does not hold the picker in its unloaded
    // state.
    m_optionsLoaded = true;
    m_notifier.publish(*this);
    rebuild();
}

// The lambda captures nothing and takes its values as parameters: the coroutine's frame keeps
// those, while captures would vanish with the temporary lambda at the first suspension. The write
// can therefore outlive the picker.
void TagPickerController::writeOption(const QString &key, bool value)
{
    if (const auto settings = store())
        [](std::shared_ptr<SettingsStore> s, QString k, QString v) -> QCoro::Task<void> {
            try {
                auto write = s->setSetting(k, v);
                co_await write;
            } catch (const std::exception &e) {
                qCDebug(lcTagPicker).noquote() << "Error saving" << k << e.what();
            }
        }(settings, key, StoredValue::fromBool(value));
}

void TagPickerController::toggleSidebar()
{
    // The view changes first and the write follows; a failed write is logged and does not turn the
    // view back.
    m_sidebarVisible = !m_sidebarVisible;
    m_notifier.publish(*this);
    writeOption(kSidebarKey, m_sidebarVisible);
}

void TagPickerController::toggleGridView()
{
    m_gridView = !m_gridView;
    m_notifier.publish(*this);
    writeOption(kGridViewKey, m_gridView);
}

void TagPickerController::toggleSection(const QString &key)
{
    // An absent key counts as open, so the first click on a section stores false and the second
    // stores true.
    m_expansion.insert(key, !m_expansion.value(key, true));
    // Needed because the entries hold a copy of the flag, taken when they were built.
    rebuild();
    // The whole map is written each time, so the states of sections not shown at the moment are
    // kept.
    QJsonObject object;
    for (auto it = m_expansion.cbegin(); it != m_expansion.cend(); ++it)
        object.insert(it.key(), it.value());
    if (const auto settings = store())
        [](std::shared_ptr<SettingsStore> s, QString text) -> QCoro::Task<void> {
            try {
                auto write = s->setSetting(TagPickerController::kExpansionKey, text);
                co_await write;
            } catch (const std::exception &e) {
                qCDebug(lcTagPicker).noquote() << "Failed to save tag filter expansion states:" << e.what();
            }
        }(settings, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

// Also empty while the provider has no value, so a caller cannot tell loading from a library
// without tags.
QList<Tag> TagPickerController::allTags() const
{
    if (!m_scope || !m_scope->library())
        return {};
    return TagsScope::of(*m_scope).allTagsProvider()->state().valueOr({});
}

// Recomputes both lists from the providers and the selection. setScope and the providers can call
// it before componentComplete, when the selection is still the default one.
void TagPickerController::rebuild()
{
    if (!m_scope || !m_scope->library())
        return;
    TagsScope &tagsScope = TagsScope::of(*m_scope);
    const QList<Tag> all = allTags();
    const QList<TagGroup> groups = tagsScope.tagGroupProvider()->state().valueOr({});
    QHash<QString, Tag> byId;
    for (const Tag &tag : all)
        byId.insert(tag.id, tag);
    // Recent ids without a loaded tag, such as those of a deleted one, are skipped, and the order
    // of use is kept.
    QList<Tag> recent;
    if (m_recent)
        for (const QString &id : m_recent->state())
            if (byId.contains(id))
                recent.append(byId.value(id));
    // Computed from the first tags that yield a result and then left alone, so counts that change
    // later do not reshuffle the section. While the tags load it stays empty and is tried again.
    if (m_frozenMostUsed.isEmpty()) {
        QList<Tag> sorted = all;
        // A stable sort keeps tags with equal counts in the provider's order.
        std::stable_sort(sorted.begin(), sorted.end(), [](const Tag &a, const Tag &b) { return a.assetCount > b.assetCount; });
        QList<Tag> most;
        // At most 15 tags, and none without assets: counts of 9, 4 and 0 give two tags.
        for (const Tag &tag : sorted)
            if (most.size() < 15 && tag.assetCount > 0)
                most.append(tag);
        m_frozenMostUsed = most;
    }
    const QString &group = m_selection.selectedGroupId;
    QList<Tag> source;
    if (group.isEmpty())
        source = all;
    else if (group == QLatin1String("__uncategorized__")) {
        for (const Tag &tag : all)
            if (tag.groupIds.isEmpty())
                source.append(tag);
    } else
        source = inGroup(all, group);
    // Kept for createTag, which looks for an existing name among these tags.
    m_source = source;
    const AppLocalizations &t = Localization::textsFor(this);
    m_entries->setItems(tagPickEntries(source, groups, recent, m_frozenMostUsed, m_selection, m_expansion,
                                       t.tagPickerUncategorized(), t.pickerRecentlyUsed(), t.tagPickerMostlyUsed(),
                                       t.tagPickerGroup()));
    QList<TagGroupPickRow> rows;
    int uncategorized = 0;
    for (const Tag &tag : all)
        if (tag.groupIds.isEmpty())
            ++uncategorized;
    // The empty id stands for all tags, matching the empty selectedGroupId tested above. These
    // counts come from all tags, whatever the search text.
    rows.append({QString(), t.tagPickerAllTags(), int(all.size()), group.isEmpty()});
    for (const TagGroup &g : groups)
        rows.append({g.id, g.name, int(inGroup(all, g.id).size()), group == g.id});
    rows.append({QStringLiteral("__uncategorized__"), t.tagPickerUncategorized(), uncategorized,
                 group == QLatin1String("__uncategorized__")});
    m_groups->setItems(rows);
}

// changed comes last, so a listener already finds the new properties and lists. Search text and
// group choices pass through here as well, so it can repeat an unchanged result.
void TagPickerController::publish(SetSelection next)
{
    m_selection = std::move(next);
    m_notifier.publish(*this);
    rebuild();
    if (!m_seeded)
        return;
    const SetPickResult r = m_selection.result();
    emit changed(r.any, r.all, r.exclude);
}

void TagPickerController::setAllLogic(bool all)
{
    SetSelection next = m_selection;
    next.logic = all ? SetLogic::all : SetLogic::any;
    publish(next);
}

void TagPickerController::setSearchQuery(const QString &text)
{
    SetSelection next = m_selection;
    next.searchQuery = text;
    publish(next);
}

void TagPickerController::selectGroup(const QString &groupId)
{
    SetSelection next = m_selection;
    next.selectedGroupId = groupId;
    publish(next);
}

void TagPickerController::toggle(const QString &tagId, bool rightClick)
{
    // publish replaces m_selection, so the old value is kept for includesNew, which compares the
    // two for this tag.
    const SetSelection before = m_selection;
    publish(m_selection.toggled(tagId, rightClick));
    if (SetSelection::includesNew(before, m_selection, tagId) && m_recent)
        m_recent->recordUsage(tagId);
}

void TagPickerController::createTag(const QString &name)
{
    // While a creation is under way, a second request is ignored; otherwise pressing Enter twice
    // could create the tag twice.
    if (m_creating || name.trimmed().isEmpty())
        return;
    const QString lowered = name.toLower();
    // The listed tags are the current source's: the create row is offered against those too.
    for (const Tag &tag : std::as_const(m_source))
        if (tag.name.toLower() == lowered) {
            // Toggling is not a plain add, so a tag that is already included is left alone.
            if (!m_selection.included.contains(tag.id))
                toggle(tag.id, false);
            return;
        }
    create(name);
}

// Takes the name by value, since the coroutine needs it after its caller has returned.
QCoro::Task<void> TagPickerController::create(QString name)
{
    QPointer<TagPickerController> self(this);
    // Guarded apart from the picker: if the picker closes during the call, the library's tag lists
    // are still refreshed.
    QPointer<AppScope> scope = m_scope;
    m_creating = true;
    Tag tag;
    tag.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    tag.name = name;
    tag.createdAt = QDateTime::currentDateTime().toString(Qt::ISODate);
    tag.assetCount = 0;
    tag.isStarred = false;
    try {
        auto call = api::createTagWithRelationships({.groupIds = {}, .parentIds = {}, .tag = tag});
        // The id in the answer is the one that gets selected, not the one made above.
        const QString id = co_await call;
        if (scope && scope->library()) {
            // Invalidated before the toggle; when the provider's state changes, the rebuild
            // connected in setScope brings the new tag into the lists.
            TagsScope::of(*scope).allTagsProvider()->invalidate();
            TagsScope::of(*scope).sectionedTagsProvider()->invalidate();
        }
        if (self)
            self->toggle(id, false);
    } catch (const std::exception &e) {
        qCDebug(lcTagPicker).noquote() << "Error creating tag:" << e.what();
    }
    // Reached after success and failure alike, so a failed call does not block the next one. The
    // guard is tested again because toggle emits changed, and a listener may close the picker.
    if (self)
        self->m_creating = false;
}

AppScope *TagPickerController::scope() const { return m_scope; }
