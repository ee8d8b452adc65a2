/*
 * Drives the rail beside an open asset: loads its links and suggestions, derives the chips,
 * sections and tiles from them, and runs the menus that change links. A change of asset, server
 * address, library or refresh counter leads to reload(), which raises a generation number and
 * starts two independent loads. Coroutines hold the rail weakly and, after waiting, check that it
 * still exists; the loads also compare the generation, so an overtaken one writes nothing. Results
 * are stored unfiltered, and filters and settings are applied when the view reads. State changes
 * are followed by a publish on the notifier.
 */
#include "media_context_rail.h"

#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/services/library_scoped_request.h"
#include "core/settings/settings_scope.h"
#include "core/settings/view_settings.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/utils/qml_facade.h"
#include "core/utils/user_errors.h"
#include "api/assets/read.h"
#include "context_rail/rail_link_menu.h"
#include "features/asset_details/relationship_summary.h"
#include "features/asset_display/asset_display_scope.h"
#include "features/asset_relationships/relationship_link_flow.h"
#include "features/context_menu/logic/context_menu_item.h"
#include "localization/localization.h"
#include "widgets/context_menu_manager.h"
#include "widgets/quonta_snack_bar.h"
#include "core/providers/app_scope.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QSet>
#include <QTimer>

Q_LOGGING_CATEGORY(lcContextRail, "quonta.context_rail")

using namespace context_rail;

namespace {

// The suggestions asked for, whatever the rail's own display limit.
constexpr int kRelatedAsked = 50;

// Shared by all rails of the process and held in memory alone.
bool lastTabLinked = false; // the process starts on Related

// Gives "#rrggbb", without the alpha part.
QString colourName(const QColor &c) { return c.name(QColor::HexRgb); }

// Ends the requests still under way on the next turn of the event loop: an abort resumes them
// at once, and they must find their load overtaken or the rail gone. They hold the repository,
// not the rail.
void closeLater(std::shared_ptr<CanonicalRelationshipRepository> repository)
{
    // The timer's lambda holds its own reference, so the repository lives until it is closed even
    // after the rail has let go of it.
    if (repository)
        QTimer::singleShot(0, [repository] { repository->close(); });
}

QString currentLibraryId(const CanonicalRelationshipRepository::Engine &engine)
{
    // An engine without its own `currentLibraryId` uses the global one. A failure gives an empty
    // id, which is compared like any other in repository().
    try {
        return engine.currentLibraryId ? engine.currentLibraryId() : engineCurrentLibraryId();
    } catch (const std::exception &) {
        return {}; // the engine is not running
    }
}

} // namespace

// Starts on the tab last chosen in this process, the same rule setAssetId() applies to a new
// asset.
MediaContextRailState::MediaContextRailState(QObject *parent)
    : QObject(parent), m_tab(rememberedTab() == QLatin1String("linked") ? Tab::linked : Tab::related)
{
    m_notifier.prime(*this);
}

void MediaContextRailState::setRailMode(int mode)
{
    if (m_railMode == mode)
        return;
    m_railMode = mode;
    m_notifier.publish(*this);
}

// Signals are cut first so that none reaches a rail half torn down. The close runs on a later
// turn, when the weak pointers in the loads are already null.
MediaContextRailState::~MediaContextRailState()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    closeLater(m_repository);
}

QString MediaContextRailState::rememberedTab() { return lastTabLinked ? QStringLiteral("linked") : QStringLiteral("related"); }

// Any text other than "linked" stands for the Related tab.
void MediaContextRailState::setRememberedTab(const QString &tab) { lastTabLinked = tab == QLatin1String("linked"); }

void MediaContextRailState::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    // Must come after m_scope is set, as follow() connects to the new scope and loads from it.
    follow();
    m_notifier.publish(*this);
}

void MediaContextRailState::setDialogs(DialogHost *dialogs)
{
    if (dialogs == m_dialogs)
        return;
    m_dialogs = dialogs;
    m_notifier.publish(*this);
}

void MediaContextRailState::setAssetId(const QString &assetId)
{
    if (assetId == m_assetId)
        return;
    m_assetId = assetId;
    // Another asset starts on the remembered tab with nothing of the previous one.
    m_tab = rememberedTab() == QLatin1String("linked") ? Tab::linked : Tab::related;
    // An unset list means "not loaded yet", which differs from an empty one, "loaded, nothing
    // found"; bothLoaded() depends on the difference.
    m_linked.reset();
    m_related.reset();
    m_linkedCount = 0;
    // Without this, going from an asset to none and back would build the same key again, and
    // reload() would skip the load although the lists were just dropped.
    m_key.clear();
    m_notifier.publish(*this);
    reload(false);
}

// Moves the subscriptions to the current scope. The old connections are cut first, or a rail given
// a second scope would still react to the first.
void MediaContextRailState::follow()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (!m_scope)
        return;
    // Server and refresh signals reload without force, so the key decides whether anything
    // changed. A library switch must force, because the library is not part of the key.
    m_connections << connect(RuntimeScope::of(*m_scope).localServerStateProvider(), &LocalServerState::stateChanged, this,
                             [this] { reload(false); })
                  << connect(&RelationshipRefresh::of(*m_scope), &RelationshipRefresh::bumped, this, [this] { reload(false); })
                  << connect(m_scope, &AppScope::librarySwitched, this, [this] { reload(true); })
                  << connect(SettingsScope::of(*m_scope).previewSettingsProvider(), &AsyncProviderBase::stateChanged, this, [this] {
                         // Settings affect how loaded entries are shown, not what was asked for,
                         // so no request is needed.
                         m_notifier.publish(*this);
                     })
                  << connect(AssetDisplayScope::of(*m_scope).urlArchiveSelectionProvider(), &UrlArchiveSelection::changed, this,
                             [this](const QString &assetId) {
                                 // The choice marks one tile as selected; a change for another
                                 // asset does not concern this rail.
                                 if (assetId == m_assetId)
                                     m_notifier.publish(*this);
                             });
    reload(false);
}

QString MediaContextRailState::baseUrl() const
{
    // Empty until the engine reports where its API listens: nothing is sent before.
    return m_scope ? RuntimeScope::of(*m_scope).localServerStateProvider()->baseUrlText() : QString();
}

// Reuses the repository as long as it is open and fits the address and library. The old one is
// closed later and not here, since an abort resumes its waiting requests at once.
std::shared_ptr<CanonicalRelationshipRepository> MediaContextRailState::repository(const QString &base)
{
    const QString libraryId = currentLibraryId(m_engine);
    if (!m_repository || m_repository->isClosed() || m_repositoryBase != base || m_repository->libraryId() != libraryId) {
        closeLater(m_repository);
        m_repository = std::make_shared<CanonicalRelationshipRepository>(base, libraryId, m_engine);
        m_repositoryBase = base;
    }
    return m_repository;
}

// An empty text means that no capture is chosen.
QString MediaContextRailState::selectedCaptureId() const
{
    if (!m_scope || m_assetId.isEmpty())
        return {};
    return AssetDisplayScope::of(*m_scope).urlArchiveSelectionProvider()->chosen(m_assetId).value_or(QString());
}

// Starts both loads, unless the key shows that nothing has changed since the last start. `force`
// skips that comparison and also drops the lists, so the tabs go back to loading.
void MediaContextRailState::reload(bool force)
{
    const QString base = baseUrl();
    if (!m_scope || m_assetId.isEmpty() || base.isEmpty())
        return; // the tabs show loading until the address is known
    const RelationshipRefresh &refresh = RelationshipRefresh::of(*m_scope);
    // The key joins the address, the asset and both refresh counters, one per line. A signal that
    // changes none of them causes no request; a bump of this asset's counter from 4 to 5 does.
    const QString key = base + QLatin1Char('\n') + m_assetId + QLatin1Char('\n') + QString::number(refresh.globalCounter()) +
                        QLatin1Char('\n') + QString::number(refresh.assetCounter(m_assetId));
    if (key == m_key && !force)
        return;
    m_key = key;
    // From here on earlier loads are overtaken: they compare their own number with this one after
    // each wait and stop.
    const quint64 generation = ++m_generation;
    // A tab picked before this load no longer holds bothLoaded() back; one picked while it runs
    // does.
    m_tabPicked = false;
    // A new load forgets both category filters; an earlier result stays shown until it is in.
    m_linkedCategory.reset();
    m_relatedCategory.reset();
    if (force) {
        m_linked.reset();
        m_related.reset();
    }
    m_linkedCount = 0;
    m_notifier.publish(*this);
    const std::shared_ptr<CanonicalRelationshipRepository> repo = repository(base);
    // The tasks are not awaited: they run on by themselves, side by side, and whichever ends last
    // completes the picture in bothLoaded().
    loadLinked(repo, m_assetId, generation);
    loadRelated(repo, m_assetId, generation);
}

// After a failed load the key is still the same, so an unforced reload would do nothing.
void MediaContextRailState::retry() { reload(true); }

// The arguments are taken by value because the coroutine outlives the call that started it. The
// two directions are read one after the other, which puts incoming links ahead of outgoing ones in
// the list.
QCoro::Task<void> MediaContextRailState::loadLinked(std::shared_ptr<CanonicalRelationshipRepository> repo, QString assetId,
                                                    quint64 generation)
{
    QPointer<MediaContextRailState> self(this);
    QList<Entry> entries;
    QString failure;
    // Incoming first, then outgoing; a direction that fails keeps the other one's entries.
    for (const bool incoming : {true, false}) {
        try {
            auto get = repo->request("GET", {assetId, QStringLiteral("relationships"), incoming ? QStringLiteral("incoming") : QStringLiteral("outgoing")});
            const QJsonValue list = co_await get;
            // The rail may be gone or on another asset by now, so this check must come before the
            // first use of a member.
            if (!self || self->m_generation != generation)
                co_return;
            // A reply of the wrong shape is thrown into the handler below, so it counts as a
            // failure of this direction like a refused request.
            if (!list.isArray())
                throw LoopbackFailure(LoopbackFailure::Kind::format, QStringLiteral("Invalid relationship list"));
            entries << relationshipEntries(list.toArray(), incoming);
        } catch (const std::exception &e) {
            // A closed repository ends its requests this way too, and an overtaken load must not
            // report that as an error.
            if (!self || self->m_generation != generation)
                co_return;
            // The first failure is the one shown; a second does not replace it.
            if (failure.isEmpty())
                failure = userErrorMessage(Localization::textsFor(self), e, "[ContextRail] Reading the linked assets failed");
        }
    }
    if (!self || self->m_generation != generation)
        co_return;
    // List and error can both be set: if incoming fails and outgoing returns three links, the tab
    // has three entries and a message.
    self->m_linked = entries;
    self->m_linkedError = failure;
    self->m_notifier.publish(*self);
    self->bothLoaded(generation);
}

QCoro::Task<void> MediaContextRailState::loadRelated(std::shared_ptr<CanonicalRelationshipRepository> repo, QString assetId,
                                                     quint64 generation)
{
    QPointer<MediaContextRailState> self(this);
    QList<Entry> entries;
    QString failure;
    try {
        auto get = repo->request("GET", {assetId, QStringLiteral("related")}, {}, QStringLiteral("limit=%1").arg(kRelatedAsked));
        const QJsonValue list = co_await get;
        if (!self || self->m_generation != generation)
            co_return;
        if (!list.isArray())
            throw LoopbackFailure(LoopbackFailure::Kind::format, QStringLiteral("Invalid related asset list"));
        entries = relatedEntries(list.toArray());
    } catch (const std::exception &e) {
        if (!self || self->m_generation != generation)
            co_return;
        failure = userErrorMessage(Localization::textsFor(self), e, "[ContextRail] Reading the related assets failed");
    }
    // After a failure this stores an empty list, not an unset one, so that bothLoaded() can see
    // that the load has ended.
    self->m_related = entries;
    self->m_relatedError = failure;
    self->m_notifier.publish(*self);
    self->bothLoaded(generation);
}

// Called at the end of each load. On a first or forced load, the earlier call returns here because
// the other list is still unset. After an unforced reload the previous lists may still stand, so
// both calls can pass.
void MediaContextRailState::bothLoaded(quint64 generation)
{
    if (generation != m_generation || !m_linked || !m_related)
        return;
    // Stays at 0 from the start of a load until this point, so the count does not appear before
    // the tab choice is settled.
    m_linkedCount = int(m_linked->size());
    // Move away from a tab with nothing to show (a failed one shows its failure); the
    // remembered tab stays as the user left it, and a tab the user picked while the loads ran
    // stays picked.
    if (!m_tabPicked && m_tab == Tab::related && relatedEmpty() && !m_linked->isEmpty())
        m_tab = Tab::linked;
    else if (!m_tabPicked && m_tab == Tab::linked && linkedEmpty())
        m_tab = Tab::related;
    m_notifier.publish(*this);
}

QString MediaContextRailState::tab() const { return m_tab == Tab::linked ? QStringLiteral("linked") : QStringLiteral("related"); }

void MediaContextRailState::selectTab(const QString &tab)
{
    // Remembered even when the tab is already showing, so the next asset opens on it.
    setRememberedTab(tab);
    const Tab picked = tab == QLatin1String("linked") ? Tab::linked : Tab::related;
    // Set before the early return: clicking the tab already shown is also a choice, and
    // bothLoaded() must then leave it alone.
    m_tabPicked = true;
    if (picked == m_tab)
        return;
    m_tab = picked;
    m_notifier.publish(*this);
}

void MediaContextRailState::selectCategory(const QString &tab, const QString &key)
{
    // A key that names no category, such as an empty one, clears the filter.
    const std::optional<Category> picked = categoryFromKey(key);
    if (tab == QLatin1String("linked")) {
        m_linkedCategory = picked;
        m_notifier.publish(*this);
    } else {
        m_relatedCategory = picked;
        m_notifier.publish(*this);
    }
}

namespace {

QList<ContextRailChip> filterChips(const QList<Category> &available, std::optional<Category> selected)
{
    QList<ContextRailChip> chips;
    // With fewer than two categories a filter would change nothing, so the row stays empty.
    if (available.size() < 2)
        return chips;
    for (Category c : available)
        chips << ContextRailChip{.key = categoryKey(c), .labelMessage = labelMessage(c), .color = colourName(legendColor(c)), .selected = selected == c};
    return chips;
}

} // namespace

QList<ContextRailChip> MediaContextRailState::linkedFilters() const
{
    // Before the first load this is an empty list, which gives no chips.
    const QList<Category> available = availableCategories(m_linked.value_or(QList<Entry>()));
    return filterChips(available, effectiveCategory(m_linkedCategory, available));
}

bool MediaContextRailState::linkedAllSelected() const
{
    // Also true when the chosen category is missing from the entries, in step with shownLinked(),
    // which then returns everything.
    return !effectiveCategory(m_linkedCategory, availableCategories(m_linked.value_or(QList<Entry>())));
}

QList<ContextRailChip> MediaContextRailState::relatedFilters() const
{
    const QList<Category> available = availableCategories(m_related.value_or(QList<Entry>()));
    return filterChips(available, effectiveCategory(m_relatedCategory, available));
}

bool MediaContextRailState::relatedAllSelected() const
{
    return !effectiveCategory(m_relatedCategory, availableCategories(m_related.value_or(QList<Entry>())));
}

// A stored link has a single category, so comparing it is enough; suggestions can have several and
// go through filteredRelated() instead.
QList<Entry> MediaContextRailState::shownLinked() const
{
    const QList<Entry> all = m_linked.value_or(QList<Entry>());
    const std::optional<Category> wanted = effectiveCategory(m_linkedCategory, availableCategories(all));
    if (!wanted)
        return all;
    QList<Entry> shown;
    for (const Entry &e : all)
        if (category(e) == *wanted)
            shown << e;
    return shown;
}

QList<ContextRailSection> MediaContextRailState::linkedSections() const
{
    const QList<Entry> all = m_linked.value_or(QList<Entry>());
    // Taken from the whole list and not from the filtered one, so the general section keeps its
    // title while a filter is on.
    const bool anySource = std::any_of(all.cbegin(), all.cend(), [](const Entry &e) { return e.kind == LinkKind::source; });
    const QList<Entry> shown = shownLinked();
    QList<ContextRailSection> out;
    // The namespace is needed because this method has the same name and would hide the function.
    for (const Section &section : context_rail::linkedSections(shown, anySource)) {
        ContextRailSection view{.titleMessage = section.titleMessage, .preset = section.preset, .tiles = {}};
        // The indexes count within `shown`, the list handed to the function above, and not within
        // `all`.
        for (int i : section.entries)
            view.tiles << tileOf(shown[i]);
        out << view;
    }
    return out;
}

QList<ContextRailItem> MediaContextRailState::relatedTiles() const
{
    const QList<Entry> all = m_related.value_or(QList<Entry>());
    // The default settings apply until the stored ones are loaded, or when there is no scope.
    PreviewSettingsState settings;
    if (m_scope)
        if (const auto &state = SettingsScope::of(*m_scope).previewSettingsProvider()->state(); state.hasValue())
            settings = state.value();
    const std::optional<Category> wanted = effectiveCategory(m_relatedCategory, availableCategories(all));
    QList<ContextRailItem> out;
    for (const Entry &e : shownRelated(all, wanted, settings.mediaContextRailMinMatchPercent, settings.mediaContextRailMaxRelatedAssets))
        out << tileOf(e);
    return out;
}

// Masonry is both a setting of its own and the answer while no settings are available.
QString MediaContextRailState::displayMode() const
{
    if (m_scope)
        if (const auto &state = SettingsScope::of(*m_scope).previewSettingsProvider()->state(); state.hasValue())
            switch (state.value().mediaContextRailDisplayMode) {
            case MediaContextRailDisplayMode::square: return QStringLiteral("square");
            case MediaContextRailDisplayMode::list: return QStringLiteral("list");
            case MediaContextRailDisplayMode::masonry: break;
            }
    return QStringLiteral("masonry");
}

// Turns an entry into the values a tile shows. Match texts and reasons are filled for suggestions;
// the menu and the selected mark are for stored links.
ContextRailItem MediaContextRailState::tileOf(const Entry &entry) const
{
    const bool suggestion = entry.kind == LinkKind::related;
    const Category cat = category(entry);
    // A source shows its category; another link its role's English label, else its category.
    const std::optional<QString> role = entry.kind == LinkKind::source ? std::nullopt : roleLabel(entry.role, entry.mimeType);
    ContextRailItem tile;
    const QList<Category> related = relatedCategories(entry);
    // Three reasons become chips and two go into the text line. With five reasons the tile gets
    // three chips, two messages in the line and a `moreReasons` of 2.
    for (int i = 0; i < related.size(); ++i) {
        if (i < 3)
            tile.reasons << ContextRailReason{.labelMessage = labelMessage(related[i]), .color = colourName(legendColor(related[i]))};
        if (i < 2)
            tile.reasonLine << labelMessage(related[i]);
    }
    const Asset &a = entry.asset;
    tile.assetId = entry.assetId;
    tile.title = entry.title;
    tile.mimeType = entry.mimeType;
    tile.suggestion = suggestion;
    // A role's label is plain text, a category's is a message to translate, so the message is left
    // empty when the role supplies the label.
    tile.labelMessage = role ? QString() : labelMessage(cat);
    tile.labelText = role.value_or(QString());
    tile.color = colourName(legendColor(cat));
    tile.matchText = suggestion ? matchText(entry.matchPercent) : QString();
    tile.matchChip = suggestion ? matchChipText(entry.matchPercent) : QString();
    tile.moreReasons = std::max(0, int(related.size()) - 3);
    // Width over height, 1920 by 1080 giving about 1.78. An unknown size or a height of zero gives
    // a square, which also avoids dividing by zero.
    tile.aspect = a.width && a.height && *a.height > 0 ? double(*a.width) / double(*a.height) : 1.0;
    tile.relationshipId = entry.relationshipId.value_or(QString());
    tile.inGrid = entry.showTargetInGrid;
    // The menu's actions need both ids to address the link, as linkedEntry() requires too.
    tile.hasMenu = !suggestion && entry.relationshipId && entry.sourceAssetId;
    // The empty check matters because selectedCaptureId() is also empty when nothing is chosen.
    tile.selected = !suggestion && !entry.assetId.isEmpty() && entry.assetId == selectedCaptureId();
    return tile;
}

void MediaContextRailState::showThumbnail(AssetThumbnailSources *sources, const QString &assetId) const
{
    if (!sources)
        return;
    // Links are searched before suggestions, and the first match is used. An id in neither list
    // leaves `sources` as it was.
    for (const auto *list : {&m_linked, &m_related}) {
        if (!*list)
            continue;
        for (const Entry &e : **list)
            if (e.assetId == assetId) {
                // The scope goes in before the asset, so it is in place when the asset is set.
                sources->setScope(m_scope);
                sources->setAsset(e.asset);
                return;
            }
    }
}

void MediaContextRailState::openAsset(const QString &assetId)
{
    if (!m_scope || assetId.isEmpty())
        return;
    // Takes the asset from the lists when one holds it, the first match winning; otherwise the
    // navigation gets the id alone.
    std::optional<Asset> asset;
    for (const auto *list : {&m_linked, &m_related})
        if (*list)
            for (const Entry &e : **list)
                if (e.assetId == assetId && !asset)
                    asset = e.asset;
    // What the coroutine needs is passed as parameters, which are kept in its frame. Captures
    // would belong to the temporary lambda and be gone after the first wait.
    [](QPointer<AppScope> scope, QPointer<QObject> caller, QString id, std::optional<Asset> asset) -> QCoro::Task<void> {
        try {
            auto sync = syncDetailNavigation(*scope, caller, id, asset, {.pushHistory = true, .loadFullAsset = true});
            co_await sync;
        } catch (const std::exception &e) {
            qCInfo(lcContextRail).noquote() << "The asset could not be opened:" << e.what();
        }
    }(m_scope, this, assetId, asset);
}

// The pointer leads into m_linked and is good until that list is replaced, which can happen during
// a wait. Callers must copy the entry or finish with it before they co_await. Links without a
// source id are not returned, so a caller may dereference it.
const Entry *MediaContextRailState::linkedEntry(const QString &relationshipId) const
{
    if (!m_linked || relationshipId.isEmpty())
        return nullptr;
    for (const Entry &e : *m_linked)
        if (e.relationshipId == relationshipId && e.sourceAssetId)
            return &e;
    return nullptr;
}

void MediaContextRailState::showItemMenu(const QString &relationshipId, QPointF position) { menu(relationshipId, position); }

QCoro::Task<void> MediaContextRailState::menu(QString relationshipId, QPointF position)
{
    QPointer<MediaContextRailState> self(this);
    const Entry *entry = linkedEntry(relationshipId);
    if (!entry || !m_dialogs)
        co_return;
    const AppLocalizations &texts = Localization::textsFor(this);
    // Only an outgoing child link decides whether its target shows in the main grid.
    const bool gridFlag = entry->kind == LinkKind::child && entry->relationshipType == QLatin1String("child");
    // The rows are built completely before the wait below, while `entry` is still valid.
    QList<ContextMenuItem> items;
    if (gridFlag) {
        ContextMenuItem toggle;
        toggle.id = QStringLiteral("relationship_toggle_grid_visibility");
        // Label and icon name what the click will do, the opposite of the present state.
        toggle.label = entry->showTargetInGrid ? texts.contextRailHideFromGrid() : texts.contextRailShowInGrid();
        toggle.icon = entry->showTargetInGrid ? QStringLiteral("visibility_off") : QStringLiteral("visibility");
        items << toggle;
    }
    ContextMenuItem unlinkRow;
    unlinkRow.id = QStringLiteral("relationship_unlink");
    unlinkRow.label = texts.contextRailUnlink();
    unlinkRow.icon = QStringLiteral("link_off");
    unlinkRow.isDestructive = true;
    items << unlinkRow;
    // Set on whichever row came first: the toggle for a child link, else the unlink row. The list
    // is not empty, as the unlink row is added in both cases.
    items.first().sectionTitle = texts.contextRailMenuSection();
    auto show = ContextMenuManager::showMenu(*m_dialogs, position, items);
    const std::optional<QString> picked = co_await show;
    // None means the menu was closed without a choice. The action then looks the link up again by
    // its id, since the list may have been reloaded while the menu was open.
    if (!picked || !self)
        co_return;
    if (*picked == QLatin1String("relationship_toggle_grid_visibility")) {
        auto run = self->toggleGridVisibility(relationshipId);
        co_await run;
    } else if (*picked == QLatin1String("relationship_unlink")) {
        auto run = self->unlink(relationshipId);
        co_await run;
    }
}

QCoro::Task<void> MediaContextRailState::toggleGridVisibility(QString relationshipId)
{
    auto run = change(relationshipId, false);
    co_await run;
}

QCoro::Task<void> MediaContextRailState::unlink(QString relationshipId)
{
    auto run = change(relationshipId, true);
    co_await run;
}

// Sends the one write behind both menu actions, then updates whatever depends on the link. The
// result says whether the write succeeded, even if the rail has gone in the meantime.
QCoro::Task<bool> MediaContextRailState::change(QString relationshipId, bool unlinking)
{
    QPointer<MediaContextRailState> self(this);
    const Entry *found = linkedEntry(relationshipId);
    const QString base = baseUrl();
    if (!found || !m_scope || base.isEmpty())
        co_return false;
    // Copied because the write below waits, and a reload during it would replace the list `found`
    // points into.
    const Entry entry = *found;
    // Kept for after the wait, when the rail may already show another asset.
    const QString openAsset = m_assetId;
    // The new value to send, the reverse of the stored one; it also picks the message at the end.
    const bool show = !entry.showTargetInGrid;
    const std::shared_ptr<CanonicalRelationshipRepository> repo = repository(base);
    try {
        // Both writes must confirm their success.
        const QStringList segments{*entry.sourceAssetId, QStringLiteral("relationships"), relationshipId};
        // Unlinking has no body, as the path already names the link; the toggle sends the single
        // changed field.
        const QByteArray body = unlinking ? QByteArray()
                                          : QJsonDocument(QJsonObject{{QStringLiteral("show_target_in_grid"), show}}).toJson(QJsonDocument::Compact);
        auto send = repo->request(unlinking ? "DELETE" : "PATCH", segments, body);
        co_await send;
    } catch (const std::exception &e) {
        qCInfo(lcContextRail).noquote() << "The relationship could not be changed:" << e.what();
        // The failure is logged in either case, but a message needs a rail that is still there.
        if (self) {
            const AppLocalizations &texts = Localization::textsFor(self);
            self->toast(unlinking ? texts.contextRailUnlinkFailed() : texts.contextRailVisibilityFailed());
        }
        co_return false;
    }
    // Unlinking the capture the viewer shows returns it to the live page.
    if (unlinking && self && self->m_scope) {
        UrlArchiveSelection *captures = AssetDisplayScope::of(*self->m_scope).urlArchiveSelectionProvider();
        // The viewer's choice is cleared just when it is the asset being unlinked; another capture
        // on show stays.
        if (captures->chosen(openAsset) == entry.assetId)
            captures->choose(openAsset, std::nullopt);
    }
    // The write went through, so this is a success although nothing is left to refresh or to
    // report to.
    if (!self || !self->m_scope)
        co_return true;
    // Whatever shows either end reads again: this rail and the details panel. The main grid
    // follows the write's change set (a hidden child leaves it, a shown one comes back).
    RelationshipRefresh::of(*self->m_scope)
        .bumpAssetRelationshipRefresh(QList<std::optional<QString>>{openAsset, entry.assetId, entry.sourceAssetId, entry.targetAssetId});
    const AppLocalizations &texts = Localization::textsFor(self);
    self->toast(unlinking ? texts.contextRailUnlinked() : show ? texts.contextRailShownInGrid() : texts.contextRailHiddenFromGrid());
    co_return true;
}

// Uses m_toasts when it is set, else the snack bar provided to this object's QML engine. With
// neither, the message is dropped.
void MediaContextRailState::toast(const QString &message, SnackBarOptions options)
{
    QuontaSnackBar *toasts = m_toasts ? m_toasts.data() : (qmlEngine(this) ? quonta::providedToQml<QuontaSnackBar>(qmlEngine(this)) : nullptr);
    if (toasts)
        toasts->showMessage(message, std::move(options));
}

// Finds the full record of the open asset for the link actions: the selected asset when it has the
// same id, which saves a request, else one read from the API. After the wait no member is touched,
// so no check on the rail is needed.
QCoro::Task<std::optional<Asset>> MediaContextRailState::anchor()
{
    const QString id = m_assetId;
    if (!m_scope || id.isEmpty())
        co_return std::nullopt;
    if (const std::optional<Asset> &selected = SelectionScope::of(*m_scope).selectedAssetProvider()->state(); selected && selected->id == id)
        co_return selected;
    try {
        auto reading = api::getAssetById(id);
        const std::optional<Asset> asset = co_await reading;
        // A deleted asset counts as none, so no link can be started from it.
        co_return asset && !asset->deletedAt ? asset : std::nullopt;
    } catch (const std::exception &e) {
        qCInfo(lcContextRail).noquote() << "The open asset could not be read:" << e.what();
        co_return std::nullopt;
    }
}

void MediaContextRailState::showLinkMenu(QPointF position) { linkFromMenu(position); }

void MediaContextRailState::addToSection(const QString &preset)
{
    // The preset becomes an action name, "clip" giving "link_add_clip"; if that yields no intent,
    // nothing opens.
    if (const auto intent = RelationshipLinkIntent::fromAction(QStringLiteral("link_add_") + preset))
        openLinkPicker(*intent);
}

// Shows the menu of link actions and goes on to the picker with the one chosen. Both waits can
// outlast the rail, so `self` is checked after each.
QCoro::Task<bool> MediaContextRailState::linkFromMenu(QPointF position)
{
    QPointer<MediaContextRailState> self(this);
    auto finding = anchor();
    const std::optional<Asset> asset = co_await finding;
    if (!self || !asset || !self->m_dialogs)
        co_return false;
    auto showing = showRelationshipLinkMenu(*self->m_dialogs, position, Localization::textsFor(self), *asset);
    const std::optional<RelationshipLinkIntent> intent = co_await showing;
    if (!self || !intent)
        co_return false;
    auto opening = self->openLinkPicker(*intent);
    co_return co_await opening;
}

QCoro::Task<bool> MediaContextRailState::openLinkPicker(RelationshipLinkIntent intent)
{
    QPointer<MediaContextRailState> self(this);
    const QString openAsset = m_assetId;
    auto finding = anchor();
    const std::optional<Asset> asset = co_await finding;
    if (!self || !self->m_scope)
        co_return false;
    // The user has already chosen an action here, so a missing asset is reported and not passed
    // over in silence.
    if (!asset) {
        self->toast(Localization::textsFor(self).contextRailLinkDialogFailed());
        co_return false;
    }
    RelationshipLinkFlow::Dependencies deps;
    deps.scope = self->m_scope;
    deps.dialogs = self->m_dialogs;
    // The picker can stay open longer than the rail lives, so these callbacks hold it weakly and
    // check before using it.
    deps.mounted = [self] { return !self.isNull(); };
    deps.toast = [self](const QString &message, SnackBarOptions options) {
        if (self)
            self->toast(message, std::move(options));
    };
    deps.texts = [self]() -> const AppLocalizations & { return Localization::textsFor(self.data()); };
    deps.engine = self->m_engine;
    auto opening = RelationshipLinkFlow::open(deps, *asset, intent);
    const bool linked = co_await opening;
    // The result still tells whether a link was made; without a rail or scope there is just
    // nothing to refresh.
    if (!linked || !self || !self->m_scope)
        co_return linked;
    // The Linked tab starts afresh with what the picker made.
    RelationshipRefresh::of(*self->m_scope).bumpAssetRelationshipRefresh(QStringList{openAsset});
    // Forced because the bump alone reloads without force and would leave the old lists showing.
    // If the bump has already started a load, this one raises the generation and overtakes it.
    self->reload(true);
    co_return true;
}

AppScope *MediaContextRailState::scope() const { return m_scope; }
