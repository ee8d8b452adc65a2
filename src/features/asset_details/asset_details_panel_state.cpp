/*
 * Works out what the details panel shows and carries out the edits made there. Signals from the
 * selection, the grid, the filter and the region record lead to rebuild, which picks an asset, a
 * batch or a folder from their current states and passes the asset to showAsset. From there the
 * palette, social data, info rows and section layout follow the asset. Edits and banner actions
 * run as coroutines that hold guarded pointers, because the panel or the scope can go away while
 * they wait. Providers tied to the library are followed anew after each library switch.
 */
#include "asset_details_panel_state.h"

#include "features/asset_grid/cards/card_reaction_picker.h"
#include "features/asset_grid/cards/card_texts.h"
#include "core/assets/assets_scope.h"
#include "core/assets/missing_assets.h"
#include "core/filters/filter_lists_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_selection.h"
#include "core/grid/grid_state.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/services/asset_actions.h"
#include "core/settings/library_panel_settings.h"
#include "core/settings/settings_scope.h"
#include "core/utils/qml_facade.h"
#include "core/utils/user_errors.h"
#include "core/utils/app_exception.h"
#include "core/utils/asset_filter_ext.h"
#include "localization/localization.h"
#include "features/asset_grid/asset_deletion.h"
#include "features/asset_details/logic/condition_evaluator.h"
#include "features/asset_details/logic/date_format.h"
#include "features/asset_details/logic/details_rules.h"
#include "features/asset_grid/rules/grid_shared_palette.h"
#include "features/asset_import/import_queue.h"
#include "features/asset_import/import_scope.h"
#include "features/asset_details/view_feedback.h"
#include "features/context_menu/global_menu_actions.h"
#include "features/export_conversion/ui/export_flow.h"
#include "widgets/export_service.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"
#include "widgets/thumbnails/asset_thumbnail_sources.h"

#include "api/assets/read.h"
#include "api/assets/write.h"
#include "features/automation/automation_manager.h"
#include "core/providers/app_scope.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QTimer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcDetails, "quonta.details")

using namespace asset_details;

namespace {

bool isTrash(const AssetFilter &filter) { return filter.is<AssetFilter_Trash>(); }

// A grid page's record: tag names only, no tags by group and no folders.
bool isPageRecord(const Asset &a) { return a.tagNames.has_value(); }

// The selected ids with the grid's loaded records of them, in selection order; a page's record
// gives way to the full record read for it.
assignment::BatchSelectionState batchOf(const QStringList &ids, const AssetGridState &grid,
                                        const QHash<QString, std::pair<Asset, Asset>> &fullRecords)
{
    // Maps each id to its place in the selection, so one pass over the grid fills the slots in
    // selection order. With b7, a2 selected and a grid listing a2, c4, b7, the record of a2 goes
    // to slot 1, b7 to slot 0, and c4 is skipped.
    QHash<QString, qsizetype> wanted;
    for (qsizetype i = 0; i < ids.size(); ++i)
        wanted.insert(ids[i], i);
    QList<std::optional<Asset>> found(ids.size());
    if (grid.assets)
        for (const Asset &a : *grid.assets)
            if (auto at = wanted.constFind(a.id); at != wanted.constEnd() && !found[*at])
                found[*at] = a;
    QList<Asset> loaded;
    for (auto &a : found) {
        if (!a)
            continue;
        // A pair holds the page record as it was when the read began and the full record that came
        // back. The full one counts only while the grid still has that same page record; after a
        // change there the page record is used until a new read replaces the pair.
        if (const auto full = fullRecords.constFind(a->id); full != fullRecords.constEnd() && full->first == *a)
            loaded.append(full->second);
        else
            loaded.append(std::move(*a));
    }
    // All ids are passed on, also those the grid has not loaded, so the batch can hold more ids
    // than records.
    return assignment::BatchSelectionState::fromAssets(ids, std::move(loaded));
}

// The grid republishes its state on every page load: the batch views rebuild only when the
// selection or one of its records changed.
bool sameBatch(const assignment::BatchSelectionState &a, const assignment::BatchSelectionState &b)
{
    return a.selectedAssetIds == b.selectedAssetIds && a.selectedAssets == b.selectedAssets;
}

// The same asset but for its tags and folders.
bool sameApartFromAssignments(const Asset &shown, Asset next)
{
    // The copy takes over the shown record's tag and folder fields, so the comparison sees only
    // the rest. An added tag still gives true; a rating that went from 3 to 4 gives false.
    next.groupedTags = shown.groupedTags;
    next.folders = shown.folders;
    next.tagNames = shown.tagNames;
    next.tagCount = shown.tagCount;
    return next == shown;
}

} // namespace

AssetDetailsPanelState::AssetDetailsPanelState(QObject *parent) : QObject(parent)
{
    m_notifier.prime(*this);
}

AssetDetailsPanelState::~AssetDetailsPanelState()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    for (const auto &c : std::as_const(m_libraryConnections))
        disconnect(c);
}

void AssetDetailsPanelState::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    // Stored first, because follow and the methods it calls read m_scope.
    m_scope = scope;
    follow();
    m_notifier.publish(*this);
}

void AssetDetailsPanelState::setDialogs(DialogHost *dialogs)
{
    if (dialogs == m_dialogs)
        return;
    m_dialogs = dialogs;
    m_notifier.publish(*this);
}

void AssetDetailsPanelState::follow()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (!m_scope) {
        // Without a scope rebuild returns at once, so the shown asset is cleared directly.
        showAsset(std::nullopt);
        return;
    }
    AppScope &scope = *m_scope;
    auto *selection = GridScope::of(scope).gridSelectionProvider();
    // These signals carry nothing that is used: rebuild reads all the states afresh, so the order
    // in which they arrive does not matter.
    m_connections << connect(selection, &GridSelectionNotifier::selectedIdsChanged, this, &AssetDetailsPanelState::rebuild)
                  << connect(selection, &GridSelectionNotifier::selectedFolderIdChanged, this, &AssetDetailsPanelState::rebuild)
                  << connect(SelectionScope::of(scope).selectedAssetProvider(), &SelectedAsset::stateChanged, this,
                             &AssetDetailsPanelState::rebuild)
                  << connect(NavigationScope::of(scope).filterProvider(), &CurrentFilterNotifier::stateChanged, this,
                             &AssetDetailsPanelState::rebuild);
    auto *settings = SettingsScope::of(scope).detailsPanelSettingsProvider();
    m_connections << connect(settings, &AsyncProviderBase::stateChanged, this, &AssetDetailsPanelState::refreshLayout);
    if (Localization *language = ViewFeedback{this}.localization())
        m_connections << connect(language, &Localization::changed, this, &AssetDetailsPanelState::refreshInfoRows);
    // The grid and the library's lists are replaced with the library.
    auto followLibrary = [this] {
        for (const auto &c : std::as_const(m_libraryConnections))
            disconnect(c);
        m_libraryConnections.clear();
        if (!m_scope)
            return;
        m_libraryConnections << connect(GridScope::of(*m_scope).assetGridProvider(), &AssetGridNotifier::stateChanged, this,
                                        &AssetDetailsPanelState::rebuild);
        // The filter counts and the automation rules are followed only while a library is open;
        // the grid is followed either way.
        if (m_scope->library())
            m_libraryConnections << connect(FilterListsScope::of(*m_scope).mainFiltersProvider(), &AsyncProviderBase::stateChanged,
                                            this, &AssetDetailsPanelState::rebuild);
        // Palettes and batch records read from the previous library are dropped here. Forgetting
        // the upgraded id lets an asset that comes back under the same id have its full record
        // read again.
        m_paletteHold.reset();
        m_dominantHold.reset();
        m_upgradedId.clear();
        m_batchRecords.clear();
        if (m_scope->library())
            m_libraryConnections << connect(&AutomationManager::of(*m_scope), &AsyncProviderBase::stateChanged, this,
                                            &AssetDetailsPanelState::followRules);
        // Called directly too, since stateChanged reports later changes and not a state that is
        // already there.
        followRules();
        // Dropped before followSocial, which would otherwise keep the old library's controller
        // when the asset id is unchanged.
        disconnect(m_socialConnection);
        m_social.reset();
        followSocial();
        followPalette();
        // Comes last, so it runs when the new library's sources are already connected.
        rebuild();
    };
    m_connections << connect(&scope, &AppScope::librarySwitched, this, followLibrary);
    // The first run serves the library that is open now; later ones come from librarySwitched.
    followLibrary();
    refreshLayout();
}

void AssetDetailsPanelState::setRegionId(const QString &id)
{
    if (m_regionId == id)
        return;
    m_regionId = id;
    disconnect(m_regionConnection);
    // Released at once, so rebuild cannot take the former region's record for the new id.
    m_regionRecord.reset();
    if (m_scope && !id.isEmpty()) {
        m_regionRecord = AssetsScope::of(*m_scope).assetByIdProvider().get(id);
        m_regionConnection = connect(m_regionRecord.get(), &AsyncProviderBase::stateChanged, this, &AssetDetailsPanelState::rebuild);
        // Called after connecting, so that a state change it brings about reaches rebuild.
        m_regionRecord->read();
    }
    emit regionIdChanged();
    rebuild();
}

// The order of the cases is the rule: a region wins over everything, then a selection left in an
// empty view is dealt with, then several selected ids make a batch, then one id makes an asset.
// Results are collected in locals and stored before batchChanged and assetChanged go out.
void AssetDetailsPanelState::rebuild()
{
    if (!m_scope)
        return;
    AppScope &scope = *m_scope;
    const bool inTrash = isTrash(NavigationScope::of(scope).filterProvider()->state());
    // Stays false while the counts are unread, so the trash counts as empty until they arrive.
    bool trashHasItems = false;
    if (inTrash && scope.library()) {
        const auto &filters = FilterListsScope::of(scope).mainFiltersProvider()->state();
        if (filters.hasValue())
            for (const FilterWithCount &f : filters.value())
                if (isTrash(f.filter))
                    trashHasItems = f.count > 0;
    }
    m_inTrash = inTrash;
    m_trashHasItems = trashHasItems;

    const GridSelectionState &selection = GridScope::of(scope).gridSelectionProvider()->state();
    const AssetGridState &grid = GridScope::of(scope).assetGridProvider()->state();
    std::optional<Asset> shown;
    std::optional<assignment::BatchSelectionState> batch;
    if (!m_regionId.isEmpty()) {
        // The region's record as read, else the one shown while it reads again.
        if (m_regionRecord && m_regionRecord->peek().hasValue())
            shown = m_regionRecord->peek().value();
        else if (m_asset && m_asset->id == m_regionId)
            shown = m_asset;
    } else if (!grid.isLoading && grid.totalCount.value_or(-1) == 0 && !selection.selectedIds().isEmpty()) {
        // A selection left over in an empty view goes once this build has been drawn.
        QPointer<AssetDetailsPanelState> self(this);
        // Deferred, because clearing the selection here could call rebuild again while it is still
        // running.
        QTimer::singleShot(0, this, [self] {
            if (!self || !self->m_scope)
                return;
            AppScope &s = *self->m_scope;
            const AssetGridState &g = GridScope::of(s).assetGridProvider()->state();
            // The test is repeated, as the grid may have begun to load or gained assets in the
            // meantime. An unknown total reads as -1, so only a view known to hold 0 assets loses
            // its selection.
            if (g.isLoading || g.totalCount.value_or(-1) != 0)
                return;
            GridScope::of(s).gridSelectionProvider()->deselectAll();
            SelectionScope::of(s).selectedAssetProvider()->clearSelection();
        });
    } else if (!selection.selectedFolderId() && selection.selectedIds().size() > 1) {
        batch = batchOf(selection.selectedIds(), grid, m_batchRecords);
        // The batch is shown at once with the page records it has; readBatchRecords calls rebuild
        // again when the full ones are in.
        if (nextPageRecordOfBatch())
            readBatchRecords();
    } else if (!selection.selectedFolderId() && selection.selectedIds().size() == 1) {
        // A folder card wins over the ids selected with it.
        const QString id = selection.selectedIds().first();
        // The selected asset's own state goes before the grid's record, because upgrade puts the
        // full record there. Taking the grid's first would bring back the one with tag names only.
        const auto &selected = SelectionScope::of(scope).selectedAssetProvider()->state();
        if (selected && selected->id == id) {
            shown = selected;
        } else if (grid.assets) {
            for (const Asset &a : *grid.assets)
                if (a.id == id) {
                    shown = a;
                    break;
                }
        }
    }
    // A folder card, or no asset in a folder's view: that folder's details.
    QString folderId;
    // With a region set the folder id stays empty, whatever card or view is selected.
    if (!m_regionId.isEmpty())
        ;
    else if (selection.selectedFolderId())
        folderId = *selection.selectedFolderId();
    else if (!shown && selection.selectedIds().isEmpty())
        folderId = AssetFilterExt::folderId(NavigationScope::of(scope).filterProvider()->state()).value_or(QString());
    m_folderId = folderId;
    // With a batch now, it counts as changed if there was none before or its ids or records
    // differ; without one, it counts as changed if there was one to drop.
    const bool batchChangedNow = batch ? !m_batch || !sameBatch(*batch, *m_batch) : bool(m_batch);
    if (batchChangedNow)
        m_batch = batch ? std::make_shared<assignment::BatchSelectionState>(std::move(*batch)) : nullptr;
    // Runs between storing the batch and announcing it, so a listener to batchChanged finds the
    // asset and the batch of the same selection.
    showAsset(std::move(shown));
    if (batchChangedNow)
        emit batchChanged();
    m_notifier.publish(*this);
}

// Replaces the asset on show and refreshes only what the difference touches. An equal record ends
// here, which matters because the grid's signals bring the same record again and again.
void AssetDetailsPanelState::showAsset(std::optional<Asset> asset)
{
    // Taken before m_asset is replaced, to tell another asset from a new record of the same one.
    const QString previousId = assetId();
    if (asset == m_asset)
        return;
    const bool onlyAssignments = m_asset && asset && sameApartFromAssignments(*m_asset, *asset);
    m_asset = std::move(asset);
    const bool otherAsset = assetId() != previousId;
    // A picture depends on neither tags nor folders: its sources are not followed again.
    for (auto &picture : m_pictures)
        if (picture && m_asset && !onlyAssignments)
            picture->setAsset(*m_asset);
    if (otherAsset) {
        // Showing another asset and then the first again reads the first one's full record anew if
        // only its page record is at hand.
        m_upgradedId.clear();
        followPalette();
        followSocial();
    }
    // A grid page's record carries tag names only: the full record is read once per asset.
    if (m_asset && m_asset->tagNames && m_upgradedId != m_asset->id) {
        // Noted before the read begins, so further page records of this asset that arrive
        // meanwhile do not start a second read.
        m_upgradedId = m_asset->id;
        upgrade(m_asset->id);
    }
    // The rules fired on view may test tags and folders: the layout is checked either way.
    refreshLayout();
    // The info rows show neither tags nor folders, so a change in those alone has its own signal
    // and skips the rest.
    if (onlyAssignments) {
        emit assignmentsChanged();
        return;
    }
    refreshInfoRows();
    m_notifier.publish(*this);
    emit assetChanged();
}

void AssetDetailsPanelState::refreshInfoRows()
{
    // Only a list that differs is published: a record that changed elsewhere (its tags, its
    // rating) costs the card nothing.
    m_infoRows.show(makeInfoRows());
}

// The id is taken by value: a reference into m_asset could dangle once the coroutine is suspended
// and another asset is shown.
QCoro::Task<void> AssetDetailsPanelState::upgrade(QString assetId)
{
    QPointer<AssetDetailsPanelState> self(this);
    try {
        auto read = api::getAssetById(assetId);
        const std::optional<Asset> full = co_await read;
        // The answer is used only if the same asset is still on show. It goes to the selected
        // asset's state, whose change leads back to rebuild, and the full record is shown from
        // there.
        if (self && full && self->m_scope && self->assetId() == assetId)
            SelectionScope::of(*self->m_scope).selectedAssetProvider()->selectAsset(*full);
    } catch (const std::exception &error) {
        qCWarning(lcDetails) << "Failed to upgrade asset for details:" << error.what();
    }
}

// Finds one selected page record whose full record has not been read, or was read for an older
// page record. Nothing is returned for a folder card, for fewer than two ids or before the grid
// has assets.
std::optional<Asset> AssetDetailsPanelState::nextPageRecordOfBatch() const
{
    if (!m_scope)
        return std::nullopt;
    const GridSelectionState &selection = GridScope::of(*m_scope).gridSelectionProvider()->state();
    const AssetGridState &grid = GridScope::of(*m_scope).assetGridProvider()->state();
    if (selection.selectedFolderId() || selection.selectedIds().size() < 2 || !grid.assets)
        return std::nullopt;
    const QSet<QString> wanted(selection.selectedIds().cbegin(), selection.selectedIds().cend());
    for (const Asset &a : *grid.assets) {
        if (!wanted.contains(a.id) || !isPageRecord(a))
            continue;
        const auto full = m_batchRecords.constFind(a.id);
        if (full == m_batchRecords.constEnd() || !(full->first == a))
            return a;
    }
    return std::nullopt;
}

QCoro::Task<void> AssetDetailsPanelState::readBatchRecords()
{
    // One read at a time: the running one goes on to whatever the selection still lacks.
    if (m_readingBatch)
        co_return;
    m_readingBatch = true;
    QPointer<AssetDetailsPanelState> self(this);
    bool read = false;
    // The selection is looked at again in each round, so ids added during a read are covered too.
    // Three unread page records take three rounds, and the fourth finds nothing and ends the loop.
    while (self) {
        const std::optional<Asset> next = self->nextPageRecordOfBatch();
        if (!next)
            break;
        std::optional<Asset> full;
        try {
            auto get = api::getAssetById(next->id);
            full = co_await get;
        } catch (const std::exception &error) {
            // A failed read does not end the loop; the other selected records still get their
            // turn.
            qCWarning(lcDetails) << "Failed to read a selected asset for details:" << error.what();
        }
        if (!self)
            co_return;
        // A record that cannot be read keeps its page's, and is not asked for again.
        self->m_batchRecords.insert(next->id, {*next, full.value_or(*next)});
        read = true;
    }
    if (!self)
        co_return;
    // Cleared before rebuild, which may call this method again and would otherwise find it still
    // marked as running.
    self->m_readingBatch = false;
    // One rebuild for the whole run, instead of one after each record.
    if (read)
        self->rebuild();
}

void AssetDetailsPanelState::followPalette()
{
    // Lets go of the former asset's providers before those of the new one are taken.
    m_paletteHold.reset();
    m_dominantHold.reset();
    if (m_scope && m_scope->library() && m_asset) {
        AssetPalettes &palettes = AssetPalettes::of(*m_scope);
        const QString id = m_asset->id;
        auto data = palettes.assetPaletteDataProvider().get(id);
        auto dominant = palettes.dominantAssetColorProvider().get(id);
        // The provider is captured as a plain pointer; m_paletteHold is what keeps it in use for
        // the asset on show.
        auto publishPalette = [this, provider = data.get()] {
            const auto &state = provider->state();
            QVariantList palette;
            if (state.hasValue()) {
                const auto &colors = state.value().colors;
                // At most the first ten colours become swatches: a palette of 14 gives 10, one of
                // 4 gives 4. For a made-up palette the tooltip gets 0 in place of a percentage.
                for (qsizetype i = 0; i < colors.size() && i < 10; ++i)
                    palette.append(QVariantMap{{QStringLiteral("color"), colors[i].color},
                                               {QStringLiteral("tooltip"), swatchTooltip(colors[i].hex, state.value().madeUp ? 0 : colors[i].percentage)}});
            }
            // The loading flag is part of the comparison, so an empty palette that has finished
            // loading is still published.
            if (state.isLoading() == m_paletteLoading && palette == m_palette)
                return;
            m_paletteLoading = state.isLoading();
            m_palette = std::move(palette);
            // While the new palette loads, the rows keep the previous swatches and change once,
            // when the result is there.
            if (!m_paletteLoading)
                m_paletteRows.setRows(m_palette);
            m_notifier.publish(*this);
        };
        auto publishAccent = [this, provider = dominant.get()] {
            const auto &state = provider->state();
            // No value gives an invalid colour, which stands for no accent.
            const QColor accent = state.hasValue() ? state.value() : QColor();
            if (accent == m_accent)
                return;
            m_accent = accent;
            m_notifier.publish(*this);
        };
        connect(data.get(), &AsyncProviderBase::stateChanged, this, publishPalette);
        connect(dominant.get(), &AsyncProviderBase::stateChanged, this, publishAccent);
        m_paletteHold = data;
        m_dominantHold = dominant;
        // Both run once by hand, because a provider may already have its value and then send no
        // signal for it.
        publishPalette();
        publishAccent();
        return;
    }
    // Without a library or an asset nothing is held, so the colours of the last asset are emptied
    // here.
    m_palette.clear();
    m_paletteRows.setRows({});
    m_accent = QColor();
    m_paletteLoading = false;
    m_notifier.publish(*this);
}

void AssetDetailsPanelState::setRules(QList<AutomationRule> rules)
{
    m_rules = std::move(rules);
    // Rules can hide sections, so the layout is worked out again with each new list.
    refreshLayout();
}

void AssetDetailsPanelState::followRules()
{
    // No rules while they cannot be read (or before they are): nothing is hidden by them.
    QList<AutomationRule> rules;
    if (m_scope && m_scope->library()) {
        const auto &state = AutomationManager::of(*m_scope).state();
        if (state.hasValue())
            rules = state.value();
        else if (state.hasError())
            qCWarning(lcDetails) << "Automation rules unavailable:" << state.errorMessage();
    }
    // The automation state can change without its rules doing so, and then the layout is left
    // alone.
    if (rules != m_rules)
        setRules(std::move(rules));
}

void AssetDetailsPanelState::followSocial()
{
    const QString id = assetId();
    // The controller is kept while the asset stays the same, so a new record of that asset does
    // not replace it.
    if (m_social && m_social->assetId() == id)
        return;
    disconnect(m_socialConnection);
    m_social.reset();
    if (!m_scope || id.isEmpty())
        return;
    m_social = AssetSocialScope::of(*m_scope).assetSocialMetadataProvider(id);
    // Reactions and the favourite mark can arrive after the asset is on show, and rules that test
    // them must then be judged again.
    m_socialConnection = connect(m_social.get(), &AssetSocialMetadataController::changed, this, &AssetDetailsPanelState::refreshLayout);
}

void AssetDetailsPanelState::refreshLayout()
{
    if (!m_scope)
        return;
    const auto &state = SettingsScope::of(*m_scope).detailsPanelSettingsProvider()->state();
    const bool loaded = state.hasValue();
    // Until the settings are read, their defaults decide what is shown.
    const DetailsPanelSettingsState settings = state.hasValue() ? state.value() : DetailsPanelSettingsState{};
    // Compared before the members are overwritten; afterwards there would be no old value to
    // compare with.
    const bool settingsSame = loaded == m_settingsLoaded && settings == m_settings;
    m_settingsLoaded = loaded;
    m_settings = settings;
    QStringList hidden;
    if (m_asset) {
        // Favourite and reaction rules hold as the engine's match says, from the asset's own facts.
        AssetFacts facts;
        // Facts are taken only from a controller that has its data and belongs to this asset.
        // Otherwise they keep their defaults and the rules are judged without them.
        if (m_social && m_social->assetId() == m_asset->id && m_social->status() == AssetSocialMetadataController::Status::Data) {
            facts.favorite = m_social->value().isFavorite;
            facts.reactions = QStringList(m_social->value().reactions.begin(), m_social->value().reactions.end());
        }
        const QSet<QString> keys = asset_details::hiddenKeys(m_rules, *m_asset, m_settings.showPrompt,
                                              [&facts](const SmartFolderQuery &query, const Asset &asset) {
                                                  return ConditionEvaluator::evaluate(query, asset, facts);
                                              });
        hidden = QStringList(keys.begin(), keys.end());
        // A set has no fixed order. Sorted, the same keys always make the same list, and the
        // comparison with m_hidden below does not see a change where there is none.
        hidden.sort();
    }
    QStringList sections;
    // The saved order is kept and sections are only left out. With the order tags, properties,
    // folders, and a rule that hides tags, the result is properties, folders. The properties
    // section stays whatever the switches and rules say.
    for (const QString &id : std::as_const(m_settings.sectionOrder)) {
        if (id == QStringLiteral("properties"))
            sections << id;
        else if (id == QStringLiteral("file_info") && m_settings.showFileInfo && !hidden.contains(id))
            sections << id;
        else if (id == QStringLiteral("tags") && m_settings.showTags && !hidden.contains(id))
            sections << id;
        else if (id == QStringLiteral("folders") && m_settings.showFolders && !hidden.contains(id))
            sections << id;
        // The media sections draw nothing.
    }
    QStringList batchSections;
    // Only the switches count here: the hidden keys were judged from a single asset and say
    // nothing about a batch.
    for (const QString &id : std::as_const(m_settings.sectionOrder)) {
        if (id == QStringLiteral("tags") && m_settings.showTags)
            batchSections << QStringLiteral("batch_tags");
        else if (id == QStringLiteral("folders") && m_settings.showFolders)
            batchSections << QStringLiteral("batch_folders");
    }
    // Every selection comes through here: the same layout must not rebuild the sections.
    if (settingsSame && hidden == m_hidden && sections == m_sections && batchSections == m_batchSections)
        return;
    m_hidden = hidden;
    m_sections = sections;
    m_batchSections = batchSections;
    m_notifier.publish(*this);
    emit layoutChanged();
}

QString AssetDetailsPanelState::filenameStem() const { return splitFilename(filename()).stem; }
QString AssetDetailsPanelState::extension() const { return splitFilename(filename()).extension; }

qreal AssetDetailsPanelState::heroWidth() const
{
    // Without an asset the picture area is 250 by 250, so its size is defined even when nothing is
    // shown.
    return m_asset ? heroPictureSize(m_asset->width, m_asset->height).width() : 250;
}

qreal AssetDetailsPanelState::heroHeight() const
{
    return m_asset ? heroPictureSize(m_asset->width, m_asset->height).height() : 250;
}

QList<InfoRow> AssetDetailsPanelState::makeInfoRows() const
{
    QList<InfoRow> rows;
    if (!m_asset)
        return rows;
    const AppLocalizations &t = texts();
    const Asset &a = *m_asset;
    auto row = [&rows](const QString &label, const QString &value, bool copyable = false) {
        rows.append({.label = label, .value = value, .copyable = copyable});
    };
    row(t.detailsInfoFileSize(), formatFileSize(a.fileSize, {t.detailsUnitBytes(), t.detailsUnitKilobytes(), t.detailsUnitMegabytes(), t.detailsUnitGigabytes()}));
    row(t.detailsInfoType(), a.mimeType);
    row(t.detailsFieldFilename(), a.filename);
    row(t.detailsInfoPath(), a.filePath, true);
    // The dimensions appear only when both are known, and the duration only together with them.
    if (a.width && a.height) {
        row(t.detailsInfoDimensions(), QStringLiteral("%1 x %2").arg(*a.width).arg(*a.height));
        if (a.duration)
            row(t.detailsInfoDuration(), formatDuration(*a.duration));
    }
    row(t.detailsInfoImported(), formatDate(a.importedAt, t.localeName()));
    row(t.detailsInfoModified(), formatDate(a.modifiedAt, t.localeName()));
    return rows;
}

const AppLocalizations &AssetDetailsPanelState::texts() const { return Localization::textsFor(this); }

QuontaSnackBar *AssetDetailsPanelState::snackBar() const
{
    // An object that does not belong to a QML engine has no snack bar, and toast then shows
    // nothing.
    const QQmlEngine *engine = qmlEngine(this);
    return engine ? quonta::providedToQml<QuontaSnackBar>(engine) : nullptr;
}

void AssetDetailsPanelState::toast(const QString &message)
{
    if (auto *bar = snackBar())
        bar->showMessage(message);
}

void AssetDetailsPanelState::failed(const QString &prefix, const std::exception &error)
{
    // The engine's refusals (a name another file holds, the encrypted ending) by their code, in
    // the window's language; the raw words go to the log.
    toast(prefix + userErrorMessage(texts(), error, "A details panel edit failed"));
}

// ---- edits

void AssetDetailsPanelState::commitText(const QString &field, const QString &assetId, const QString &text, const QString &shown)
{
    // The id comes with the text instead of being read from m_asset, so an edit committed after
    // the panel has moved on still goes to the asset it was typed for. Text equal to what was
    // shown is not sent.
    if (!m_scope || assetId.isEmpty() || text == shown)
        return;
    saveText(field, assetId, text);
}

QCoro::Task<void> AssetDetailsPanelState::saveText(QString field, QString assetId, QString text)
{
    QPointer<AssetDetailsPanelState> self(this);
    QPointer<AppScope> scope = m_scope;
    try {
        // A field name other than these four is saved as links, which is the name commitLinks
        // passes.
        QCoro::Task<void> call = field == QStringLiteral("title")         ? AssetActions::updateTitle(*scope, assetId, text)
                                 : field == QStringLiteral("description") ? AssetActions::updateDescription(*scope, assetId, text)
                                 : field == QStringLiteral("notes")       ? AssetActions::updateNotes(*scope, assetId, text)
                                 : field == QStringLiteral("ai_prompt")   ? AssetActions::updateAiPrompt(*scope, assetId, text)
                                                                          : AssetActions::updateLinks(*scope, assetId, text);
        co_await call;
        // Success ends here; the code after the handler serves the failed save.
        co_return;
    } catch (const std::exception &error) {
        if (self) {
            self->failed(self->texts().detailsSaveFailed(), error);
            emit self->commitFailed(field, assetId);
        }
    }
    // The stored value comes back everywhere the asset shows.
    if (scope) {
        // Placed after the handler because co_await is not allowed inside a catch block. It needs
        // only the scope, so it runs even when the panel is gone.
        auto reread = AssetActions::refreshAsset(*scope, assetId);
        co_await reread;
    }
}

void AssetDetailsPanelState::commitFilename(const QString &assetId, const QString &typedStem, const QString &shownStem,
                                            const QString &extension)
{
    // A name of nothing but spaces is ignored without a message, and so is one left as it was.
    if (!m_scope || assetId.isEmpty() || typedStem.trimmed().isEmpty() || typedStem == shownStem)
        return;
    // Only the stem can be edited: " dog " typed for a .png file becomes "dog.png".
    const QString name = typedStem.trimmed() + extension;
    switch (card_texts::checkRename(name, shownStem + extension, true)) {
    case card_texts::RenameVerdict::Unchanged:
        return;
    case card_texts::RenameVerdict::Refused:
        toast(texts().detailsRenameRefused());
        // A refused name sends the same signal as a failed save, so a listener needs to handle one
        // case only.
        emit commitFailed(QStringLiteral("filename"), assetId);
        return;
    case card_texts::RenameVerdict::Send:
        break;
    }
    saveFilename(assetId, name);
}

QCoro::Task<void> AssetDetailsPanelState::saveFilename(QString assetId, QString name)
{
    QPointer<AssetDetailsPanelState> self(this);
    QPointer<AppScope> scope = m_scope;
    try {
        // The file is renamed whatever the cards show as their label.
        auto call = AssetActions::renameAssetFile(*scope, assetId, name);
        co_await call;
    } catch (const std::exception &error) {
        if (self) {
            self->failed(self->texts().detailsSaveFailed(), error);
            emit self->commitFailed(QStringLiteral("filename"), assetId);
        }
    }
}

void AssetDetailsPanelState::commitLinks(const QString &assetId, const QString &text)
{
    if (!m_scope || assetId.isEmpty())
        return;
    // The comparison is possible only while the asset is still on show; for another asset the text
    // is saved as it is. Links that were never set count as empty text.
    if (m_asset && m_asset->id == assetId && text == m_asset->links.value_or(QString()))
        return;
    saveText(QStringLiteral("links"), assetId, text);
}

void AssetDetailsPanelState::tapStar(int index)
{
    if (!m_scope || !m_asset)
        return;
    // A stored rating of 0 counts as none, so undo brings back an unrated asset and not a zero.
    const std::optional<quint8> previous = m_asset->rating && *m_asset->rating > 0 ? m_asset->rating : std::nullopt;
    rate(m_asset->id, ratingAfterTap(previous, index), previous);
}

QCoro::Task<void> AssetDetailsPanelState::rate(QString assetId, std::optional<quint8> rating, std::optional<quint8> previous)
{
    QPointer<AssetDetailsPanelState> self(this);
    QPointer<AppScope> scope = m_scope;
    try {
        auto call = AssetActions::updateRating(*scope, assetId, rating);
        co_await call;
    } catch (const std::exception &error) {
        qCWarning(lcDetails) << "Rating failed:" << error.what();
        if (self)
            self->toast(self->texts().detailsRatingFailed());
        co_return;
    }
    if (!self)
        co_return;
    const AppLocalizations &t = self->texts();
    SnackBarOptions options;
    options.undoLabel = t.detailsUndo();
    // Undo holds the scope, the id and the old rating but not the panel, so it works after the
    // panel has moved on or gone. A change from 2 to 5 is undone to 2.
    options.onUndo = [scope, assetId, previous] {
        if (scope)
            AssetActions::updateRating(*scope, assetId, previous);
    };
    // An empty rating means that the tap removed it, and the message says so.
    if (auto *bar = self->snackBar())
        bar->showMessage(rating ? t.detailsRatingSet(double(*rating)) : t.detailsRatingRemoved(), options);
}

// ---- banners

QCoro::Task<bool> AssetDetailsPanelState::confirm(QString title, QString message, QString confirmLabel)
{
    // Without a dialog host nobody can be asked, and that counts as a refusal.
    if (!m_dialogs)
        co_return false;
    QVariantMap properties{{QStringLiteral("title"), title},
                           {QStringLiteral("message"), message},
                           {QStringLiteral("confirmLabel"), confirmLabel},
                           {QStringLiteral("cancelLabel"), texts().detailsCancel()},
                           {QStringLiteral("isDestructive"), true}};
    auto ask = m_dialogs->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("GlassConfirmationDialog"), properties);
    const QVariant answer = co_await ask;
    // Only a true of type bool is consent; a dialog that closes with no value or another kind of
    // value counts as no.
    co_return answer.typeId() == QMetaType::Bool && answer.toBool();
}

void AssetDetailsPanelState::relink()
{
    if (m_scope && m_asset)
        doRelink(m_asset->id);
}

QCoro::Task<void> AssetDetailsPanelState::doRelink(QString assetId)
{
    QPointer<AssetDetailsPanelState> self(this);
    QPointer<AppScope> scope = m_scope;
    try {
        qCInfo(lcDetails) << "Attempting to pick file for relink...";
        if (!m_dialogs)
            co_return;
        auto choose = m_dialogs->choosePath(QStringLiteral("Quonta.AssetDetails"), QStringLiteral("RelinkFileDialog"), {}, false);
        const std::optional<QString> path = co_await choose;
        // The scope is checked again because it can go away while the dialog is open.
        if (!path || !scope) {
            qCInfo(lcDetails) << "File picker cancelled or no file selected.";
            co_return;
        }
        qCInfo(lcDetails) << "File picked. Relinking asset" << assetId;
        // The last argument is false for a picked path; redownload passes true with an address.
        ImportScope::of(*scope).importQueueProvider()->queueRelink(assetId, *path, false);
        // The missing assets are checked again right after queueing, provided that the panel still
        // exists.
        if (self && scope) {
            auto verify = AssetsScope::of(*scope).missingAssetsProvider()->verifyReferencedAssets();
            co_await verify;
        }
    } catch (const std::exception &error) {
        if (self)
            self->failed(self->texts().detailsRelinkFailed(), error);
    }
}

void AssetDetailsPanelState::deleteMissing()
{
    if (m_scope && m_asset)
        doDeleteMissing(m_asset->id);
}

QCoro::Task<void> AssetDetailsPanelState::doDeleteMissing(QString assetId)
{
    QPointer<AssetDetailsPanelState> self(this);
    const AppLocalizations &t = texts();
    auto ask = confirm(t.detailsDeleteMissing(), t.detailsDeleteMissingMessage(), t.detailsDelete());
    // Here the deletion is dropped if the panel has gone during the question, unlike in
    // doPermanentDelete.
    if (!(co_await ask) || !self || !self->m_scope)
        co_return;
    try {
        auto erase = permanentlyDeleteFromGrid(*self->m_scope, {assetId});
        co_await erase;
        if (self)
            self->toast(self->texts().detailsMissingDeleted());
    } catch (const std::exception &error) {
        if (self)
            self->failed(self->texts().detailsDeleteFailed(), error);
    }
}

void AssetDetailsPanelState::restore()
{
    if (m_scope && m_asset)
        doRestore(m_asset->id);
}

QCoro::Task<void> AssetDetailsPanelState::doRestore(QString assetId)
{
    QPointer<AssetDetailsPanelState> self(this);
    // Held apart from the panel, so the undo below can still reach the scope later.
    QPointer<AppScope> scope = m_scope;
    try {
        auto back = restoreFromTrash(*scope, {assetId});
        co_await back;
    } catch (const std::exception &error) {
        if (self)
            self->failed(self->texts().detailsRestoreFailed(), error);
        co_return;
    }
    if (!self)
        co_return;
    SnackBarOptions options;
    options.undoLabel = self->texts().detailsUndo();
    // Undo moves this same asset back to the trash, even if the panel shows another by then.
    options.onUndo = [scope, assetId] {
        if (scope)
            moveAssetsToTrash(*scope, {assetId});
    };
    if (auto *bar = self->snackBar())
        bar->showMessage(self->texts().detailsRestored(), options);
}

void AssetDetailsPanelState::permanentlyDelete()
{
    if (m_scope && m_asset)
        doPermanentDelete(m_asset->id);
}

QCoro::Task<void> AssetDetailsPanelState::doPermanentDelete(QString assetId)
{
    QPointer<AssetDetailsPanelState> self(this);
    // Taken before the question, so the deletion does not need the panel afterwards.
    QPointer<AppScope> scope = m_scope;
    const AppLocalizations &t = texts();
    auto ask = confirm(t.detailsPermanentDeleteTitle(), t.detailsPermanentDeleteMessage(), t.detailsPermanentDeleteConfirm());
    // The answer is carried out even when the panel went away meanwhile.
    if (!(co_await ask) || !scope)
        co_return;
    try {
        auto erase = permanentlyDeleteFromGrid(*scope, {assetId});
        co_await erase;
        if (self)
            self->toast(self->texts().detailsPermanentlyDeleted());
    } catch (const std::exception &error) {
        if (self)
            self->failed(self->texts().detailsDeleteFailed(), error);
    }
}

void AssetDetailsPanelState::restoreAll()
{
    if (m_scope)
        doRestoreAll();
}

void AssetDetailsPanelState::wipeTrash()
{
    if (!m_scope)
        return;
    const ViewFeedback feedback{this};
    // The menu's own action does the work, so wiping from the panel and from the menu take the
    // same path. The texts function holds its own copy of the feedback object, because a reference
    // to the local would dangle once this method returns.
    GlobalMenuActions::handle(MenuContext{.scope = m_scope, .dialogs = m_dialogs, .toasts = feedback.snackBar(), .view = this,
                                          .texts = [feedback]() -> const AppLocalizations & { return feedback.texts(); }},
                              QStringLiteral("wipe_trash"));
}

QCoro::Task<void> AssetDetailsPanelState::doRestoreAll()
{
    QPointer<AssetDetailsPanelState> self(this);
    QPointer<AppScope> scope = m_scope;
    try {
        auto call = api::restoreAllFromTrash();
        co_await call;
        // The restore itself does not use the scope; if that has gone, only the recount is left
        // out.
        if (scope) {
            // The change set brings the restored assets back and recounts the sidebar.
            AssetGridNotifier *grid = GridScope::of(*scope).assetGridProvider();
            grid->refreshSidebarCounts();
        }
    } catch (const std::exception &error) {
        // Shown: the user asked for every item back and would otherwise see nothing happen.
        if (self)
            self->failed(self->texts().detailsRestoreAllFailed(), error);
    }
}

// ---- links and the social row

void AssetDetailsPanelState::openLink(const QString &url)
{
    // An address that fails the check is ignored without a message. Surrounding spaces are cut
    // before it is opened.
    if (isOpenableUrl(url))
        QDesktopServices::openUrl(QUrl(url.trimmed()));
}

void AssetDetailsPanelState::redownload(const QString &url)
{
    if (!m_scope || !m_asset || !isOpenableUrl(url))
        return;
    try {
        // Queued as a relink of the shown asset, so the download is meant for its record and not
        // for a new one.
        ImportScope::of(*m_scope).importQueueProvider()->queueRelink(m_asset->id, url.trimmed(), true);
    } catch (const std::exception &error) {
        failed(texts().detailsLinkQueueFailed(), error);
    }
}

void AssetDetailsPanelState::copyText(const QString &text, const QString &message)
{
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    // An empty message means copying without a toast.
    if (!message.isEmpty())
        toast(message);
}

void AssetDetailsPanelState::exportPack()
{
    if (!m_asset || !m_dialogs)
        return;
    ExportService::exportAsQuontaPack(ExportConversion::viewContext(this, m_scope, m_dialogs, snackBar()), QStringList{m_asset->id});
}

void AssetDetailsPanelState::exportToDisk()
{
    if (!m_asset || !m_dialogs)
        return;
    // The record goes along with the id here, while the pack export gets the id alone.
    ExportService::exportToDisk(ExportConversion::viewContext(this, m_scope, m_dialogs, snackBar()), QStringList{m_asset->id}, QList<Asset>{*m_asset});
}

void AssetDetailsPanelState::pickReaction()
{
    if (m_scope && m_dialogs && m_asset)
        pickCardReaction(*m_scope, *m_dialogs, m_asset->id, this);
}

void AssetDetailsPanelState::showPicture(AssetThumbnailSources *sources)
{
    if (!sources)
        return;
    // Pictures that were destroyed have left null entries behind, which are removed before the new
    // one is looked up.
    m_pictures.removeAll(nullptr);
    if (!m_pictures.contains(sources))
        m_pictures.append(sources);
    // A picture gets the scope and the current asset at once; later assets reach it through
    // showAsset. With no asset yet, it waits for the first one.
    sources->setScope(m_scope);
    if (m_asset)
        sources->setAsset(*m_asset);
}

void AssetDetailsPanelState::setScrollOffset(qreal offset)
{
    if (m_scope)
        SettingsScope::of(*m_scope).detailsPanelScrollOpacityProvider()->followScrollOffset(offset);
}

QColor AssetDetailsPanelState::legibleAccent(const QColor &accent, bool darkTheme) const
{
    return asset_details::legibleAccent(accent, darkTheme);
}

AppScope *AssetDetailsPanelState::scope() const { return m_scope; }
