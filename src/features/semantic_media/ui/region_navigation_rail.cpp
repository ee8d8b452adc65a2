/*
 * Keeps the rail that lists an image's saved regions and passes its buttons on to the region
 * editor. follow() finds the editor and the providers for the current asset and connects their
 * signals to rebuild(), which reads everything afresh, updates the thumbnails, then the rows, and
 * publishes the properties last. Picking a row or starting a new region first awaits
 * resolveRegionDraft(), and goes on only if that allows it and both the rail and the editor still
 * exist.
 */
#include "region_navigation_rail.h"

#include "core/assets/assets_scope.h"
#include "core/providers/app_scope.h"
#include "features/media_tools/logic/media_tool_session.h"
#include "features/semantic_media/logic/semantic_media_providers.h"
#include "features/semantic_media/spatial/region_editor_controller.h"
#include "features/semantic_media/spatial/region_editors.h"
#include "features/semantic_media/spatial/region_navigation_guard.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"
#include "widgets/thumbnails/asset_thumbnail_sources.h"
#include "widgets/thumbnails/region_thumbnail_layout.h"

#include <QQmlEngine>

RegionRailRows::RegionRailRows(QObject *parent)
    : ListModel<RegionRailRow>({{"rowKey", [](const RegionRailRow &r) { return QVariant(r.key); }},
                                {"selectionId", [](const RegionRailRow &r) { return QVariant(r.selectionId); }},
                                {"regionId", [](const RegionRailRow &r) { return QVariant(r.regionId); }},
                                {"title", [](const RegionRailRow &r) { return QVariant(r.title); }},
                                {"selected", [](const RegionRailRow &r) { return QVariant(r.selected); }}},
                               [](const RegionRailRow &r) { return r.key; }, parent)
{
}

namespace regionrail {

// Lists first the selections that have no asset, then one row per asset of the others. With
// selections A, B and C, where B has the assets b1 and b2, and the prefix "R", the rows are "R1"
// for A, "R3" for C, then "B/b1" and "B/b2" by key. While the assets are unknown the list is
// empty; otherwise regions that do have an asset would briefly appear as numbered ones.
QList<RegionRailRow> rowsFor(const QList<SpatialSelection> &selections, const std::optional<RegionAssetsBySelection> &regionAssets,
                             const QString &chosenRegionId, const QString &prefix)
{
    const auto assetsOf = [&](const QString &selectionId) -> QList<Asset> {
        if (regionAssets)
            for (const auto &[id, assets] : *regionAssets)
                if (id == selectionId)
                    return assets;
        return {};
    };
    QList<RegionRailRow> out;
    if (regionAssets)
        for (qsizetype i = 0; i < selections.size(); ++i)
            if (assetsOf(selections.at(i).id).isEmpty())
                out << RegionRailRow{.key = selections.at(i).id, .selectionId = selections.at(i).id,
                                     .title = prefix + QString::number(i + 1)};
    for (const SpatialSelection &s : selections)
        for (const Asset &a : assetsOf(s.id))
            out << RegionRailRow{.key = s.id + QLatin1Char('/') + a.id, .selectionId = s.id, .regionId = a.id,
                                 .title = regionLabel(a), .selected = a.id == chosenRegionId};
    return out;
}

} // namespace regionrail

RegionNavigationRailState::RegionNavigationRailState(QObject *parent)
    : AssetViewState(parent), m_rows(new RegionRailRows(this)), m_pictures(new AssetThumbnailSources(this))
{
    m_pictures->setPreviewSizeName(QStringLiteral("large"));
    m_pictures->setFitContain(true);
    m_notifier.prime(*this);
}

RegionNavigationRailState::~RegionNavigationRailState() = default;

void RegionNavigationRailState::follow()
{
    m_pictures->setScope(m_scope);
    // Whatever belonged to the previous asset is dropped before anything new is looked up. The
    // editor and the three providers are set together and cleared together, which is why rebuild()
    // tests the editor alone before it reads them.
    m_editor = nullptr;
    m_source.reset();
    m_selectionsProvider.reset();
    m_regionAssets.reset();
    if (m_scope) {
        AppScope &scope = *m_scope;
        auto &session = MediaToolSessionController::of(scope);
        // The session is watched even without an asset.
        m_links << connect(&scope, &AppScope::librarySwitched, this, &RegionNavigationRailState::refollow)
                << connect(&session, &MediaToolSessionController::assetIdChanged, this, &RegionNavigationRailState::rebuild)
                << connect(&session, &MediaToolSessionController::toolIdChanged, this, &RegionNavigationRailState::rebuild);
        if (!m_assetId.isEmpty() && scope.library()) {
            m_editor = RegionEditors::of(scope).regionEditorProvider(m_assetId);
            m_source = AssetsScope::of(scope).assetByIdProvider().get(m_assetId);
            m_selectionsProvider = SemanticMediaScope::of(scope).spatialSelectionsProvider().get(m_assetId);
            m_regionAssets = RegionEditors::of(scope).regionAssetsBySelectionProvider().get(m_assetId);
            m_links << connect(m_editor, &RegionEditorController::stateChanged, this, &RegionNavigationRailState::rebuild)
                    << connect(m_source.get(), &AsyncProviderBase::stateChanged, this, &RegionNavigationRailState::rebuild)
                    << connect(m_selectionsProvider.get(), &AsyncProviderBase::stateChanged, this, &RegionNavigationRailState::rebuild)
                    << connect(m_regionAssets.get(), &AsyncProviderBase::stateChanged, this, &RegionNavigationRailState::rebuild);
        }
    }
    // The signals tell of later changes only, so the present values are read here.
    rebuild();
}

void RegionNavigationRailState::rebuild()
{
    m_running = false;
    if (m_scope && !m_assetId.isEmpty()) {
        const auto &session = MediaToolSessionController::of(*m_scope);
        // The tool may be open on another image; the rail runs only when both the asset and the
        // tool match.
        m_running = session.assetId() == m_assetId && session.toolId() == QLatin1String(MediaToolIds::regions);
    }
    // Stays empty when the tool is not running here, which clears the list below.
    QList<RegionRailRow> rows;
    if (m_editor && m_running) {
        const auto &source = m_source->state();
        m_sourceLabel = source.hasValue() && source.value() ? regionLabel(*source.value()) : QString();
        const auto &selections = m_selectionsProvider->state();
        // A value wins over an error, so regions already loaded remain listed if the provider
        // reports both.
        m_status = selections.hasValue() ? Status::Ready : selections.hasError() ? Status::Failed : Status::Loading;
        m_selections = selections.hasValue() ? selections.value() : QList<SpatialSelection>();
        const auto &map = m_regionAssets->state();
        m_mapLoading = !map.hasValue();
        m_map = map.hasValue() ? std::optional(map.value()) : std::nullopt;
        const RegionEditorState &editor = m_editor->state();
        m_hasDraft = editor.hasDraft();
        m_saving = editor.saving;
        m_failed = editor.error.has_value();
        m_hasRegion = editor.region.has_value();
        const auto size = sourceSize();
        m_canSave = size && m_editor->canSave(*size);
        rows = regionrail::rowsFor(m_selections, m_map, editor.region ? editor.region->id : QString(),
                                   Localization::textsFor(this).regionInspectorDefaultPrefix());
    }
    // The layouts first: a row made by the new items reads its own at once.
    syncThumbnails();
    m_rows->setItems(rows);
    // Comes last, so that whoever reacts to a property finds the rows and thumbnails already in
    // step with it.
    m_notifier.publish(*this);
}

void RegionNavigationRailState::syncThumbnails()
{
    // The conditional yields a temporary that lives as long as this reference, so `asset` may
    // point into it until the method ends, but must not be stored.
    const auto &source = m_source ? m_source->peek() : AsyncValue<std::optional<Asset>>();
    const Asset *asset = m_running && source.hasValue() && source.value() ? &*source.value() : nullptr;
    m_sourceKnown = asset != nullptr;
    if (asset)
        m_pictures->setAsset(*asset);
    // Layouts are reused by selection id, so an item that holds one keeps a valid pointer across
    // rebuilds. take() moves the survivors out of m_thumbnails, and what is left there belongs to
    // regions that are gone; when the tool is not running, that is every layout.
    QHash<QString, RegionThumbnailGeometry *> kept;
    if (m_running)
        for (const SpatialSelection &s : std::as_const(m_selections)) {
            RegionThumbnailGeometry *layout = m_thumbnails.take(s.id);
            if (!layout) {
                layout = new RegionThumbnailGeometry(this);
                // Handed to QML by a call: the rail keeps it, the garbage collector does not.
                QQmlEngine::setObjectOwnership(layout, QQmlEngine::CppOwnership);
            }
            if (asset) {
                // An unknown width or height is passed as 0.
                layout->setAssetWidth(asset->width.value_or(0));
                layout->setAssetHeight(asset->height.value_or(0));
            }
            layout->setGeometry(s.geometry);
            kept.insert(s.id, layout);
        }
    // A row that is gone may still be drawn until the view drops its delegate.
    for (RegionThumbnailGeometry *gone : std::as_const(m_thumbnails))
        gone->deleteLater();
    m_thumbnails = kept;
}

RegionThumbnailGeometry *RegionNavigationRailState::thumbnailGeometry(const QString &selectionId) const
{
    // Null for an id that has no layout.
    return m_thumbnails.value(selectionId);
}

// Gives a size only if the asset is loaded and both sides are at least 1. A missing side counts as
// 0 and fails that test, so the dereferences at the end hold a value.
std::optional<QSizeF> RegionNavigationRailState::sourceSize() const
{
    if (!m_source || !m_source->peek().hasValue() || !m_source->peek().value())
        return std::nullopt;
    const Asset &a = *m_source->peek().value();
    if (a.width.value_or(0) < 1 || a.height.value_or(0) < 1)
        return std::nullopt;
    return QSizeF(*a.width, *a.height);
}

void RegionNavigationRailState::pick(const QString &key)
{
    // A running save still works on the current region, so picks are ignored until it is over.
    if (!m_editor || m_saving)
        return;
    const int at = m_rows->indexOf(key);
    // The row may have gone between its drawing and the click.
    if (at < 0)
        return;
    const RegionRailRow row = m_rows->items().at(at);
    std::optional<SpatialSelection> selection;
    for (const SpatialSelection &s : std::as_const(m_selections))
        if (s.id == row.selectionId)
            selection = s;
    std::optional<Asset> region;
    if (m_map)
        for (const auto &[id, assets] : *m_map)
            for (const Asset &a : assets)
                if (a.id == row.regionId)
                    region = a;
    if (!selection)
        return;
    // The lambda captures nothing and takes its values as parameters: those are copied into the
    // coroutine's frame, whereas captures would die with the temporary lambda at the first
    // suspension.
    [](QPointer<RegionNavigationRailState> self, QPointer<RegionEditorController> editor, std::optional<QSizeF> size,
       RegionDraftQuestion ask, SpatialSelection selection, std::optional<Asset> region) -> QCoro::Task<void> {
        auto resolving = resolveRegionDraft(editor, size, std::move(ask));
        // The pointers are tested after the wait, as the rail or the editor may be deleted while
        // the question is open.
        if (!co_await resolving || !self || !editor)
            co_return;
        editor->select(selection, region);
        editor->focusCanvas();
    }(this, m_editor, sourceSize(), regionDraftDialog(m_dialogs), *selection, region);
}

void RegionNavigationRailState::cancel()
{
    if (m_editor && !m_saving)
        m_editor->cancel();
}

void RegionNavigationRailState::save()
{
    const auto size = sourceSize();
    // Asks the editor again instead of using m_canSave, which dates from the last rebuild.
    if (!m_editor || !size || !m_editor->canSave(*size))
        return;
    [](QPointer<RegionNavigationRailState> self, QPointer<RegionEditorController> editor, QSizeF size) -> QCoro::Task<void> {
        auto saving = editor->save(size);
        // The focus moves to the canvas only after a successful save; otherwise it stays where it
        // is.
        if (co_await saving && self && editor)
            editor->focusCanvas();
    }(this, m_editor, *size);
}

void RegionNavigationRailState::newRegion()
{
    if (!m_editor || m_saving)
        return;
    [](QPointer<RegionNavigationRailState> self, QPointer<RegionEditorController> editor, std::optional<QSizeF> size,
       RegionDraftQuestion ask) -> QCoro::Task<void> {
        // The same question as in pick(): choosing a mode would otherwise start over an unfinished
        // draft. The source size may be unknown here and is passed on as it is.
        auto resolving = resolveRegionDraft(editor, size, std::move(ask));
        if (!co_await resolving || !self || !editor)
            co_return;
        editor->chooseMode(RegionEditorMode::Rectangle);
        editor->focusCanvas();
    }(this, m_editor, sourceSize(), regionDraftDialog(m_dialogs));
}
