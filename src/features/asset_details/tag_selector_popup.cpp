/*
 * Runs the tag popup: it gathers tags from several providers, builds the rows and group column to
 * show, and applies picks and new tags to one asset or a batch. User actions change a field and
 * call rebuild, which derives the view again from the providers' current state; the providers' own
 * signals lead there too. Picks and creations are coroutines that may outlast the popup, so after
 * a wait they reach it only through a guarded pointer. TagSelectorPopupOverlay keeps one current
 * popup per dialog host and deletes it when its dialog ends.
 */
#include "tag_selector_popup.h"

#include "core//selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/services/asset_actions.h"
#include "core/settings/settings_scope.h"
#include "core/settings/settings_store.h"
#include "core/tags/tag_picker.h"
#include "core/tags/tag_providers.h"
#include "core/tags/tag_sections.h"
#include "core/tags/tags_scope.h"
#include "core/utils/app_exception.h"
#include "core/utils/color_resolver.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include "api/assets/read.h"
#include "api/tags/write.h"

#include <QDateTime>
#include <QHash>
#include <QLoggingCategory>
#include <QUuid>

Q_LOGGING_CATEGORY(lcTagPopup, "quonta.tagpopup")

using namespace assignment;

namespace {
constexpr auto kGridKey = "tag_selector_grid_view";
constexpr auto kSidebarKey = "tag_selector_sidebar_visible";

QVariantMap tagMap(const Tag &t, bool selected, bool disabled, bool highlighted)
{
    return {{QStringLiteral("id"), t.id},
            {QStringLiteral("name"), t.name},
            {QStringLiteral("count"), t.assetCount},
            {QStringLiteral("color"), t.color.value_or(QString())},
            {QStringLiteral("starred"), t.isStarred},
            {QStringLiteral("selected"), selected},
            {QStringLiteral("disabled"), disabled},
            {QStringLiteral("highlighted"), highlighted}};
}

// The guarded pointers turn null when a popup is deleted along with its host, so a leftover entry
// reads as no popup.
QHash<DialogHost *, QPointer<TagSelectorPopupState>> &openPopups()
{
    static QHash<DialogHost *, QPointer<TagSelectorPopupState>> popups;
    return popups;
}
} // namespace

// "tags" holds the finished maps for a row of several tags, while "tag" is the first of them for a
// delegate that shows just one. A row without tags, such as a bare header, gives an invalid value
// there.
TagPopupRows::TagPopupRows(QObject *parent)
    : ListModel<TagPopupViewRow>(
          {{"kind", [](const TagPopupViewRow &r) { return int(r.row.kind); }},
           {"sectionKey", [](const TagPopupViewRow &r) { return r.row.key; }},
           {"title", [](const TagPopupViewRow &r) { return r.row.title; }},
           {"expanded", [](const TagPopupViewRow &r) { return r.row.expanded; }},
           {"tags", [](const TagPopupViewRow &r) { return r.tags; }},
           {"tag", [](const TagPopupViewRow &r) { return r.tags.isEmpty() ? QVariant() : r.tags.first(); }}},
          [](const TagPopupViewRow &r) { return r.row.rowKey(); }, parent)
{
}

// Wires the popup to its sources and builds a first view from what they already hold. The settings
// and the asset record arrive later, and each triggers another rebuild.
TagSelectorPopupState::TagSelectorPopupState(AppScope &scope, TagPopupOptions options, QPointF at, QObject *parent)
    : QObject(parent), m_scope(scope), m_options(std::move(options)), m_at(at), m_rows(new TagPopupRows(this))
{
    m_group = m_options.initialGroupId;
    auto &tags = TagsScope::of(scope);
    for (AsyncProviderBase *p : std::initializer_list<AsyncProviderBase *>{tags.allTagsProvider(), tags.starredTagsProvider(),
                                                                          tags.tagGroupProvider()}) {
        // Connecting before reading means that an answer given during the read still reaches
        // rebuild.
        connect(p, &AsyncProviderBase::stateChanged, this, &TagSelectorPopupState::rebuild);
        p->read();
    }
    connect(tags.recentTagsProvider(), &RecentTags::stateChanged, this, &TagSelectorPopupState::rebuild);
    connect(tags.tagExpansionProvider(), &TagExpansion::stateChanged, this, &TagSelectorPopupState::rebuild);
    auto *selectedAsset = SelectionScope::of(scope).selectedAssetProvider();
    connect(selectedAsset, &SelectedAsset::stateChanged, this, [this, selectedAsset] {
        // The shown asset's newer record, when it is the one this popup acts on.
        if (selectedAsset->isSelected(m_options.assetId)) {
            m_asset = selectedAsset->state();
            rebuild();
        }
    });
    if (selectedAsset->isSelected(m_options.assetId))
        m_asset = selectedAsset->state();
    if (Localization *language = m_options.feedback.localization())
        connect(language, &Localization::changed, this, &TagSelectorPopupState::rebuild);
    loadSettings();
    loadAsset();
    rebuild();
}

TagSelectorPopupState::~TagSelectorPopupState()
{
    // The tags used while the popup was open reach the recent list once it has gone.
    if (auto *recent = TagsScope::of(m_scope).recentTagsProvider())
        QMetaObject::invokeMethod(recent, [recent] { recent->commitUsage(); }, Qt::QueuedConnection);
}

// Both flags are read in one try block. If the second read fails, the first value is still used
// and the other flag keeps its default. The loading flag is cleared after a failure too, so the
// popup does not stay in its loading state.
QCoro::Task<void> TagSelectorPopupState::loadSettings()
{
    QPointer<TagSelectorPopupState> self(this);
    auto store = SettingsScope::of(m_scope).store();
    std::optional<QString> sidebar, grid;
    try {
        auto readSidebar = store->getSetting(QString::fromLatin1(kSidebarKey));
        sidebar = co_await readSidebar;
        auto readGrid = store->getSetting(QString::fromLatin1(kGridKey));
        grid = co_await readGrid;
    } catch (const std::exception &error) {
        qCWarning(lcTagPopup) << "Error loading persistent states for TagSelector:" << error.what();
    }
    if (!self)
        co_return;
    if (sidebar)
        self->m_sidebar = *sidebar == QStringLiteral("true");
    if (grid)
        self->m_gridView = *grid == QStringLiteral("true");
    self->m_loadingSettings = false;
    self->rebuild();
}

QCoro::Task<void> TagSelectorPopupState::loadAsset()
{
    // A batch has no single record to read; its state comes from the batch object in the options.
    if (m_options.assetId.isEmpty() || m_options.batch)
        co_return;
    QPointer<TagSelectorPopupState> self(this);
    try {
        auto read = api::getAssetById(m_options.assetId);
        std::optional<Asset> asset = co_await read;
        if (self) {
            self->m_asset = std::move(asset);
            self->rebuild();
        }
    } catch (const std::exception &error) {
        qCWarning(lcTagPopup) << "Could not read the asset of the tag popup:" << error.what();
    }
}

// Keeps the popup subscribed to the one provider that feeds its body. Rebuild calls this each
// time, so the early return for an unchanged provider matters: without it a state change would
// lead to another read, and that read to another state change. The source is stored before read is
// called, so a rebuild from within that read also returns early.
void TagSelectorPopupState::follow(AsyncProviderBase *provider)
{
    if (provider == m_source)
        return;
    for (const auto &c : std::as_const(m_sourceConnections))
        disconnect(c);
    m_sourceConnections.clear();
    m_source = provider;
    if (provider) {
        m_sourceConnections << connect(provider, &AsyncProviderBase::stateChanged, this, &TagSelectorPopupState::rebuild);
        provider->read();
    }
}

// Freezes the recent and mostly used lists at the moment of a pick, so that the pick does not
// reorder them. Unlike rebuild, which waits for a list with tags, this also freezes an empty one,
// and such a section then stays empty for as long as the popup lives.
void TagSelectorPopupState::snapshot()
{
    auto &tags = TagsScope::of(m_scope);
    const auto &all = tags.allTagsProvider()->peek();
    const QList<Tag> allTags = all.hasValue() ? all.value() : QList<Tag>();
    if (!m_recentSnapshot)
        m_recentSnapshot = recentTags(tags.recentTagsProvider()->state(), allTags);
    if (!m_mostlySnapshot)
        m_mostlySnapshot = mostlyUsedTags(allTags);
}

// The batch is lent as a plain pointer, so a target is meant for use at once and not for keeping
// across a wait.
PickTarget TagSelectorPopupState::target() const { return {m_asset, m_options.batch.get()}; }

bool TagSelectorPopupState::selected(const Tag &tag) const
{
    // A caller's own test replaces the lookup in the asset or batch.
    if (m_options.isTagSelected)
        return m_options.isTagSelected(tag);
    return tagSelected(tag, target());
}

// Derives the whole view in a fixed order: pick the source, collect the visible tags, freeze the
// two usage lists, correct the highlight, build the rows, count the groups and publish. The
// highlight must be corrected before the rows, since each tag's map carries its highlighted flag.
// After close the view is left as it was.
void TagSelectorPopupState::rebuild()
{
    if (m_closed)
        return;
    auto &tags = TagsScope::of(m_scope);
    const auto &allState = tags.allTagsProvider()->peek();
    const QList<Tag> all = allState.hasValue() ? allState.value() : QList<Tag>();
    const auto &groupState = tags.tagGroupProvider()->peek();
    const QList<TagGroup> groups = groupState.hasValue() ? groupState.value() : QList<TagGroup>();
    const auto &starredState = tags.starredTagsProvider()->peek();

    // The body's source.
    std::optional<AsyncValue<QList<Tag>>> listState;
    std::optional<TagSections> sections;
    QString status = QStringLiteral("data"), error;
    // A search takes precedence over the chosen group. The group is not cleared, so it comes back
    // once the search text is empty.
    if (!m_search.isEmpty()) {
        auto p = tags.tagSearchProvider().get(m_search);
        // The hold keeps a share in the search provider after this block ends, while follow stores
        // only a plain pointer to it.
        m_sourceHold = p;
        follow(p.get());
        listState = p->peek();
    } else if (!m_group) {
        auto *p = tags.sectionedTagsProvider();
        m_sourceHold.reset();
        follow(p);
        const auto &s = p->peek();
        // Loading is tested before error, and rows are built below only when the status stays
        // "data".
        status = s.isLoading() ? QStringLiteral("loading") : s.hasError() ? QStringLiteral("error") : status;
        error = s.hasError() ? s.errorMessage() : QString();
        if (s.hasValue())
            sections = s.value();
    } else if (*m_group == kUncategorizedGroup) {
        auto *p = tags.uncategorizedTagsProvider();
        m_sourceHold.reset();
        follow(p);
        listState = p->peek();
    } else {
        auto p = tags.tagsInGroupProvider().get(*m_group);
        m_sourceHold = p;
        follow(p.get());
        listState = p->peek();
    }
    QList<Tag> visible;
    if (listState) {
        status = listState->isLoading() ? QStringLiteral("loading") : listState->hasError() ? QStringLiteral("error") : status;
        error = listState->hasError() ? listState->errorMessage() : QString();
        if (listState->hasValue())
            visible = listState->value();
    }
    // The sections are joined into one list, so the highlight can move by a single index from the
    // end of one section into the next.
    if (sections)
        for (const auto &[title, list] : *sections)
            visible << list;
    if (!m_search.isEmpty())
        visible = m_order.apply(m_search, visible);

    // Frozen once they first have tags.
    const QList<Tag> recentNow = recentTags(tags.recentTagsProvider()->state(), all);
    const QList<Tag> mostlyNow = mostlyUsedTags(all);
    if (!m_recentSnapshot && !recentNow.isEmpty())
        m_recentSnapshot = recentNow;
    if (!m_mostlySnapshot && !mostlyNow.isEmpty())
        m_mostlySnapshot = mostlyNow;

    m_visible = visible;
    // With the highlight at 7 and three tags left it moves to 2. With no tags it becomes 0, and
    // the highlighted id below stays empty because 0 is not a valid index either.
    if (m_highlight >= m_visible.size())
        m_highlight = std::max(0, int(m_visible.size()) - 1);
    const QString highlightedId = m_highlight < m_visible.size() ? m_visible.at(m_highlight).id : QString();

    QList<TagPopupViewRow> rows;
    if (status == QStringLiteral("data")) {
        TagPopupInput in;
        in.tags = visible;
        in.recentTags = m_recentSnapshot.value_or(recentNow);
        in.mostlyUsedTags = m_mostlySnapshot.value_or(mostlyNow);
        in.starredTags = starredState.hasValue() ? starredState.value() : QList<Tag>();
        if (sections)
            in.sectionedTags = *sections;
        in.groups = groups;
        in.searchQuery = m_search;
        in.gridView = m_gridView;
        in.selectedGroupId = m_group;
        TagExpansion *expansion = tags.tagExpansionProvider();
        // Expansion is asked per section key while the rows are built. A change to it comes back
        // through the provider's signal, connected in the constructor.
        in.isExpanded = [expansion](const QString &key) { return expansion->isExpanded(key); };
        const AppLocalizations &t = m_options.feedback.texts();
        // The last argument maps the fixed titles used by the sectioned provider to the texts of
        // the current language.
        const TagPopupTexts texts{t.tagPopupRecent(),
                                  t.tagPopupMostlyUsed(),
                                  t.tagPopupStarred(),
                                  t.tagPopupUncategorized(),
                                  t.tagPopupGroupFallback(),
                                  {{TagSectionTitles::starred, QStringLiteral("⭐ ") + t.tagPopupStarred()},
                                   {TagSectionTitles::uncategorized, QStringLiteral("📂 ") + t.tagPopupUncategorized()}}};
        for (TagPopupRow &row : tagPopupRows(in, texts)) {
            // The maps are made before the row is moved into the list. The highlight is matched by
            // id, so a tag that appears in several sections is marked in each of them.
            QVariantList maps;
            for (const Tag &tag : std::as_const(row.tags))
                maps << tagMap(tag, selected(tag), m_options.isTagDisabled && m_options.isTagDisabled(tag), tag.id == highlightedId);
            rows.append({std::move(row), maps});
        }
    }
    m_rows->setItems(rows);

    // The group column's counts from the library's list.
    QVariantList sidebar;
    // A tag in several groups counts in each of them. Take three tags, one in A and B, one in A
    // and one in none: A shows 2, B shows 1 and uncategorized 1, a sum of 4 beside a total of 3.
    int uncategorized = 0;
    QHash<QString, int> perGroup;
    for (const Tag &tag : all) {
        if (tag.groupIds.isEmpty())
            ++uncategorized;
        for (const QString &g : tag.groupIds)
            perGroup[g] += 1;
    }
    const AppLocalizations &t = m_options.feedback.texts();
    auto sideRow = [&](const QString &id, const QString &label, int count, bool isSelected) {
        sidebar << QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("label"), label},
                               {QStringLiteral("count"), count}, {QStringLiteral("selected"), isSelected}};
    };
    // The empty id stands for no group, which is also how selectGroup reads it.
    sideRow(QString(), t.tagPopupAllTags(), int(all.size()), !m_group);
    for (const TagGroup &g : groups)
        sideRow(g.id, g.name, perGroup.value(g.id), m_group == g.id);
    sideRow(kUncategorizedGroup, t.tagPopupUncategorized(), uncategorized, m_group == kUncategorizedGroup);
    m_sidebarRows = sidebar;
    m_status = status;
    m_error = error;
    m_notifier.publish(*this);
}

// Looks in the visible tags first and then in the rows, because the recent, mostly used and
// starred sections can hold tags that the current source does not. It returns a copy, since the
// next rebuild replaces both lists. An id that has left the view gives no tag, and pick then does
// nothing.
std::optional<Tag> TagSelectorPopupState::findTag(const QString &id) const
{
    for (const Tag &t : m_visible)
        if (t.id == id)
            return t;
    for (int i = 0; i < m_rows->count(); ++i)
        for (const Tag &t : m_rows->items().at(i).row.tags)
            if (t.id == id)
                return t;
    return std::nullopt;
}

void TagSelectorPopupState::setSearchText(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    // The old index would point at an unrelated tag in the new results, so the highlight returns
    // to the first one.
    m_highlight = 0;
    rebuild();
}

// Saves a flag without making the popup wait. The store and the texts are coroutine parameters, so
// the write can finish after the popup has gone. A failure is only logged and the view keeps the
// new value.
void TagSelectorPopupState::saveFlag(const char *key, bool value, const char *failure)
{
    [](std::shared_ptr<SettingsStore> store, QString key, QString value, QString failure) -> QCoro::Task<void> {
        try {
            co_await store->setSetting(key, value);
        } catch (const std::exception &error) {
            qCWarning(lcTagPopup) << failure << error.what();
        }
    }(SettingsScope::of(m_scope).store(), QString::fromLatin1(key), value ? QStringLiteral("true") : QStringLiteral("false"),
      QString::fromLatin1(failure));
}

void TagSelectorPopupState::toggleView()
{
    m_gridView = !m_gridView;
    rebuild();
    saveFlag(kGridKey, m_gridView, "Error saving grid view state:");
}

void TagSelectorPopupState::toggleSidebar()
{
    // With an exclusive group the toggle has no effect, and nothing is saved.
    if (m_options.exclusiveGroup)
        return;
    m_sidebar = !m_sidebar;
    rebuild();
    saveFlag(kSidebarKey, m_sidebar, "Error saving sidebar state:");
}

void TagSelectorPopupState::togglePin()
{
    m_pinned = !m_pinned;
    m_notifier.publish(*this);
}

void TagSelectorPopupState::selectGroup(const QString &groupId)
{
    m_group = groupId.isEmpty() ? std::nullopt : std::optional<QString>(groupId);
    rebuild();
}

void TagSelectorPopupState::moveHighlight(int step)
{
    // The namespace is needed here, as the plain name would find this method and not the free
    // function.
    const int next = assignment::moveHighlight(m_highlight, step, int(m_visible.size()));
    if (next == m_highlight)
        return;
    m_highlight = next;
    // The highlighted flag is part of each tag's map, so the rows have to be built again.
    rebuild();
}

// The action depends on the visible tags, the highlight and the search text. The full tag list is
// passed as well, so that a name can be matched against tags outside the current view.
void TagSelectorPopupState::submit(bool control)
{
    const auto &all = TagsScope::of(m_scope).allTagsProvider()->peek();
    const SubmitAction action = submitAction(m_visible, m_highlight, m_search, all.hasValue() ? all.value() : QList<Tag>());
    if (action.kind == SubmitAction::pick)
        doPick(action.tag, control);
    else if (action.kind == SubmitAction::create)
        doCreate(action.name, control);
}

void TagSelectorPopupState::pick(const QString &tagId, bool control)
{
    if (auto tag = findTag(tagId))
        doPick(*tag, control);
}

void TagSelectorPopupState::create(const QString &text, bool control)
{
    // A tag the library already has under that name (any case) is picked, not made twice.
    const auto &all = TagsScope::of(m_scope).allTagsProvider()->peek();
    // The empty list and index 0 leave no highlighted tag to choose, so the text alone decides.
    const SubmitAction action = submitAction({}, 0, text, all.hasValue() ? all.value() : QList<Tag>());
    if (action.kind == SubmitAction::pick)
        doPick(action.tag, control);
    else if (action.kind == SubmitAction::create)
        doCreate(action.name, control);
}

// No rebuild is called here, since the expansion provider's signal triggers it.
void TagSelectorPopupState::setSectionExpanded(const QString &key, bool expanded)
{
    TagsScope::of(m_scope).tagExpansionProvider()->setExpanded(key, expanded);
}

void TagSelectorPopupState::close()
{
    if (m_closed)
        return;
    // The flag is set before the signal, so a listener that calls close again returns at once. The
    // object itself lives on until its dialog has ended.
    m_closed = true;
    emit closeRequested();
}

void TagSelectorPopupState::report(const QString &operation, const std::exception &error)
{
    qCWarning(lcTagPopup).noquote() << "Failed to" << operation + QStringLiteral(":") << error.what();
    // After closing, the failure goes to the log only.
    if (!m_closed)
        m_options.feedback.toast(::errorText(error));
}

// Toggles a tag on the asset or batch, or hands it to the caller's callback. The tag is taken by
// value and the scope is copied to a local reference, because the popup may be deleted during a
// wait and its members are then out of reach. The kind of pick is settled once, before the first
// write.
QCoro::Task<void> TagSelectorPopupState::doPick(Tag tag, bool control)
{
    QPointer<TagSelectorPopupState> self(this);
    AppScope &scope = m_scope;
    snapshot();
    if (m_options.isTagDisabled && m_options.isTagDisabled(tag))
        co_return;
    // With a callback the caller applies the choice: nothing is written here, and the rebuild asks
    // the caller's test for the new state.
    if (m_options.onTagSelected) {
        m_options.onTagSelected(tag);
        rebuild();
        co_return;
    }
    ++m_busy;
    QString operation = QStringLiteral("toggle tag");
    try {
        const PickKind kind = pickKind(tag, target());
        if (kind == PickKind::addToAll || kind == PickKind::removeFromAll) {
            // The ids are copied, since the batch may go with the popup while the request runs.
            const QStringList ids = m_options.batch->selectedAssetIds;
            if (kind == PickKind::removeFromAll)
                co_await AssetActions::removeTagFromAssets(scope, ids, tag.id);
            else
                co_await AssetActions::addTagToAssets(scope, ids, tag.id);
            // The presence moves with the pick, so a second pick of the same tag undoes it.
            if (self)
                applyBatchPick(*self->m_options.batch, tag, kind);
        } else if (kind == PickKind::addToAsset) {
            const QString assetId = m_options.assetId;
            const QString group = pickGroupKey(m_options.exclusiveGroup, m_options.initialGroupId);
            // In an exclusive popup for group A, a tag that is only in B is first added to A and
            // then put on the asset. The operation name changes for this step, so that a failure
            // is reported under the right action.
            if (m_options.exclusiveGroup && m_options.initialGroupId && !tag.groupIds.contains(*m_options.initialGroupId)) {
                operation = QStringLiteral("move tag to group");
                const QString groupId = *m_options.initialGroupId;
                auto add = api::addTagToGroup({.groupId = groupId, .tagId = tag.id});
                co_await add;
                auto &tags = TagsScope::of(scope);
                tags.tagsInGroupProvider().get(groupId)->invalidate();
                // The tag's former groups are refreshed as well as the target, followed by the
                // uncategorized and full lists, because they may show the tag or its groups.
                for (const QString &g : std::as_const(tag.groupIds))
                    tags.tagsInGroupProvider().get(g)->invalidate();
                tags.uncategorizedTagsProvider()->invalidate();
                tags.allTagsProvider()->invalidate();
                operation = QStringLiteral("toggle tag");
            }
            co_await AssetActions::addTagToAsset(scope, assetId, tag.id, group);
        } else if (kind == PickKind::removeFromAsset) {
            co_await AssetActions::removeTagFromAsset(scope, m_options.assetId, tag.id);
        }
        // The record is read again after the write, so that the selected test below sees the new
        // tags. A batch needs no read, as its presence was updated above.
        if (kind != PickKind::nothing && self && !self->m_options.batch) {
            auto read = api::getAssetById(self->m_options.assetId);
            std::optional<Asset> fresh = co_await read;
            if (self)
                self->m_asset = std::move(fresh);
        }
        if (self && !self->m_closed) {
            if (self->m_options.showSnackBar && kind != PickKind::nothing) {
                const AppLocalizations &t = self->m_options.feedback.texts();
                const bool nowSelected = self->selected(tag);
                SnackBarOptions toastOptions;
                QPointer<TagSelectorPopupState> again = self;
                // Undo is a second pick of the same tag, which reverses the first. It passes true
                // for control so the search text stays, and it does nothing once the popup is
                // gone.
                toastOptions.onUndo = [again, tag] {
                    if (again)
                        again->doPick(tag, true);
                };
                if (auto *bar = self->m_options.feedback.snackBar())
                    bar->showMessage(nowSelected ? t.tagPopupTagAdded() : t.tagPopupTagRemoved(), toastOptions);
            }
            // Holding control keeps the search text, so several tags can be picked from the same
            // results.
            if (!control)
                self->m_search.clear();
            self->m_highlight = 0;
            self->rebuild();
        }
    } catch (const std::exception &error) {
        if (self) {
            self->report(operation, error);
            self->rebuild();
        }
    }
    // Matches the increment above. The early returns come before that increment, and failures are
    // caught, so a pick that was counted ends here if the popup still exists.
    if (self)
        --self->m_busy;
}

// Creates a tag, adds it to the chosen group and then picks it like an existing one. Blank text is
// ignored, and so is a second call while a creation is under way, which keeps a repeated key press
// from making two tags.
QCoro::Task<void> TagSelectorPopupState::doCreate(QString text, bool control)
{
    if (m_creating || text.trimmed().isEmpty())
        co_return;
    QPointer<TagSelectorPopupState> self(this);
    AppScope &scope = m_scope;
    m_creating = true;
    ++m_busy;
    QString operation = QStringLiteral("create tag");
    try {
        Tag tag;
        tag.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        tag.name = text;
        tag.createdAt = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
        auto make = api::createTagWithRelationships({.groupIds = {}, .parentIds = {}, .tag = tag});
        // From here on the id returned by the API counts, not the one generated above.
        tag.id = co_await make;
        // The group is read after the tag has been made, and copied because the user may choose
        // another during the next wait. If the popup has gone, the new tag joins no group.
        const std::optional<QString> group = self ? self->m_group : std::nullopt;
        if (group && *group != kUncategorizedGroup) {
            operation = QStringLiteral("add new tag to group");
            auto add = api::addTagToGroup({.groupId = *group, .tagId = tag.id});
            co_await add;
            // The local copy records its new group, so an exclusive pick of that same group does
            // not add the tag to it a second time.
            tag.groupIds = {*group};
            operation = QStringLiteral("create tag");
        }
        auto &tags = TagsScope::of(scope);
        // The tag exists even if the popup has gone, so the shared lists are refreshed before that
        // is checked.
        tags.allTagsProvider()->invalidate();
        tags.sectionedTagsProvider()->invalidate();
        tags.uncategorizedTagsProvider()->invalidate();
        if (self) {
            self->m_creating = false;
            co_await self->doPick(tag, control);
        }
    } catch (const std::exception &error) {
        if (self)
            self->report(operation, error);
    }
    if (self) {
        self->m_creating = false;
        --self->m_busy;
    }
}

namespace TagSelectorPopupOverlay {

// Opens a popup for a host after closing the one it had. The new state is a child of the host and
// is also deleted as soon as its dialog ends. Without a host nothing is made and the result is
// null.
TagSelectorPopupState *show(DialogHost *dialogs, AppScope &scope, QPointF anchor, QSizeF window, TagPopupOptions options)
{
    if (!dialogs)
        return nullptr;
    hide(dialogs);
    // The position has to be worked out before the options are moved into the state, since it
    // reads their alignment.
    const QPointF at = placeTagPopup(anchor, window, options.alignment);
    auto *state = new TagSelectorPopupState(scope, std::move(options), at, dialogs);
    openPopups().insert(dialogs, state);
    [](QPointer<DialogHost> dialogs, QPointer<TagSelectorPopupState> state) -> QCoro::Task<void> {
        auto showing = dialogs->show(QStringLiteral("Quonta.AssetDetails"), QStringLiteral("TagSelectorPopup"),
                                     {{QStringLiteral("popup"), QVariant::fromValue<QObject *>(state.data())}});
        co_await showing;
        if (state) {
            state->close();
            // The entry is removed only if it still names this popup. When a newer one was opened
            // meanwhile, the entry belongs to that one and must stay.
            if (dialogs && openPopups().value(dialogs.data()) == state)
                openPopups().remove(dialogs.data());
            state->deleteLater();
        }
    }(dialogs, state);
    return state;
}

// Only asks the open popup to close. Its removal and deletion follow in show, once the dialog has
// ended.
void hide(DialogHost *dialogs)
{
    if (auto *open = current(dialogs))
        open->close();
}

TagSelectorPopupState *current(DialogHost *dialogs)
{
    auto *state = openPopups().value(dialogs).data();
    // A closed popup may still be registered until its dialog ends, and it counts as none here.
    return state && state->isOpen() ? state : nullptr;
}

} // namespace TagSelectorPopupOverlay

namespace {
// Features that cannot link this one (the tag editor, the tag menu) open the popup through
// the registered picker; this object file is always in the program with the popup itself.
const bool pickerRegistered = [] {
    TagPicker::setOpener([](QObject *dialogs, AppScope &scope, TagPickRequest request) {
        TagPopupOptions options;
        options.alignment = request.alignRight ? TagPopupAlignment::right : TagPopupAlignment::left;
        options.isTagSelected = std::move(request.isTagSelected);
        options.isTagDisabled = std::move(request.isTagDisabled);
        // With this callback set, a pick goes back to the requesting feature and the popup writes
        // no tags to an asset itself.
        options.onTagSelected = std::move(request.onTagSelected);
        options.showSnackBar = false;
        options.feedback = {request.view};
        // An object that is not a dialog host casts to null, and then show opens nothing.
        TagSelectorPopupOverlay::show(qobject_cast<DialogHost *>(dialogs), scope, request.anchor, request.window, std::move(options));
    });
    TagPickerCloser::setOpener([](QObject *dialogs, AppScope &, TagPickClose) {
        TagSelectorPopupOverlay::hide(qobject_cast<DialogHost *>(dialogs));
    });
    return true;
}();
} // namespace
