/*
 * Drives the rating, type, shape, folder and reaction pickers for QML: each controller holds a
 * selection, offers it as rows or properties and signals the user's choice. QML sets the initial
 * values and the scope; for the type, shape and folder pickers completion then turns those values
 * into the working selection. Their later edits go through a publish method that stores the
 * selection, rebuilds the rows, notifies QML and emits changed, in that order. Type and shape
 * counts follow the grid through GridFollowingController, folders come from a provider, and rating
 * counts from one engine call.
 */
#include "features/center_filter/picker_controllers.h"

#include "api/filters/counts.h"
#include "core/app_settings/app_settings_scope.h"
#include "core/folders/folder_with_count.h"
#include "core/folders/folders_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/providers/app_scope.h"
#include "features/asset_grid/cards/card_reaction_picker.h"
#include "features/center_filter/logic/filter_chips.h"
#include "localization/localization.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFilterPickers, "quonta.filters.pickers")

// ---- rating

RatingRowListModel::RatingRowListModel(QObject *parent)
    : ListModel<RatingRow>({{"stars", [](const RatingRow &r) { return QVariant(r.stars); }},
                            {"assetCount", [](const RatingRow &r) { return QVariant(r.count); }},
                            {"selected", [](const RatingRow &r) { return QVariant(r.selected); }}},
                           [](const RatingRow &r) { return QString::number(r.stars); }, parent)
{
}

RatingPickerController::RatingPickerController(QObject *parent) : QObject(parent), m_rows(new RatingRowListModel(this))
{
    // The loading state is set before the signals are connected, so it does not publish from a
    // half-built controller.
    m_rows->showLoading();
    connect(m_rows, &ListModelBase::loadingChanged, this, [this] { m_notifier.publish(*this); });
    connect(m_rows, &ListModelBase::errorChanged, this, [this] { m_notifier.publish(*this); });
}

// These keys are also compared in modeLabel and handed to PickerCounts::ratingRow, so a new mode
// has to be added there too; modeLabel shows an unknown key as "min".
QStringList RatingPickerController::modes()
{
    return {QStringLiteral("min"), QStringLiteral("exact"), QStringLiteral("max"), QStringLiteral("gt"),
            QStringLiteral("lt"), QStringLiteral("neq"), QStringLiteral("unrated"), QStringLiteral("rated")};
}

void RatingPickerController::componentComplete()
{
    // What QML set before it completed has told its own changes.
    m_notifier.prime(*this);
    // Counts handed over through setCounts before completion spare the engine call.
    if (!m_haveCounts)
        loadCounts();
}

QCoro::Task<void> RatingPickerController::loadCounts()
{
    // The controller can be destroyed while the call is pending. The guarded pointer is tested
    // after the wait, before any member is touched, on the success path and again in the handler.
    QPointer<RatingPickerController> self(this);
    try {
        auto call = api::getRatingCounts();
        const EngineMap<qint32, qint64> counts = co_await call;
        if (!self)
            co_return;
        QMap<int, qint64> map;
        // Copied into the sorted int map that ratingRow takes, with the rating as key.
        for (const auto &[rating, count] : counts)
            map.insert(rating, count);
        setCounts(map);
    } catch (const std::exception &e) {
        qCWarning(lcFilterPickers).noquote() << "[Rating] counts failed:" << e.what();
        if (self)
            m_rows->showError(Localization::textsFor(this).ratingPickerError());
    }
}

void RatingPickerController::setCounts(const QMap<int, qint64> &counts)
{
    m_counts = counts;
    // Opens the gate in rebuild(). Until then the rows keep their loading state, whatever rating
    // or mode is set.
    m_haveCounts = true;
    rebuild();
}

void RatingPickerController::setInitialRating(int stars)
{
    if (stars == m_initialRating)
        return;
    m_initialRating = stars;
    m_notifier.publish(*this);
    rebuild();
}

void RatingPickerController::setInitialMode(const QString &mode)
{
    if (mode == m_initialMode)
        return;
    m_initialMode = mode;
    // A new initial mode also replaces the mode being shown, with "min" standing for an empty one.
    // Setting the same initial mode again returns above and leaves the user's current mode alone.
    m_mode = mode.isEmpty() ? QStringLiteral("min") : mode;
    m_notifier.publish(*this);
    rebuild();
}

QString RatingPickerController::modeLabel(const QString &mode) const
{
    const AppLocalizations &t = Localization::textsFor(this);
    if (mode == QLatin1String("exact")) return t.ratingModeExact();
    if (mode == QLatin1String("max")) return t.ratingModeMax();
    if (mode == QLatin1String("gt")) return t.ratingModeGt();
    if (mode == QLatin1String("lt")) return t.ratingModeLt();
    if (mode == QLatin1String("neq")) return t.ratingModeNeq();
    if (mode == QLatin1String("unrated")) return t.ratingModeUnrated();
    if (mode == QLatin1String("rated")) return t.ratingModeRated();
    return t.ratingModeMin();
}

void RatingPickerController::setMode(const QString &mode)
{
    if (mode != m_mode) {
        m_mode = mode;
        m_notifier.publish(*this);
        rebuild();
    }
    // "unrated" needs no star row, so choosing the mode is already the whole choice and is
    // reported with 0 stars. The test stands outside the block above so that choosing it again,
    // when the mode is unchanged, still reports.
    if (mode == QLatin1String("unrated"))
        emit selected(0, mode);
}

void RatingPickerController::choose(int stars)
{
    emit selected(stars, m_mode);
}

void RatingPickerController::rebuild()
{
    if (!m_haveCounts)
        return;
    // A row is marked only while the shown mode is the one the filter came with. With an initial 3
    // in "exact", switching to "min" unmarks the row for 3, and switching back marks it again.
    const QString initialMode = m_initialMode.isEmpty() ? QStringLiteral("min") : m_initialMode;
    QList<RatingRow> rows;
    for (int stars = 5; stars >= 1; --stars)
        rows.append({stars, PickerCounts::ratingRow(m_counts, stars, m_mode),
                     stars == m_initialRating && m_mode == initialMode});
    m_rows->showRows(rows);
}

// ---- following the grid

void GridFollowingController::componentComplete()
{
    // Set before anything else here; until then followGrid() only stores and connects the grid.
    // This lets QML assign the scope before the picker's arguments without a count being made on
    // an unseeded selection.
    m_complete = true;
    // The selection is seeded once the picker's arguments are all in, and the seeding reported.
    seed();
    gridChanged();
}

void GridFollowingController::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    followGrid();
    emit scopeChanged();
}

void GridFollowingController::followGrid()
{
    // Drops every connection from the old grid to this object, so that a later change of the old
    // grid can't trigger a recount against the new one.
    if (m_grid)
        disconnect(m_grid, nullptr, this, nullptr);
    m_grid = m_scope ? GridScope::of(*m_scope).assetGridProvider() : nullptr;
    if (m_grid) {
        connect(m_grid, &AssetGridNotifier::stateChanged, this, &GridFollowingController::gridChanged);
        // destroyed is emitted from inside the grid's destructor. The queued connection puts off
        // asking the scope for its grid until control is back in the event loop.
        connect(m_grid, &QObject::destroyed, this, &GridFollowingController::followGrid, Qt::QueuedConnection);
    }
    if (m_complete)
        gridChanged();
}

bool GridFollowingController::gridPages() const
{
    return m_grid && m_grid->state().isPageBacked;
}

void GridFollowingController::gridChanged()
{
    if (!m_grid || !gridPages()) {
        // Forgetting the key makes a return to a paged listing ask the engine again, even when it
        // is the same listing as before.
        m_listingKey.clear();
        m_listingCounts.reset();
        recount();
        return;
    }
    const AssetGridState &state = m_grid->state();
    // Asked again when the listing or its size changed, not for every page the grid loads.
    if (!state.isLoading && state.filter) {
        // The key joins the filter, the search text, the columns and the total, with -1 for an
        // unknown total. The control characters keep neighbouring parts apart, so columns "a", "b"
        // do not read like one column "ab".
        const QString key = state.filter->toString() + QChar(0x1e) + state.searchQuery.value_or(QString()) + QChar(0x1e)
                            + state.searchColumns.value_or(QStringList()).join(QChar(0x1f)) + QChar(0x1e)
                            + QString::number(state.totalCount.value_or(-1));
        if (key != m_listingKey) {
            // The key is stored before the call, because askListingCounts compares its own key
            // with it when the answer arrives. Clearing the old counts makes the recount below
            // show none, not those of the previous listing.
            m_listingKey = key;
            m_listingCounts.reset();
            // An empty search text is sent as no search, and the columns are then left out too.
            const std::optional<QString> query = state.searchQuery && !state.searchQuery->isEmpty()
                                                     ? state.searchQuery
                                                     : std::nullopt;
            askListingCounts(*state.filter, query, query ? state.searchColumns : std::nullopt, key);
        }
    }
    // Runs in every paged case, also while the grid is loading; the counts already held are used
    // until a new key clears them.
    recount();
}

// The arguments are taken by value because the coroutine goes on after its caller has returned,
// when references to the grid's state could be stale.
QCoro::Task<void> GridFollowingController::askListingCounts(AssetFilter filter, std::optional<QString> searchQuery,
                                                            std::optional<QStringList> columns, QString key)
{
    QPointer<GridFollowingController> self(this);
    try {
        auto call = api::getFacetCounts({.filter = std::move(filter),
                                         .searchColumns = std::move(columns),
                                         .searchQuery = std::move(searchQuery)});
        const FacetCounts counts = co_await call;
        // When the listing changes during the wait, m_listingKey no longer matches and the late
        // answer is dropped; the newer call brings its own. `self` has to be tested first, as the
        // key is a member.
        if (!self || key != m_listingKey)
            co_return;
        m_listingCounts = counts;
        recount();
    } catch (const std::exception &e) {
        // A failure leaves the counts empty and the key in place, so the next question is asked
        // when the key changes.
        qCWarning(lcFilterPickers).noquote() << "[Pickers] listing counts failed:" << e.what();
    }
}

QList<Asset> GridFollowingController::gridBaseAssets() const
{
    if (!m_grid)
        return {};
    const AssetGridState &state = m_grid->state();
    // An absent or empty base list falls back to the assets the grid shows, and a state with
    // neither gives an empty list.
    if (state.baseAssets && !state.baseAssets->isEmpty())
        return *state.baseAssets;
    return state.assets.value_or(QList<Asset>());
}

std::optional<FilterCriteria> GridFollowingController::gridCriteria() const
{
    return m_grid ? m_grid->state().activeCriteria : std::nullopt;
}

const AppLocalizations &GridFollowingController::texts() const
{
    return Localization::textsFor(this);
}

// ---- types

TypeCellListModel::TypeCellListModel(QObject *parent)
    : ListModel<TypeCell>({{"extension", [](const TypeCell &c) { return QVariant(c.extension); }},
                           {"assetCount", [](const TypeCell &c) { return QVariant(c.count); }},
                           {"included", [](const TypeCell &c) { return QVariant(c.included); }},
                           {"excluded", [](const TypeCell &c) { return QVariant(c.excluded); }}},
                          [](const TypeCell &c) { return c.extension; }, parent)
{
}

TypePickerController::TypePickerController(QObject *parent)
    : GridFollowingController(parent), m_cells(new TypeCellListModel(this))
{
}

void TypePickerController::setInitial(const QVariantMap &initial)
{
    // Only stored: the selection reads this map in seed(), so a map set after completion does not
    // change what is ticked.
    m_initial = initial;
    m_notifier.publish(*this);
}

void TypePickerController::seed()
{
    // What QML set before it completed has told its own changes.
    m_notifier.prime(*this);
    // A key absent from the map gives an invalid QVariant and so an empty list, which lets QML
    // pass only the lists it has.
    auto list = [this](const char *key) { return m_initial.value(QString::fromLatin1(key)).toStringList(); };
    publish(TypeSelection::initWith(list("includedExtensions"), list("excludedExtensions"), list("includedMimeTypes"),
                                    list("excludedMimeTypes")));
}

void TypePickerController::recount()
{
    if (gridPages()) {
        // Cleared first, so a paged grid shows no cells until the engine's counts arrive and
        // askListingCounts calls recount() again.
        m_stats.clear();
        if (listingCounts())
            for (const auto &[extension, count] : listingCounts()->extensions)
                m_stats.append({extension, count});
        rebuildCells();
        return;
    }
    m_stats = PickerCounts::extensions(gridBaseAssets());
    rebuildCells();
}

void TypePickerController::rebuildCells()
{
    QList<TypeCell> cells;
    const QString query = m_selection.searchQuery.toLower();
    // An empty query is contained in every text, so all cells pass. The filter affects the cells
    // alone: a ticked extension hidden by the search, or missing from the counts, remains in the
    // selection.
    for (const auto &stat : m_stats)
        if (stat.extension.toLower().contains(query))
            cells.append({stat.extension, stat.count, m_selection.included.contains(stat.extension),
                          m_selection.excluded.contains(stat.extension)});
    m_cells->setItems(cells);
}

// changed comes last, so a slot that reads the controller finds the new selection and cells. It is
// emitted for seeding and search text too, with lists that may equal the previous ones.
void TypePickerController::publish(TypeSelection next)
{
    m_selection = std::move(next);
    rebuildCells();
    m_notifier.publish(*this);
    emit changed(m_selection.included.items(), m_selection.excluded.items());
}

void TypePickerController::setSearchQuery(const QString &text)
{
    TypeSelection next = m_selection;
    next.searchQuery = text;
    publish(next);
}

void TypePickerController::toggle(const QString &extension, bool rightClick)
{
    publish(m_selection.toggled(extension, rightClick));
}

void TypePickerController::clear()
{
    // A default selection also empties the search text, so the full list of cells is shown again.
    publish(TypeSelection());
}

// ---- shapes

ShapeRowListModel::ShapeRowListModel(QObject *parent)
    : ListModel<ShapeRow>({{"key", [](const ShapeRow &r) { return QVariant(r.key); }},
                           {"label", [](const ShapeRow &r) { return QVariant(r.label); }},
                           {"assetCount", [](const ShapeRow &r) { return QVariant(r.count); }},
                           {"countText", [](const ShapeRow &r) { return QVariant(formatShortCount(r.count)); }},
                           {"selected", [](const ShapeRow &r) { return QVariant(r.selected); }}},
                          [](const ShapeRow &r) { return r.key; }, parent)
{
}

ShapePickerController::ShapePickerController(QObject *parent)
    : GridFollowingController(parent), m_rows(new ShapeRowListModel(this))
{
}

void ShapePickerController::setInitialAny(const QStringList &keys)
{
    m_initialAny = keys;
    m_notifier.publish(*this);
}

void ShapePickerController::setInitialAll(const QStringList &keys)
{
    m_initialAll = keys;
    m_notifier.publish(*this);
}

void ShapePickerController::seed()
{
    // What QML set before it completed has told its own changes.
    m_notifier.prime(*this);
    publish(ShapeSelection::initWith(m_initialAny, m_initialAll));
}

void ShapePickerController::recount()
{
    if (gridPages()) {
        // A paged grid has no chips: the listing's orientations are the counts.
        m_counts = {};
        if (const auto &counts = listingCounts())
            m_counts = {counts->horizontal, counts->vertical, counts->square};
        rebuildRows();
        return;
    }
    // The criteria are handed over apart from the base assets, because shapes() must clear the
    // chips on shapes and the like before it narrows the list.
    m_counts = PickerCounts::shapes(gridBaseAssets(), gridCriteria());
    rebuildRows();
}

void ShapePickerController::rebuildRows()
{
    QList<ShapeRow> rows;
    const std::pair<QString, qint64> orientations[] = {{QStringLiteral("Horizontal"), m_counts.horizontal},
                                                       {QStringLiteral("Vertical"), m_counts.vertical},
                                                       {QStringLiteral("Square"), m_counts.square}};
    for (const auto &[key, count] : orientations)
        if (count > 0)
            rows.append({key, FilterChips::shapeName(key, texts()), count, m_selection.included.contains(key)});
    m_rows->setItems(rows);
}

void ShapePickerController::publish(ShapeSelection next)
{
    m_selection = std::move(next);
    rebuildRows();
    m_notifier.publish(*this);
    // The single set goes out as the first list. The other two are empty because a ShapeSelection
    // has neither all-of logic nor exclusions.
    emit changed(m_selection.included.items(), {}, {});
}

void ShapePickerController::toggle(const QString &key)
{
    publish(m_selection.toggled(key));
}

void ShapePickerController::clearAll()
{
    publish(ShapeSelection());
}

void ShapePickerController::applyCustomRatio(const QString &width, const QString &height)
{
    bool okW = false;
    bool okH = false;
    const int w = width.toInt(&okW);
    const int h = height.toInt(&okH);
    // Text that is not a whole number, zero and negative sides leave the selection as it was.
    if (!okW || !okH || w <= 0 || h <= 0)
        return;
    // Built from the parsed numbers, so "016" and "9" give "16:9". The ratio is not reduced: 8 and
    // 6 give "8:6", a different key from the preset "4:3".
    const QString key = QString::number(w) + QLatin1Char(':') + QString::number(h);
    ShapeSelection next = m_selection;
    // The custom ratio applied before makes way for the new one: after "3:2", applying "5:4"
    // removes the first and adds the second. The membership test matters because toggle() or
    // clearAll() may have removed the old key already, and toggling it then would add it back.
    if (!m_appliedCustomKey.isEmpty() && m_appliedCustomKey != key && next.included.contains(m_appliedCustomKey))
        next = next.toggled(m_appliedCustomKey);
    if (!next.included.contains(key))
        next = next.toggled(key);
    m_appliedCustomKey = key;
    // Applying a ratio that is already selected emits nothing, yet the key is remembered above so
    // that unticking can remove it.
    if (!(next.included.items() == m_selection.included.items()))
        publish(next);
}

void ShapePickerController::setCustomTicked(bool ticked, const QString &width, const QString &height)
{
    if (ticked) {
        applyCustomRatio(width, height);
        return;
    }
    if (m_appliedCustomKey.isEmpty())
        return;
    // The same guard as in applyCustomRatio: toggling a key that is no longer selected would
    // select it.
    if (m_selection.included.contains(m_appliedCustomKey))
        publish(m_selection.toggled(m_appliedCustomKey));
    m_appliedCustomKey.clear();
}

// ---- folders

FolderPickRowListModel::FolderPickRowListModel(QObject *parent)
    : ListModel<FolderPickRow>({{"folderId", [](const FolderPickRow &r) { return QVariant(r.folderId); }},
                                {"name", [](const FolderPickRow &r) { return QVariant(r.name); }},
                                {"icon", [](const FolderPickRow &r) { return QVariant(r.icon); }},
                                {"folderColor", [](const FolderPickRow &r) { return QVariant(r.color); }},
                                {"depth", [](const FolderPickRow &r) { return QVariant(r.depth); }},
                                {"assetCount", [](const FolderPickRow &r) { return QVariant(r.count); }},
                                {"pickState", [](const FolderPickRow &r) { return QVariant(r.state); }}},
                               [](const FolderPickRow &r) { return r.folderId; }, parent)
{
}

FolderPickerController::FolderPickerController(QObject *parent)
    : QObject(parent), m_rows(new FolderPickRowListModel(this))
{
}

void FolderPickerController::componentComplete()
{
    // What QML set before it completed has told its own changes.
    m_notifier.prime(*this);
    // initWith takes all-of before any-of, while the changed signal sends any-of first. All are
    // string lists, so the compiler won't notice a swap.
    publish(SetSelection::initWith(m_initialAll, m_initialAny, m_initialExcluded));
}

void FolderPickerController::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    if (m_scope && m_scope->library()) {
        auto *provider = FoldersScope::of(*m_scope).foldersWithCountsProvider();
        connect(provider, &AsyncProviderBase::stateChanged, this, &FolderPickerController::rebuildRows);
    }
    // Called directly as well, because the provider may already hold its folders and then has no
    // change to signal.
    rebuildRows();
    emit scopeChanged();
}

void FolderPickerController::rebuildRows()
{
    QList<FolderPickRow> rows;
    if (!m_scope || !m_scope->library()) {
        m_rows->setItems(rows);
        return;
    }
    const auto &state = FoldersScope::of(*m_scope).foldersWithCountsProvider()->state();
    if (!state.hasValue()) {
        // Without a value the list is either loading or failed: no error means loading, otherwise
        // the message is shown. The rows are emptied in both cases.
        m_rows->showState(!state.hasError(), state.hasError() ? state.errorMessage() : QString());
        m_rows->setItems(rows);
        return;
    }
    m_rows->showState(false, QString());
    const QString query = m_selection.searchQuery.toLower();
    // A std::function, because the lambda has to call itself by name; it captures by reference and
    // is used only inside this method.
    const std::function<void(const QList<FolderWithCount> &, int)> walk = [&](const QList<FolderWithCount> &nodes, int depth) {
        for (const FolderWithCount &node : nodes) {
            const bool listed = query.isEmpty() || node.name.toLower().contains(query);
            if (listed) {
                // 2 is excluded, 1 included and 0 neither. Exclusion is tested first, so it wins
                // for an id that was seeded into both sets.
                const int pick = m_selection.excluded.contains(node.id) ? 2 : m_selection.included.contains(node.id) ? 1 : 0;
                rows.append({node.id, node.name, node.icon.value_or(QString()),
                             node.color ? FilterChips::hexOf(QColor::fromRgba(quint32(*node.color))) : QString(),
                             query.isEmpty() ? depth : 0, node.assetCount, pick});
            }
            // Children are visited even when their parent isn't listed, so a search finds a match
            // at any level. Matches are given depth 0 above, since the parents that would explain
            // an indent may be absent.
            walk(node.children, depth + 1);
        }
    };
    walk(state.value(), 0);
    // Taken from the tree, not from the rows: a search without matches leaves the rows empty but
    // does not make the tree count as empty.
    const bool empty = state.value().isEmpty();
    m_rows->setItems(rows);
    if (empty != m_treeEmpty) {
        m_treeEmpty = empty;
    }
    m_notifier.publish(*this);
}

void FolderPickerController::publish(SetSelection next)
{
    m_selection = std::move(next);
    rebuildRows();
    // Needed although rebuildRows() ends with the same call, because that method returns early
    // without a library or while the folders have no value.
    m_notifier.publish(*this);
    const SetPickResult r = m_selection.result();
    emit changed(r.any, r.all, r.exclude);
}

void FolderPickerController::setAllLogic(bool all)
{
    SetSelection next = m_selection;
    // The included ids stay; result() merely moves them to the other list, so any-of [a, b] is
    // reported as all-of [a, b].
    next.logic = all ? SetLogic::all : SetLogic::any;
    publish(next);
}

void FolderPickerController::setSearchQuery(const QString &text)
{
    SetSelection next = m_selection;
    next.searchQuery = text;
    publish(next);
}

void FolderPickerController::toggle(const QString &folderId, bool rightClick)
{
    publish(m_selection.toggled(folderId, rightClick));
}

void FolderPickerController::clearAll()
{
    // Seeding from empty lists resets the logic to any-of and clears the search text along with
    // the picks.
    publish(SetSelection::initWith({}, {}, {}));
}

// ---- reactions

ReactionFilterPickerController::ReactionFilterPickerController(QObject *parent) : QObject(parent)
{
    m_notifier.prime(*this);
}

// Defined here, where RecentReactions is a complete type, as the unique_ptr needs to destroy it.
ReactionFilterPickerController::~ReactionFilterPickerController() = default;

void ReactionFilterPickerController::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    // The card's picker and this one share the recent reactions of the app-wide preferences.
    m_recent = m_scope ? std::make_unique<RecentReactions>(
                             AppSettingsScope::of(*m_scope).globalSettingsRepositoryProvider().preferences())
                       : nullptr;
    m_notifier.publish(*this);
}

QStringList ReactionFilterPickerController::modes()
{
    return {QStringLiteral("eq"), QStringLiteral("neq"), QStringLiteral("contains"),
            QStringLiteral("not_in"), QStringLiteral("is_empty"), QStringLiteral("is_not_empty")};
}

QStringList ReactionFilterPickerController::recent() const
{
    // Empty until a scope is set, and again once it is set to null.
    return m_recent ? m_recent->values() : QStringList();
}

void ReactionFilterPickerController::start(const QStringList &reactions, const QString &mode)
{
    // Takes the condition as given, without passing it through withMode, and emits no changed
    // signal: opening the picker is not a choice. An empty mode means "contains".
    m_condition = {reactions, mode.isEmpty() ? QStringLiteral("contains") : mode};
    m_notifier.publish(*this);
}

QString ReactionFilterPickerController::modeLabel(const QString &mode) const
{
    const AppLocalizations &t = Localization::textsFor(this);
    if (mode == QLatin1String("eq")) return t.reactionModeEq();
    if (mode == QLatin1String("neq")) return t.reactionModeNeq();
    if (mode == QLatin1String("not_in")) return t.reactionModeNotIn();
    if (mode == QLatin1String("is_empty")) return t.reactionModeIsEmpty();
    if (mode == QLatin1String("is_not_empty")) return t.reactionModeIsNotEmpty();
    return t.reactionModeContains();
}

void ReactionFilterPickerController::pick(const QString &emoji)
{
    m_condition = m_condition.picked(emoji);
    if (m_recent) {
        // Recorded for each pick, also when it took the emoji out of the condition.
        m_recent->record(emoji);
        m_notifier.publish(*this);
    }
    m_notifier.publish(*this);
    emit changed(m_condition.reactions, m_condition.mode);
}

void ReactionFilterPickerController::setMode(const QString &mode)
{
    // The list may change with the mode, as when "is_empty" replaces the emojis by "none", so both
    // are reported together.
    m_condition = m_condition.withMode(mode);
    m_notifier.publish(*this);
    emit changed(m_condition.reactions, m_condition.mode);
}

AppScope *GridFollowingController::scope() const { return m_scope; }
AppScope *FolderPickerController::scope() const { return m_scope; }
AppScope *ReactionFilterPickerController::scope() const { return m_scope; }
