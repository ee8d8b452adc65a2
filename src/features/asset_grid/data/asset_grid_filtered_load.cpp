// The filtered view's load: a cached result, the first page of a paged result, or the whole result
// narrowed by the chips in full mode.
#include "asset_grid_notifier.h"
#include "asset_grid_data_parts.h"

#include "core/assets/assets_scope.h"
#include "core/center_panel/center_control.h"
#include "core/center_panel/center_panel_scope.h"
#include "core/filters/filter_lists_scope.h"
#include "core/folders/folder_unlock_state.h"
#include "core/folders/folder_with_count.h"
#include "core/folders/folders_scope.h"
#include "core/navigation/center_filters_notifier.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/settings/search_scopes.h"
#include "core/settings/settings_scope.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/smart_folders/smart_folders_scope.h"
#include "core/utils/app_exception.h"
#include "features/asset_grid/rules/grid_criteria.h"
#include "features/asset_grid/rules/grid_shared.h"

#include <QElapsedTimer>
#include <QSet>

using namespace grid_data;

namespace {

// Only for these filters may planFullMode() put a chip's filter in place of the view's own; with
// another one, the view's restriction would be lost.
bool isWholeLibrary(const AssetFilter &filter)
{
    return isOneOf<AssetFilter_All, AssetFilter_AllTags>(filter);
}

void appendTo(QStringList &into, const std::optional<QStringList> &list)
{
    if (list)
        into.append(*list);
}

// What the favourite, reaction and colour chips ask of a full-mode load.
struct FullModeChips {
    // The first favourite chip; later ones are ignored.
    std::optional<ActiveCenterFilter> favorite;
    QString reactionOperator = QStringLiteral("contains");
    QStringList reactionValues;
    QStringList colors;
    QString colorMode = QStringLiteral("any");
    std::optional<int> tolerance;

    // Letter case does not matter, so "True" counts. False can mean that the chip asks for
    // non-favourites or that there is no chip, so callers that need the difference look at
    // favorite itself.
    bool favoriteWanted() const { return favorite && favorite->value.toLower() == QLatin1String("true"); }
    AssetFilter colorFilter() const
    {
        // A mode other than "all" and "exclude" counts as "any".
        const ColorFilterMode mode = colorMode == QLatin1String("all")       ? ColorFilterMode::all
                                     : colorMode == QLatin1String("exclude") ? ColorFilterMode::exclude
                                                                             : ColorFilterMode::any;
        // A negative tolerance is raised to 0 before the cast, as -5 would otherwise wrap to
        // 4294967291. An absent one stays absent.
        return AssetFilter::byColors(colors, mode,
                                     tolerance ? std::optional<quint32>(quint32(std::max(*tolerance, 0))) : std::nullopt);
    }
    // The reactions named, without "any" and "none".
    QStringList specificReactions() const
    {
        QStringList specific;
        for (const QString &v : reactionValues)
            if (v != QLatin1String("any") && v != QLatin1String("none"))
                specific.append(v);
        return specific;
    }
};

// Folds the chips into one request per kind. Reactions and colours add up over several chips,
// while their settings come from a single chip: the operator from the first reaction chip, the
// colour mode and tolerance from the last chip with a colour list.
FullModeChips readFullModeChips(const QList<ActiveCenterFilter> &chips)
{
    FullModeChips out;
    bool reactionOperatorSet = false;
    for (const ActiveCenterFilter &chip : chips) {
        if (!out.favorite && (chip.type == QLatin1String("favorite") || chip.type == QLatin1String("Favorite")))
            out.favorite = chip;
        if (chip.type == QLatin1String("reaction")) {
            if (!reactionOperatorSet && chip.mode)
                out.reactionOperator = *chip.mode;
            // Set even when the chip has no mode, so the first reaction chip decides: without a
            // mode it leaves "contains" standing, whatever later chips say.
            reactionOperatorSet = true;
            // The list wins over the comma-separated text. Empty parts are dropped below, so
            // "a,,b" gives a and b, and an empty text gives nothing.
            const QStringList values = chip.reactions ? *chip.reactions : chip.value.split(QLatin1Char(','));
            for (const QString &v : values)
                if (!v.isEmpty())
                    out.reactionValues.append(v);
        }
        if (chip.type == QLatin1String("color")) {
            if (chip.colors && !chip.colors->isEmpty()) {
                out.colors.append(*chip.colors);
                out.colorMode = chip.mode.value_or(QStringLiteral("any"));
                out.tolerance = chip.tolerance;
            } else if (chip.value.startsWith(QLatin1Char('#'))) {
                // A single colour code counts only when the chip has no list, and it leaves the
                // mode and tolerance as they were.
                out.colors.append(chip.value);
            }
        }
    }
    return out;
}

// The main query of a full-mode load, and which chips it already answers. Over the whole library
// one chip narrows the query itself (favourites, colours, reactions, folders or tags, the first
// that applies); the chips it does not answer are side queries intersected afterwards.
struct FullModePlan {
    AssetFilter query;
    // Each flag is true when no side query is needed, either because nothing was asked or because
    // the main query answers it.
    bool favoriteDone = false;
    bool reactionsDone = false;
    bool colorsDone = false;
};

FullModePlan planFullMode(const AssetFilter &filter, const QList<ActiveCenterFilter> &chips, const FilterCriteria &criteria,
                          const FullModeChips &asked)
{
    FullModePlan plan{filter, !asked.favorite, asked.reactionValues.isEmpty(), asked.colors.isEmpty()};
    if (!isWholeLibrary(filter))
        return plan;
    // The order of the branches decides which chip becomes the query. With a wanted favourite and
    // a colour, the query fetches the favourites and colorsDone stays false, so the colour becomes
    // a side query. A chip asking for non-favourites does not match here and is left to its side
    // query.
    if (asked.favoriteWanted()) {
        plan.query = AssetFilter::favorites();
        plan.favoriteDone = true;
    } else if (!asked.colors.isEmpty()) {
        plan.query = asked.colorFilter();
        plan.colorsDone = true;
    } else if (!asked.reactionValues.isEmpty()
               && (asked.reactionOperator == QLatin1String("contains") || asked.reactionOperator == QLatin1String("is_not_empty"))) {
        plan.reactionsDone = true;
        // "any" outweighs reactions named beside it, since an asset with any reaction then
        // qualifies.
        if (asked.reactionValues.contains(QLatin1String("any")) || asked.reactionOperator == QLatin1String("is_not_empty"))
            plan.query = AssetFilter::anyReaction();
        else if (!asked.reactionValues.contains(QLatin1String("none")))
            plan.query = AssetFilter::byReactions(asked.reactionValues);
    } else if (criteria.anyTags.isEmpty() && criteria.allTags.isEmpty() && criteria.excludeTags.isEmpty()) {
        // Folders and tags have no flag and no side query: loadFilteredAssets() passes their
        // criteria to applyFilterCriteria() afterwards. Choosing one here narrows what is fetched.
        if (!criteria.anyFolderIds.isEmpty() || !criteria.allFolderIds.isEmpty() || !criteria.excludeFolderIds.isEmpty())
            plan.query = AssetFilter::byFolders(criteria.anyFolderIds, criteria.allFolderIds, criteria.excludeFolderIds);
    } else {
        // The lists of several tag chips are joined kind by kind: one chip with any {a} and
        // another with any {b} ask for any {a, b}.
        QStringList any, all, exclude;
        for (const ActiveCenterFilter &chip : chips) {
            if (chip.type != QLatin1String("tag"))
                continue;
            appendTo(any, chip.anyTagIds);
            appendTo(all, chip.allTagIds);
            appendTo(exclude, chip.excludeTagIds);
        }
        if (!any.isEmpty() || !all.isEmpty() || !exclude.isEmpty())
            plan.query = AssetFilter::byTags(any, all, exclude);
    }
    return plan;
}

// Keeps the assets the reaction chips ask for, given the ids carrying the reactions.
void keepByReactions(QList<Asset> &result, const QSet<QString> &withReaction, const FullModeChips &asked)
{
    static const QStringList excluding{QStringLiteral("is_empty"), QStringLiteral("has_no_reaction"), QStringLiteral("neq"),
                                       QStringLiteral("is_not"), QStringLiteral("not_in"), QStringLiteral("none_of")};
    static const QStringList including{QStringLiteral("is_not_empty"), QStringLiteral("has_reaction"), QStringLiteral("eq"),
                                       QStringLiteral("is"), QStringLiteral("contains"), QStringLiteral("any_of")};
    // Exclusion is tested first, so the value "none" turns even "contains" into a removal of the
    // assets with reactions. An operator in neither list, without "any" or "none", leaves the
    // result as it is.
    if (excluding.contains(asked.reactionOperator) || asked.reactionValues.contains(QLatin1String("none")))
        result.removeIf([&](const Asset &a) { return withReaction.contains(a.id); });
    else if (including.contains(asked.reactionOperator) || asked.reactionValues.contains(QLatin1String("any")))
        result.removeIf([&](const Asset &a) { return !withReaction.contains(a.id); });
}

} // namespace

// ---- filtered load

QCoro::Task<void> AssetGridDataNotifier::loadFilteredAssets(QList<ActiveCenterFilter> centerFilters, AssetFilter filter,
                                                           QString libraryPath, std::optional<QString> searchQuery,
                                                           FilteredLoadOptions options)
{
    // The notifier may be destroyed while a reply is awaited. After each co_await, self must be
    // tested before a member is read, which is why it stands first in the conditions below.
    QPointer<AssetGridDataNotifier> self(this);
    // Expanded before anything else, so the paging decision, the load key, the query and the
    // published filter all speak of the same folders.
    const AssetFilter expanded = expandSubfolderFilter(filter, options.includeSubfolders);
    const bool paged = canUsePagedAssetGrid(centerFilters, controlState(), expanded, options.forceReshuffle);
    const QStringList columns = enabledSearchColumns();
    const QString key = withModeAndScopes(assetGridLoadKey({.centerFilters = centerFilters,
                                                            .filter = expanded,
                                                            .forceReshuffle = options.forceReshuffle,
                                                            .includeSubfolders = options.includeSubfolders,
                                                            .libraryPath = libraryPath,
                                                            .searchQuery = searchQuery,
                                                            .unlockGeneration = options.unlockGeneration}),
                                          paged, columns);
    // The same request is already on its way and will publish its own result. Returning here also
    // skips finishFilteredLoad(), since the key belongs to that other load.
    if (m_inFlightLoadKey == key) {
        qCDebug(lcGrid) << "[Grid] Skipping duplicate in-flight asset load";
        co_return;
    }
    m_inFlightLoadKey = key;
    m_activeLoadKey = key;
    const AssetGridState current = state();
    // A random view whose search text is unchanged and whose assets are loaded keeps its set, so
    // changing a chip does not shuffle the cards. It must be judged on the state before the
    // loading state below replaces the filter.
    const bool stableRandom = !options.forceReshuffle && expanded.is<AssetFilter_Random>() && current.filter
                              && current.filter->is<AssetFilter_Random>() && current.searchQuery == searchQuery
                              && current.baseAssets;
    // Marks this load as the newest. If load 4 is waiting when load 5 starts, the reply to 4 finds
    // the counter at 5 and is dropped, so replies may arrive in any order.
    const quint64 generation = ++m_loadGeneration;
    {
        AssetGridState loading = current.next();
        loading.isLoading = true;
        loading.filter = expanded;
        if (searchQuery)
            loading.searchQuery = searchQuery;
        publish(std::move(loading));
    }

    try {
        if (stableRandom) {
            qCDebug(lcGrid) << "🎲 [Grid] Stable Random: Re-applying criteria to current set";
            const FilterCriteria criteria = GridCriteria::build(centerFilters, m_scope);
            // Reads the state again, because the loading state has been published since. This
            // branch awaits nothing, so it needs no generation check.
            AssetGridState next = state().next();
            // The criteria run over baseAssets, not over the assets on show, so removing a chip
            // brings back what it had hidden.
            next.assets = withMissingFlags(applyFilterCriteria(*next.baseAssets, criteria));
            next.activeCriteria = criteria;
            next.isLoading = false;
            publish(std::move(next));
        } else if (paged) {
            auto fetch = fetchPage({.filter = expanded, .searchQuery = searchQuery, .searchColumns = columns},
                                   m_capacity.pageSize, 0);
            const AssetGridPage page = co_await fetch;
            if (self && generation == m_loadGeneration) {
                AssetGridState next;
                next.assets = withMissingFlags(page.assets);
                next.baseAssets = next.assets;
                next.filter = expanded;
                next.searchQuery = searchQuery;
                next.searchColumns = columns;
                next.isPageBacked = true;
                // Counts the whole result as the engine reports it, while assets holds just the
                // first page.
                next.totalCount = page.totalCount;
                publish(next);
                cacheFilteredState(key, next);
            }
        } else {
            const FilterCriteria criteria = GridCriteria::build(centerFilters, m_scope);
            auto full = fullModeAssets(centerFilters, expanded, searchQuery, generation, criteria);
            const QList<Asset> base = co_await full;
            if (self && generation == m_loadGeneration) {
                AssetGridState next;
                next.assets = withMissingFlags(applyFilterCriteria(base, criteria));
                // The set before the chips' criteria, which a later stable random load narrows
                // anew.
                next.baseAssets = base;
                next.activeCriteria = criteria;
                next.filter = expanded;
                next.searchQuery = searchQuery;
                // Counts what the criteria left: of 500 loaded assets with 120 kept, the total is
                // 120.
                next.totalCount = next.assets->size();
                publish(next);
                cacheFilteredState(key, next);
            }
        }
    } catch (const std::exception &e) {
        // The failure of an overtaken load is dropped like its result, so it cannot put an error
        // over a newer view.
        if (self && generation == m_loadGeneration) {
            AssetGridState failed = state().next();
            failed.error = QStringLiteral("Failed to load assets: ") + errorTextForm(e);
            failed.isLoading = false;
            publish(std::move(failed));
        }
    }
    // Reached after success, failure and overtaking alike; the key tells which load has ended.
    if (self)
        self->finishFilteredLoad(key);
}

// Fetches the whole result for a view and narrows it by the favourite, reaction and colour chips.
// The main query supplies the assets and their order; side queries supply only ids, by which
// assets are removed. The remaining criteria are left to the caller.
QCoro::Task<QList<Asset>> AssetGridDataNotifier::fullModeAssets(QList<ActiveCenterFilter> chips, AssetFilter filter,
                                                                std::optional<QString> searchQuery, quint64 generation,
                                                                FilterCriteria criteria)
{
    QPointer<AssetGridDataNotifier> self(this);
    // Must be asked after each co_await and before the next use of a member. The empty list
    // returned then is not shown, as the caller makes the same test.
    const auto overtaken = [&] { return !self || generation != m_loadGeneration; };

    const FullModeChips asked = readFullModeChips(chips);
    const FullModePlan plan = planFullMode(filter, chips, criteria, asked);
    const AssetFilter &query = plan.query;

    const QStringList columns = enabledSearchColumns();
    const bool unsearched = !searchQuery || searchQuery->isEmpty();
    const bool random = query.is<AssetFilter_Random>();

    // The main query and the side queries run together; their replies are read in a fixed order.
    std::optional<QCoro::Task<QList<Asset>>> mainTask;
    // Without a search text, a random order kept from an earlier load stands in for the main
    // query, so the order survives the reload.
    if (!(random && m_kept.randomOrder() && unsearched))
        mainTask.emplace(m_deps.calls.filteredAssets(query, searchQuery, columns));
    std::optional<QCoro::Task<QList<Asset>>> favoriteTask;
    if (!plan.favoriteDone)
        favoriteTask.emplace(m_deps.calls.filteredAssets(AssetFilter::favorites(), std::nullopt, columns));
    std::vector<QCoro::Task<QList<Asset>>> reactionTasks;
    const QStringList specific = asked.specificReactions();
    if (!plan.reactionsDone) {
        static const QStringList each{QStringLiteral("eq"), QStringLiteral("is"), QStringLiteral("neq"), QStringLiteral("is_not")};
        // These operators look at reactions one by one, so each gets its own query. With a on
        // assets {1, 2} and b on {2, 3}, the intersection is {2}: "is" keeps only asset 2,
        // "is_not" removes only asset 2.
        if (each.contains(asked.reactionOperator) && !specific.isEmpty()) {
            for (const QString &v : specific)
                reactionTasks.push_back(m_deps.calls.filteredAssets(AssetFilter::byReactions({v}), std::nullopt, columns));
        } else {
            // "none" and "is_empty" also fetch the assets with any reaction, because
            // keepByReactions() then removes exactly those.
            const bool anyReaction = asked.reactionValues.contains(QLatin1String("any"))
                                     || asked.reactionValues.contains(QLatin1String("none"))
                                     || asked.reactionOperator == QLatin1String("is_empty")
                                     || asked.reactionOperator == QLatin1String("is_not_empty");
            reactionTasks.push_back(m_deps.calls.filteredAssets(
                anyReaction ? AssetFilter::anyReaction() : AssetFilter::byReactions(specific), std::nullopt, columns));
        }
    }
    std::optional<QCoro::Task<QList<Asset>>> colorTask;
    if (!plan.colorsDone)
        colorTask.emplace(m_deps.calls.filteredAssets(asked.colorFilter(), std::nullopt, columns));

    QList<Asset> result;
    if (mainTask) {
        result = co_await *mainTask;
        if (overtaken())
            co_return {};
        // Kept before the side queries remove anything, so the order covers the full set and
        // serves other chips later.
        if (random && unsearched)
            m_kept.keepRandomOrder(result);
    } else {
        // mainTask is empty only if a kept order was found above, and this function has awaited
        // nothing since.
        result = *m_kept.randomOrder();
    }
    if (favoriteTask) {
        const QSet<QString> favorites = idSetOf(co_await *favoriteTask);
        if (overtaken())
            co_return {};
        const bool favoriteWanted = asked.favoriteWanted();
        // One comparison serves both wishes: when favourites are wanted, the assets missing from
        // the set go; otherwise those in it go.
        result.removeIf([&](const Asset &a) { return favorites.contains(a.id) != favoriteWanted; });
    }
    if (!reactionTasks.empty()) {
        // Empty until the first reply, which becomes the starting set. Starting from an empty set
        // instead would make every intersection empty.
        std::optional<QSet<QString>> withReaction;
        for (auto &task : reactionTasks) {
            const QSet<QString> ids = idSetOf(co_await task);
            if (overtaken())
                co_return {};
            // An asset must carry every reaction asked for one by one.
            withReaction = withReaction ? withReaction->intersect(ids) : ids;
        }
        // At least one task has run here, so withReaction holds a set, even if it has no ids.
        keepByReactions(result, *withReaction, asked);
    }
    if (colorTask) {
        const QSet<QString> matching = idSetOf(co_await *colorTask);
        if (overtaken())
            co_return {};
        // Matching assets stay in every mode, "exclude" included, since colorFilter() has already
        // given the mode to the engine.
        result.removeIf([&](const Asset &a) { return !matching.contains(a.id); });
    }
    co_return result;
}
