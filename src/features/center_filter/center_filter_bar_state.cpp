/*
 * Turns the active center filters, the library's pinned kinds and the custom fields of the shown
 * tag group into list models for QML, and turns the menus' reports back into filter changes. A
 * report goes to the center filters notifier and does not touch the models; the notifier's
 * stateChanged then rebuilds the chips and kind buttons. Pins work the same way through
 * PinnedFilters::changed. setScope wires these signals, followLibrary exchanges the pins when the
 * library changes, and componentComplete adds the language. Each rebuild makes its whole list anew
 * from the current state, so rebuilds may run in any order and more than once.
 */
#include "features/center_filter/center_filter_bar_state.h"

#include "core/library/library_scope.h"
#include "core/navigation/center_filters_notifier.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/tags/tag_providers.h"
#include "core/tags/tags_scope.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/utils/qml_facade.h"
#include "features/center_filter/logic/filter_chips.h"
#include "features/center_filter/logic/filter_dispatch.h"
#include "features/center_filter/pinned_filters.h"
#include "localization/localization.h"

#include <QDateTime>
#include <QQmlEngine>

namespace {

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QVariantList toVariantList(const QStringList &list)
{
    QVariantList out;
    for (const QString &s : list)
        out.append(s);
    return out;
}

} // namespace

// Each pair names a role for QML and reads it from a row; the function after the pairs gives the
// model the row's id. The two models below are built the same way.
KindButtonListModel::KindButtonListModel(QObject *parent)
    : ListModel<KindButtonRow>({{"kindId", [](const KindButtonRow &r) { return QVariant(r.kindId); }},
                                {"label", [](const KindButtonRow &r) { return QVariant(r.label); }},
                                {"icon", [](const KindButtonRow &r) { return QVariant(r.icon); }},
                                {"active", [](const KindButtonRow &r) { return QVariant(r.active); }}},
                               [](const KindButtonRow &r) { return r.kindId; }, parent)
{
}

FilterChipListModel::FilterChipListModel(QObject *parent)
    : ListModel<FilterChipRow>({{"chipId", [](const FilterChipRow &r) { return QVariant(r.chipId); }},
                                {"caption", [](const FilterChipRow &r) { return QVariant(r.caption); }},
                                {"isColor", [](const FilterChipRow &r) { return QVariant(r.isColor); }},
                                {"dots", [](const FilterChipRow &r) { return QVariant(r.dots); }},
                                {"moreDots", [](const FilterChipRow &r) { return QVariant(r.moreDots); }}},
                               [](const FilterChipRow &r) { return r.chipId; }, parent)
{
}

PinRowListModel::PinRowListModel(QObject *parent)
    : ListModel<PinRow>({{"kindId", [](const PinRow &r) { return QVariant(r.kindId); }},
                         {"label", [](const PinRow &r) { return QVariant(r.label); }},
                         {"icon", [](const PinRow &r) { return QVariant(r.icon); }}},
                        [](const PinRow &r) { return r.kindId; }, parent)
{
}

// The four models are made once and stay for the object's life, which their CONSTANT properties
// rely on; later changes go through setItems.
CenterFilterBarState::CenterFilterBarState(QObject *parent)
    : QObject(parent), m_kinds(new KindButtonListModel(this)), m_chips(new FilterChipListModel(this)),
      m_pinnedRows(new PinRowListModel(this)), m_availableRows(new PinRowListModel(this))
{
}

// The models and m_pins are children of this object, so QObject's destructor deletes them.
CenterFilterBarState::~CenterFilterBarState() = default;

// QML may set the scope before this runs, so rows may already have been built without the
// localization connected. That is why all three lists are built again here, whether or not a
// localization is found.
void CenterFilterBarState::componentComplete()
{
    // The engine is asked for here because an object made by QML has no QML context yet in its
    // constructor.
    m_localization = quonta::providedToQml<Localization>(qmlEngine(this));
    if (m_localization)
        connect(m_localization, &Localization::changed, this, [this] {
            rebuildKinds();
            rebuildChips();
            rebuildPinRows();
        });
    rebuildKinds();
    rebuildChips();
    rebuildPinRows();
}

const AppLocalizations &CenterFilterBarState::texts() const
{
    return Localization::textsFor(this);
}

// Moves all connections from the old scope to the new one and then refreshes everything that
// depends on it. A null scope is allowed and leaves the lists empty.
void CenterFilterBarState::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    // m_scope is a QPointer, so a scope destroyed in the meantime reads as null and there is
    // nothing left to disconnect.
    if (m_scope) {
        // With no signal and no slot named, this drops each connection from that sender to this
        // object, the lambdas included, because they were connected with this as their context. A
        // sender connected below needs its line here, or the old scope would keep driving the bar.
        disconnect(m_scope, nullptr, this, nullptr);
        disconnect(NavigationScope::of(*m_scope).centerFiltersProvider(), nullptr, this, nullptr);
        disconnect(NavigationScope::of(*m_scope).searchQueryProvider(), nullptr, this, nullptr);
        disconnect(NavigationScope::of(*m_scope).filterHistoryProvider(), nullptr, this, nullptr);
        disconnect(TagsScope::of(*m_scope).tagGroupProvider(), nullptr, this, nullptr);
    }
    m_scope = scope;
    if (m_scope) {
        const NavigationScope &nav = NavigationScope::of(*m_scope);
        // One filter change can alter the chips, which kind buttons are lit, and whether the right
        // side shows at all.
        connect(nav.centerFiltersProvider(), &CenterFiltersNotifier::stateChanged, this, [this] {
            rebuildChips();
            rebuildKinds();
            updateRightRegion();
        });
        connect(nav.searchQueryProvider(), &SearchQuery::stateChanged, this, &CenterFilterBarState::updateRightRegion);
        connect(m_scope, &AppScope::librarySwitched, this, &CenterFilterBarState::followLibrary);
        // A tag group's page brings its custom fields into the catalogue.
        const auto recatalogue = [this] {
            rebuildKinds();
            rebuildPinRows();
        };
        // Two sources feed the catalogue: the history says which page is shown, and the tag groups
        // hold its schema. The groups may arrive or change after the page has opened, so both
        // trigger the rebuild.
        connect(nav.filterHistoryProvider(), &FilterHistory::changed, this, recatalogue);
        connect(TagsScope::of(*m_scope).tagGroupProvider(), &AsyncProviderBase::stateChanged, this, recatalogue);
    }
    // Called for a null scope too, so the former library's pins go away. It rebuilds the kinds and
    // pin rows itself, which leaves the chips and the right region to do here before scopeChanged
    // is told.
    followLibrary();
    rebuildChips();
    updateRightRegion();
    emit scopeChanged();
}

// Replaces the pins with those kept in the current library's settings, or with none when there is
// no library. It runs on a scope change and on each library switch.
void CenterFilterBarState::followLibrary()
{
    // Read before the old pins are deleted; afterwards there would be nothing to compare with.
    const bool wasLoaded = pinsLoaded();
    delete m_pins;
    // The rebuilds and pinsLoaded read m_pins, so it must not keep pointing at the deleted object
    // when no library follows.
    m_pins = nullptr;
    if (m_scope && m_scope->library()) {
        m_pins = new PinnedFilters(m_scope->library()->settings(), this);
        connect(m_pins, &PinnedFilters::changed, this, [this] {
            rebuildKinds();
            rebuildPinRows();
            emit pinsLoadedChanged();
        });
    }
    // The changed handler above tells pinsLoadedChanged on every change without comparing; a
    // switch tells it when the answer differs, for example from loaded pins to none.
    if (wasLoaded != pinsLoaded())
        emit pinsLoadedChanged();
    rebuildKinds();
    rebuildPinRows();
}

// Also false when there are no pins at all; rebuildKinds and rebuildPinRows then show empty lists.
bool CenterFilterBarState::pinsLoaded() const
{
    return m_pins && m_pins->loaded();
}

QList<FilterDefinition> CenterFilterBarState::catalogue() const
{
    std::optional<QString> schema;
    if (m_scope) {
        // Kept in a local because page points into it.
        const NavigationState current = NavigationScope::of(*m_scope).filterHistoryProvider()->currentState();
        const auto *groups = TagsScope::of(*m_scope).tagGroupProvider()->peek().valueOrNull();
        // The schema is passed on when the shown page is a tag group's and the groups have a
        // value. On any other page, or before the groups load, it stays empty and the catalogue is
        // made without one.
        if (const auto *page = std::get_if<TagGroupViewState>(&current); page && groups)
            for (const TagGroup &group : *groups)
                if (group.id == page->groupId)
                    schema = group.customFieldsSchema;
    }
    return FilterKinds::catalogue(&texts(), schema);
}

std::optional<QString> CenterFilterBarState::customFieldTypeOf(const QString &kindId) const
{
    if (!kindId.startsWith(QLatin1String("custom_")))
        return std::nullopt;
    // find returns a pointer, so the list it searched is held in a local that outlives its use.
    // The other callers of find do the same.
    const QList<FilterDefinition> defs = catalogue();
    const FilterDefinition *def = FilterKinds::find(defs, kindId);
    return def ? std::optional<QString>(def->type) : std::nullopt;
}

QStringList CenterFilterBarState::kindOptions(const QString &kindId) const
{
    const QList<FilterDefinition> defs = catalogue();
    const FilterDefinition *def = FilterKinds::find(defs, kindId);
    return def && def->options ? *def->options : QStringList();
}

CenterFiltersNotifier *CenterFilterBarState::centerFilters() const
{
    return m_scope ? NavigationScope::of(*m_scope).centerFiltersProvider() : nullptr;
}

// A copy of the active filters, empty without a scope, so callers can read it without a null
// check.
QList<ActiveCenterFilter> CenterFilterBarState::currentChips() const
{
    const CenterFiltersNotifier *filters = centerFilters();
    return filters ? filters->state() : QList<ActiveCenterFilter>();
}

// Makes the buttons in pinned order, leaving out kinds whose click would open nothing.
void CenterFilterBarState::rebuildKinds()
{
    QList<KindButtonRow> rows;
    if (pinsLoaded()) {
        const QList<FilterDefinition> defs = catalogue();
        const QList<ActiveCenterFilter> chips = currentChips();
        for (const QString &id : m_pins->pinned()) {
            const FilterDefinition *def = FilterKinds::find(defs, id);
            // A field type is passed for a custom kind that the catalogue defines. A pinned custom
            // field of a tag group whose page is not shown has no definition, so its type goes in
            // as none.
            if (!FilterDispatch::opensSomething(id, def && id.startsWith(QLatin1String("custom_")) ? std::optional(def->type) : std::nullopt))
                continue;
            // A pinned id without a definition that still opens something is labelled with the id
            // itself and gets a general icon.
            rows.append({id, def ? def->name : id, def ? def->icon : QStringLiteral("filter_list"),
                         FilterKinds::isActive(id, chips)});
        }
    }
    m_kinds->setItems(rows);
}

void CenterFilterBarState::rebuildChips()
{
    QList<FilterChipRow> rows;
    for (const ActiveCenterFilter &chip : currentChips()) {
        FilterChipRow row{chip.id, FilterChips::caption(chip), chip.type == QLatin1String("color"), {}, 0};
        if (row.isColor && chip.colors) {
            // Seven colours give the first four as dots and moreDots 3; three colours give three
            // dots and 0.
            row.dots = chip.colors->mid(0, 4);
            row.moreDots = int(qMax<qsizetype>(0, chip.colors->size() - 4));
        }
        // Prepending reverses the order: filters A, B, C become rows C, B, A.
        rows.prepend(row);
    }
    m_chips->setItems(rows);
}

// Fills the pinning menu: the pinned list in pin order, the available list in catalogue order,
// both narrowed by the search text.
void CenterFilterBarState::rebuildPinRows()
{
    QList<PinRow> pinned;
    QList<PinRow> available;
    if (pinsLoaded()) {
        const QList<FilterDefinition> defs = catalogue();
        for (const QString &id : m_pins->pinned()) {
            // Unlike the buttons, pinned kinds that open nothing are not dropped here, so they can
            // still be unpinned. It also keeps row positions equal to pin positions when the
            // search hides nothing, which reorderPins depends on.
            if (!FilterKinds::matchesPinSearch(defs, id, m_pinSearch))
                continue;
            const FilterDefinition *def = FilterKinds::find(defs, id);
            pinned.append({id, def ? def->name : id, def ? def->icon : QStringLiteral("circle")});
        }
        // Available are the catalogue's kinds that open something and are not pinned yet.
        for (const FilterDefinition &def : defs)
            if (FilterDispatch::opensSomething(def.key, def.key.startsWith(QLatin1String("custom_")) ? std::optional(def.type) : std::nullopt)
                && !m_pins->pinned().contains(def.key)
                && FilterKinds::matchesPinSearch(defs, def.key, m_pinSearch))
                available.append({def.key, def.name, def.icon});
    }
    m_pinnedRows->setItems(pinned);
    m_availableRows->setItems(available);
    // Must follow setItems: pinnedItems reads the model, so an earlier signal would make QML fetch
    // the old rows.
    emit pinRowsChanged();
}

QVariantList CenterFilterBarState::pinnedItems() const
{
    QVariantList out;
    for (const PinRow &row : m_pinnedRows->items())
        out.append(QVariantMap{{QStringLiteral("id"), row.kindId}, {QStringLiteral("label"), row.label},
                               {QStringLiteral("icon"), row.icon}});
    return out;
}

// The search text is looked at when there are no chips. The signal goes out when the answer flips,
// not on each keystroke.
void CenterFilterBarState::updateRightRegion()
{
    bool shown = !currentChips().isEmpty();
    if (!shown && m_scope)
        shown = !NavigationScope::of(*m_scope).searchQueryProvider()->state().trimmed().isEmpty();
    if (shown == m_rightRegionShown)
        return;
    m_rightRegionShown = shown;
    emit rightRegionShownChanged();
}

// The rows are rebuilt before the signal, so whoever hears it finds lists that already match the
// new text.
void CenterFilterBarState::setPinSearch(const QString &text)
{
    if (text == m_pinSearch)
        return;
    m_pinSearch = text;
    rebuildPinRows();
    emit pinSearchChanged();
}

void CenterFilterBarState::removeChip(const QString &chipId)
{
    if (CenterFiltersNotifier *filters = centerFilters())
        filters->removeFilter(chipId);
}

// Does nothing before a library is there. The rows are not touched here; they follow from
// PinnedFilters::changed.
void CenterFilterBarState::togglePin(const QString &kindId)
{
    if (m_pins)
        m_pins->togglePin(kindId);
}

void CenterFilterBarState::reorderPins(int oldIndex, int newIndex)
{
    if (m_pins && m_pinSearch.isEmpty())
        m_pins->reorder(oldIndex, newIndex);
}

// Most kinds have a fixed menu name; a value dialog's name also depends on the custom field's
// type, which has to be looked up in the catalogue.
QString CenterFilterBarState::menuOf(const QString &kindId) const
{
    const FilterMenu menu = FilterDispatch::menuOf(kindId);
    if (menu == FilterMenu::valueDialog)
        return FilterDispatch::valueDialogOf(kindId, customFieldTypeOf(kindId));
    return FilterDispatch::menuName(menu);
}

QString CenterFilterBarState::genericMenuText(const QString &kindId) const
{
    return fillMessage(texts().filterGenericComingSoon(), {{QStringLiteral("kind"), kindId}});
}

QString CenterFilterBarState::favoriteValue() const
{
    // existing returns a pointer, so the chips stay in a local while it is read; the start methods
    // below do likewise.
    const QList<ActiveCenterFilter> chips = currentChips();
    const ActiveCenterFilter *chip = FilterChips::existing(chips, QStringLiteral("favorite"));
    return chip ? chip->value : QString();
}

QVariantMap CenterFilterBarState::ratingStart() const
{
    const QList<ActiveCenterFilter> chips = currentChips();
    const ActiveCenterFilter *chip = FilterChips::existing(chips, QStringLiteral("rating"));
    // A chip without a value counts as no rating, and its mode is dropped too. A value that is not
    // a whole number gives 0 stars but keeps the mode.
    if (!chip || chip->value.isEmpty())
        return {{QStringLiteral("stars"), 0}, {QStringLiteral("mode"), QString()}};
    bool ok = false;
    const int stars = chip->value.toInt(&ok);
    return {{QStringLiteral("stars"), ok ? stars : 0}, {QStringLiteral("mode"), chip->mode.value_or(QString())}};
}

// Without a chip or a stored mode the menu starts with "contains", where rating and colour give an
// empty mode.
QVariantMap CenterFilterBarState::reactionStart() const
{
    const QList<ActiveCenterFilter> chips = currentChips();
    const ActiveCenterFilter *chip = FilterChips::existing(chips, QStringLiteral("reaction"));
    return {{QStringLiteral("reactions"), toVariantList(chip ? chip->reactions.value_or(QStringList()) : QStringList())},
            {QStringLiteral("mode"), chip && chip->mode ? *chip->mode : QStringLiteral("contains")}};
}

QVariantMap CenterFilterBarState::colorStart() const
{
    const QList<ActiveCenterFilter> chips = currentChips();
    const ActiveCenterFilter *chip = FilterChips::existing(chips, QStringLiteral("color"));
    QStringList colors;
    QString single;
    // A list of colours wins over the single colour, and "color" then stays empty. With just
    // colorHex set, say "#112233", both "colors" and "color" carry it. The tolerance is 50 when
    // the chip has none.
    if (chip && chip->colors && !chip->colors->isEmpty())
        colors = *chip->colors;
    else if (chip && chip->colorHex && !chip->colorHex->isEmpty()) {
        single = *chip->colorHex;
        colors = {single};
    }
    return {{QStringLiteral("colors"), toVariantList(colors)},
            {QStringLiteral("color"), single},
            {QStringLiteral("mode"), chip && chip->mode ? *chip->mode : QString()},
            {QStringLiteral("tolerance"), chip && chip->tolerance ? *chip->tolerance : 50}};
}

QVariantMap CenterFilterBarState::setStart(const QString &type) const
{
    const FilterChips::SetLists lists = FilterChips::startLists(currentChips(), type);
    return {{QStringLiteral("any"), toVariantList(lists.any)},
            {QStringLiteral("all"), toVariantList(lists.all)},
            {QStringLiteral("excluded"), toVariantList(lists.excluded)}};
}

QVariantMap CenterFilterBarState::typeStart() const
{
    const QList<ActiveCenterFilter> chips = currentChips();
    const ActiveCenterFilter *chip = FilterChips::existing(chips, QStringLiteral("type"));
    auto list = [](const std::optional<QStringList> &l) { return toVariantList(l.value_or(QStringList())); };
    // All four keys are present even without a chip, so QML reads empty lists and not undefined
    // values.
    if (!chip)
        return {{QStringLiteral("includedExtensions"), QVariantList()}, {QStringLiteral("excludedExtensions"), QVariantList()},
                {QStringLiteral("includedMimeTypes"), QVariantList()}, {QStringLiteral("excludedMimeTypes"), QVariantList()}};
    return {{QStringLiteral("includedExtensions"), list(chip->includeExtensions)},
            {QStringLiteral("excludedExtensions"), list(chip->excludeExtensions)},
            {QStringLiteral("includedMimeTypes"), list(chip->includeMimeTypes)},
            {QStringLiteral("excludedMimeTypes"), list(chip->excludeMimeTypes)}};
}

// The common end of most reports: a chip is added, no chip means the filter of that type is
// removed.
void CenterFilterBarState::replaceChip(const QString &type, const std::optional<ActiveCenterFilter> &chip)
{
    CenterFiltersNotifier *filters = centerFilters();
    if (!filters)
        return;
    if (chip) {
        // Nothing here removes the old chip first; how the new one takes its place is up to
        // addFilter.
        filters->addFilter(*chip);
        return;
    }
    // old points into this copy, which stays as it is while removeFilter changes the notifier's
    // own list.
    const QList<ActiveCenterFilter> chips = filters->state();
    if (const ActiveCenterFilter *old = FilterChips::existing(chips, type))
        filters->removeFilter(old->id);
}

// Both values of favoritesOnly give a chip, so this does not clear the filter; removeChip does.
void CenterFilterBarState::applyFavorite(bool favoritesOnly)
{
    CenterFiltersNotifier *filters = centerFilters();
    if (!filters)
        return;
    // Taken before the removal, so the new chip is made while the old one is still in the list.
    const QList<ActiveCenterFilter> chips = filters->state();
    const ActiveCenterFilter chip = FilterChips::favorite(chips, favoritesOnly, texts(), nowMs());
    // The favourite kind answers to two type spellings; drop either before adding.
    if (const ActiveCenterFilter *old = FilterChips::existing(chips, QStringLiteral("favorite")))
        filters->removeFilter(old->id);
    filters->addFilter(chip);
}

void CenterFilterBarState::applyRating(int stars, const QString &mode)
{
    replaceChip(QStringLiteral("rating"), FilterChips::rating(currentChips(), stars, mode, texts()));
}

void CenterFilterBarState::clearRating()
{
    replaceChip(QStringLiteral("rating"), std::nullopt);
}

// The builder is not given the present chips, so the new chip takes nothing over from the old one.
// The removal comes first because it looks the chip up by type: after the adding it could take out
// the new one. If the builder returns nothing, the filter stays cleared.
void CenterFilterBarState::applyReaction(const QStringList &reactions, const QString &mode)
{
    replaceChip(QStringLiteral("reaction"), std::nullopt);
    if (auto chip = FilterChips::reaction(reactions, mode, texts(), nowMs()))
        replaceChip(QStringLiteral("reaction"), chip);
}

// The builder sees the chips as they stand, the old colour chip among them; a result without a
// chip makes replaceChip remove that one. Tags, folders, shapes and types go the same way.
void CenterFilterBarState::applyColors(const QList<QColor> &colors, const QString &mode, int tolerance)
{
    replaceChip(QStringLiteral("color"), FilterChips::colors(currentChips(), colors, mode, tolerance, texts(), nowMs()));
}

void CenterFilterBarState::applyTags(const QStringList &any, const QStringList &all, const QStringList &excluded)
{
    replaceChip(QStringLiteral("tag"), FilterChips::tags(currentChips(), any, all, excluded, texts(), nowMs()));
}

void CenterFilterBarState::applyFolders(const QStringList &any, const QStringList &all, const QStringList &excluded)
{
    replaceChip(QStringLiteral("folder"), FilterChips::folders(currentChips(), any, all, excluded, texts(), nowMs()));
}

// The parameters match applyTags and applyFolders, but a shape filter is made from the first list
// and the other two are ignored.
void CenterFilterBarState::applyShapes(const QStringList &any, const QStringList &, const QStringList &)
{
    replaceChip(QStringLiteral("shape"), FilterChips::shapes(currentChips(), any, texts(), nowMs()));
}

void CenterFilterBarState::applyTypes(const QStringList &included, const QStringList &excluded)
{
    replaceChip(QStringLiteral("type"), FilterChips::types(currentChips(), included, excluded, texts(), nowMs()));
}

// Defined here and not in the header because reading the QPointer needs the full AppScope type. It
// returns null once the scope is destroyed.
AppScope *CenterFilterBarState::scope() const { return m_scope; }
