/*
 * Works out what the inspector of one image region shows and passes its commands to the region
 * editor. Signals from the media tool session, the contextual selection, the editor and the
 * library's records lead to rebuild(), which settles the image meant, follows it if it changed,
 * collects Inputs and lets factsOf() derive the Facts that getters and commands go by. Commands
 * leave the facts alone and call the editor or another controller, whose signals lead back to
 * rebuild(). As such a call can replace m_facts, m_assetId and m_editor, some commands copy what
 * they need afterwards.
 */
#include "spatial_selection_inspector.h"

#include "core/assets/assets_scope.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/selection/selection_scope.h"
#include "features/media_tools/logic/media_tool_session.h"
#include "features/media_tools/model/media_tool_catalog.h"
#include "features/semantic_media/logic/semantic_media_providers.h"
#include "features/semantic_media/spatial/region_editors.h"
#include "localization/localization.h"
#include "region_tool_host.h"
#include "widgets/qml_dialog.h"
#include "widgets/thumbnails/asset_thumbnail_sources.h"
#include "widgets/thumbnails/region_thumbnail_layout.h"

#include <cmath>

namespace regioninspector {

// Where both have a say, the editor's state wins over the selection passed in, so a draft is shown
// in place of the stored record. The order matters: `shared` and `region` build on the region
// assets found first, and the enabled flags build on those.
Facts factsOf(const Inputs &in, const RegionEditorController *controller)
{
    Facts f;
    const RegionEditorState &e = in.editor;
    // A size counts only when both sides are at least 1; otherwise it stays unset, which rules out
    // saving and pixel sizes.
    if (in.source && in.source->width.value_or(0) >= 1 && in.source->height.value_or(0) >= 1)
        f.sourceSize = QSizeF(*in.source->width, *in.source->height);
    f.selection = e.selection ? e.selection : in.selection;
    // Says that the map has arrived, not that it has an entry for this selection: one without
    // region assets is loaded with an empty list.
    f.mapLoaded = in.regionAssets.has_value();
    if (f.selection && in.regionAssets)
        for (const auto &[selectionId, assets] : *in.regionAssets)
            if (selectionId == f.selection->id) {
                f.regionAssets = assets;
                break;
            }
    f.shared = f.regionAssets.size() > 1;
    // The editor's choice, or else the only region asset there is. With two or more and no choice
    // it stays unset.
    f.region = e.region ? e.region : f.regionAssets.size() == 1 ? std::optional(f.regionAssets.first()) : std::nullopt;
    f.geometry = e.geometry ? e.geometry : f.selection ? std::optional(f.selection->geometry) : std::nullopt;
    // One more than the stored selections: with 3 of them, the prefix followed by 4. Until they
    // are loaded the count is 0, which gives 1.
    f.defaultName = in.defaultPrefix + QString::number(in.selectionCount + 1);
    // A draft's name is taken even when empty, so clearing the field does not bring the old label
    // back.
    f.shownName = e.hasDraft() ? e.name : f.region ? regionLabel(*f.region) : f.defaultName;
    const bool unchosen = f.shared && !e.region;
    // A new shape can be saved before the map has loaded. For a stored selection the map is needed
    // first, as only it tells whether several region assets share the selection and one must be
    // chosen.
    f.canSave = f.sourceSize && controller && controller->canSave(*f.sourceSize) && (f.mapLoaded || !e.selection) && !unchosen;
    f.ready = e.editing && e.geometry && e.mode == RegionEditorMode::Select;
    f.nameEnabled = !e.saving && f.mapLoaded && !unchosen;
    f.beginEditEnabled = !e.saving && f.mapLoaded && !unchosen;
    f.deleteEnabled = f.mapLoaded && !(f.shared && !f.region);
    return f;
}

QSize rectanglePixels(const SpatialSelectionGeometry &rectangle, QSizeF sourceSize)
{
    const auto *r = rectangle.as<SpatialSelectionGeometry_Rectangle>();
    if (!r)
        return {};
    // Width and height are fractions of the image. For 0.25 by 0.5 on 1920 by 1081 the result is
    // 480 by 541, as lround takes 540.5 away from zero.
    return QSize(int(std::lround(r->width * sourceSize.width())), int(std::lround(r->height * sourceSize.height())));
}

} // namespace regioninspector

SpatialSelectionInspectorState::SpatialSelectionInspectorState(QObject *parent)
    : QObject(parent), m_sourcePictures(new AssetThumbnailSources(this)), m_previewPictures(new AssetThumbnailSources(this)),
      m_previewGeometry(new RegionThumbnailGeometry(this))
{
    m_sourcePictures->setPreviewSizeName(QStringLiteral("small"));
    m_previewPictures->setPreviewSizeName(QStringLiteral("large"));
    m_previewPictures->setFitContain(true);
    m_notifier.prime(*this);
}

SpatialSelectionInspectorState::~SpatialSelectionInspectorState() = default;

AppScope *SpatialSelectionInspectorState::scope() const { return m_scope; }

void SpatialSelectionInspectorState::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    // The picture sources get the scope before follow(), whose rebuild() may hand them an asset.
    m_sourcePictures->setScope(scope);
    m_previewPictures->setScope(scope);
    emit scopeChanged();
    follow();
}

DialogHost *SpatialSelectionInspectorState::dialogs() const { return m_dialogs; }

void SpatialSelectionInspectorState::setDialogs(DialogHost *dialogs)
{
    if (m_dialogs == dialogs)
        return;
    m_dialogs = dialogs;
    emit dialogsChanged();
}

void SpatialSelectionInspectorState::follow()
{
    for (const auto &link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    // Emptied so that rebuild() sees a change even if the same image is still meant, as after a
    // library switch, and fetches its providers again.
    m_assetId.clear();
    followAsset();
    followRegionBody(QString());
    if (!m_scope)
        return;
    auto &session = MediaToolSessionController::of(*m_scope);
    m_links << connect(&session, &MediaToolSessionController::assetIdChanged, this, &SpatialSelectionInspectorState::rebuild)
            << connect(&session, &MediaToolSessionController::toolIdChanged, this, &SpatialSelectionInspectorState::rebuild)
            << connect(SelectionScope::of(*m_scope).contextualSelectionProvider(), &ContextualSelectionNotifier::stateChanged, this,
                       &SpatialSelectionInspectorState::rebuild)
            << connect(m_scope, &AppScope::librarySwitched, this, &SpatialSelectionInspectorState::follow);
    rebuild();
}

// The image's editor and what the library holds of it, read again for another image.
void SpatialSelectionInspectorState::followAsset()
{
    for (const auto &link : std::as_const(m_assetLinks))
        disconnect(link);
    m_assetLinks.clear();
    m_sourceRecord.reset();
    m_selections.reset();
    m_regionAssets.reset();
    m_editor = nullptr;
    // The editor and the three records are set together below or not at all; rebuild() relies on
    // this and tests only m_editor before it reads the others.
    if (!m_scope || m_assetId.isEmpty())
        return;
    AppScope &scope = *m_scope;
    m_editor = RegionEditors::of(scope).regionEditorProvider(m_assetId);
    m_sourceRecord = AssetsScope::of(scope).assetByIdProvider().get(m_assetId);
    m_selections = SemanticMediaScope::of(scope).spatialSelectionsProvider().get(m_assetId);
    m_regionAssets = RegionEditors::of(scope).regionAssetsBySelectionProvider().get(m_assetId);
    m_assetLinks << connect(m_editor, &RegionEditorController::stateChanged, this, &SpatialSelectionInspectorState::rebuild)
                 << connect(m_sourceRecord.get(), &AsyncProviderBase::stateChanged, this, &SpatialSelectionInspectorState::rebuild)
                 << connect(m_selections.get(), &AsyncProviderBase::stateChanged, this, &SpatialSelectionInspectorState::rebuild)
                 << connect(m_regionAssets.get(), &AsyncProviderBase::stateChanged, this, &SpatialSelectionInspectorState::rebuild);
}

void SpatialSelectionInspectorState::rebuild()
{
    bool shown = false;
    bool editorMode = false;
    QString assetId;
    std::optional<SpatialSelection> own;
    bool toolRunning = false;
    QString regionBody;
    if (m_scope) {
        const auto &session = MediaToolSessionController::of(*m_scope);
        const auto &contextual = SelectionScope::of(*m_scope).contextualSelectionProvider()->state();
        // The active region tool comes first; the contextual selection is looked at only without
        // it.
        if (session.active() && session.toolId() == QLatin1String(MediaToolIds::regions)) {
            // The tool's selection that no region asset was chosen for; a chosen region asset
            // shows that asset's own details instead.
            assetId = session.assetId();
            RegionEditorController *editor = RegionEditors::of(*m_scope).regionEditorProvider(assetId);
            shown = editor->state().selection && !editor->state().region;
            editorMode = true;
            regionBody = editor->state().region ? editor->state().region->id : QString();
        } else if (contextual) {
            // With another kind of contextual selection assetId stays empty, so the image followed
            // so far is dropped below.
            if (const auto *spatial = std::get_if<SpatialSelectionContextualSelection>(&*contextual)) {
                own = spatial->selection;
                assetId = spatial->selection.assetId;
                shown = true;
            }
        }
        // The tool open on another image does not count as running for this one.
        toolRunning = session.toolId() == QLatin1String(MediaToolIds::regions) && !assetId.isEmpty() && session.assetId() == assetId;
    }
    // The id is stored before followAsset(), which reads it. The image comes before the region
    // body, because followRegionBody() hands the record to m_editor, which must be the new image's
    // editor by then.
    if (assetId != m_assetId) {
        m_assetId = assetId;
        followAsset();
    }
    if (regionBody != m_regionBodyId)
        followRegionBody(regionBody);
    m_shown = shown;
    m_editorMode = editorMode;
    m_toolRunning = toolRunning;

    regioninspector::Inputs in;
    in.editorMode = editorMode;
    in.toolRunning = toolRunning;
    in.selection = own;
    in.defaultPrefix = Localization::textsFor(this).regionInspectorDefaultPrefix();
    Preview preview = Preview::Unavailable;
    if (m_editor) {
        in.editor = m_editor->state();
        const auto &record = m_sourceRecord->state();
        if (record.hasValue())
            in.source = record.value();
        const auto &selections = m_selections->state();
        in.selectionCount = selections.hasValue() ? int(selections.value().size()) : 0;
        const auto &regions = m_regionAssets->state();
        if (regions.hasValue())
            in.regionAssets = regions.value();
        // Loading is tested first. After that a size alone is not enough: a record marked as
        // missing keeps the preview unavailable.
        if (record.isLoading())
            preview = Preview::Loading;
        else if (in.source && !in.source->isMissing && in.source->width.value_or(0) >= 1 && in.source->height.value_or(0) >= 1)
            preview = Preview::Ready;
    }
    m_inputs = std::move(in);
    m_facts = regioninspector::factsOf(m_inputs, m_editor);
    m_preview = m_facts.selection ? preview : Preview::Unavailable;
    // While there is no record, the pictures and the geometry keep the last values they were
    // given.
    if (m_inputs.source) {
        m_sourcePictures->setAsset(*m_inputs.source);
        m_previewPictures->setAsset(*m_inputs.source);
        m_previewGeometry->setAssetWidth(m_inputs.source->width.value_or(0));
        m_previewGeometry->setAssetHeight(m_inputs.source->height.value_or(0));
    }
    if (m_facts.selection)
        m_previewGeometry->setGeometry(m_facts.selection->geometry);
    // Published last, so that whoever hears of a change reads facts, preview and flags from the
    // same pass.
    m_notifier.publish(*this);
}

// Ids and labels are two lists read by position, so both methods need the same condition and
// order. A draft empties both, and no choice is offered while one is open.
QStringList SpatialSelectionInspectorState::regionChoiceIds() const
{
    QStringList out;
    if (m_facts.shared && !hasDraft())
        for (const Asset &a : m_facts.regionAssets)
            out << a.id;
    return out;
}

QStringList SpatialSelectionInspectorState::regionChoiceLabels() const
{
    QStringList out;
    if (m_facts.shared && !hasDraft())
        for (const Asset &a : m_facts.regionAssets)
            out << regionLabel(a);
    return out;
}

QString SpatialSelectionInspectorState::nameKey() const
{
    // Tells whether the name field is still about the same thing: a draft on s1 with r1 gives
    // "draft|s1|r1", and without the draft "|s1|r1". Further typing in a draft leaves the key
    // alone. The three-argument arg() fills all places at once, so a percent sign in an id is not
    // taken for a place.
    return QStringLiteral("%1|%2|%3").arg(hasDraft() ? QStringLiteral("draft") : QString(), selectionId(), regionId());
}

SpatialSelectionInspectorState::Shape SpatialSelectionInspectorState::shape() const
{
    if (!m_facts.geometry)
        return Shape::None;
    if (m_facts.geometry->is<SpatialSelectionGeometry_Point>())
        return Shape::Point;
    if (m_facts.geometry->is<SpatialSelectionGeometry_Polygon>())
        return Shape::Polygon;
    // Whatever is neither point nor polygon counts as a rectangle; a new kind of geometry needs
    // its own test above.
    return Shape::Rectangle;
}

int SpatialSelectionInspectorState::pointCount() const
{
    const auto *polygon = m_facts.geometry ? m_facts.geometry->as<SpatialSelectionGeometry_Polygon>() : nullptr;
    return polygon ? int(polygon->points.size()) : 0;
}

QSize SpatialSelectionInspectorState::pixelSize() const
{
    if (!m_facts.geometry || !m_facts.sourceSize)
        return {};
    return regioninspector::rectanglePixels(*m_facts.geometry, *m_facts.sourceSize);
}

void SpatialSelectionInspectorState::editName(const QString &text)
{
    if (!m_editor)
        return;
    // The first change of the text turns the stored selection into a draft, and only then is the
    // name set. With a draft open this is skipped, or each change would start again from the
    // stored shape.
    if (!hasDraft() && m_facts.selection) {
        m_editor->select(*m_facts.selection, m_facts.region);
        m_editor->edit();
    }
    m_editor->setName(text);
}

void SpatialSelectionInspectorState::submitName(bool withModifier)
{
    // With the modifier all conditions of canSave must hold; without it a known image size is
    // enough, and the outcome is left to the editor's save.
    if (withModifier ? m_facts.canSave : m_facts.sourceSize.has_value())
        save();
}

void SpatialSelectionInspectorState::save()
{
    if (!m_editor || !m_facts.sourceSize)
        return;
    // Both pointers are guarded and passed as parameters, which live in the coroutine's frame: the
    // inspector or the editor may go while the save is awaited. The canvas takes the focus only
    // after a save that returned true.
    [](QPointer<SpatialSelectionInspectorState> self, QPointer<RegionEditorController> editor, QSizeF size) -> QCoro::Task<void> {
        auto saving = editor->save(size);
        if (co_await saving && self && editor)
            editor->focusCanvas();
    }(this, m_editor, *m_facts.sourceSize);
}

void SpatialSelectionInspectorState::cancel()
{
    if (!m_editor)
        return;
    m_editor->cancel();
    m_editor->focusCanvas();
}

void SpatialSelectionInspectorState::beginEdit()
{
    if (!m_editor || !m_scope)
        return;
    // What the draft starts from, taken before the session's change rebuilds the facts.
    const regioninspector::Facts facts = m_facts;
    // activate() can lead to rebuild() and so replace m_editor. This call stays with the editor it
    // began with and tests afterwards that it still exists.
    QPointer<RegionEditorController> editor = m_editor;
    if (auto tool = MediaToolCatalog::byId(QLatin1String(MediaToolIds::regions)))
        MediaToolSessionController::of(*m_scope).activate(m_assetId, *tool);
    if (!editor)
        return;
    // A draft already open is kept as it is and only gets the focus.
    if (!editor->hasDraft() && facts.selection) {
        editor->select(*facts.selection, facts.region);
        editor->edit();
        // A region asset has a name already; only a selection without one starts from the default
        // name.
        if (!facts.region)
            editor->setName(facts.defaultName);
    }
    editor->focusCanvas();
}

void SpatialSelectionInspectorState::openSource()
{
    if (!m_editor || !m_scope)
        return;
    // Copied because the calls below can run rebuild(), which empties m_assetId once no region is
    // selected, while the detail view still needs the id.
    const QString assetId = m_assetId;
    m_editor->clearSelection();
    SelectionScope::of(*m_scope).contextualSelectionProvider()->select(AssetContextualSelection{});
    NavigationScope::of(*m_scope).filterHistoryProvider()->updateDetailViewAsset(assetId);
}

void SpatialSelectionInspectorState::deleteRegion()
{
    // m_deleting bars a second call while the first one's confirmation or deletion is still
    // pending.
    if (!m_editor || !m_facts.selection || m_deleting || !deleteEnabled())
        return;
    m_deleting = true;
    m_notifier.publish(*this);
    // Selection and region are passed as copies, so a rebuild() during the wait cannot change what
    // is deleted.
    [](QPointer<SpatialSelectionInspectorState> self, QPointer<DialogHost> dialogs, QPointer<RegionEditorController> editor,
       SpatialSelection selection, std::optional<Asset> region) -> QCoro::Task<void> {
        auto deleting = confirmAndDeleteRegion(dialogs, self.data(), editor, std::move(selection), std::move(region));
        const RegionDeleteOutcome outcome = co_await deleting;
        if (!self)
            co_return;
        self->m_deleting = false;
        self->m_notifier.publish(*self);
        // Only a failure is reported here; for any other outcome clearing m_deleting is all that
        // is done.
        if (outcome == RegionDeleteOutcome::Failed)
            emit self->messageShown(Localization::textsFor(self.data()).regionDeleteFailed());
    }(this, m_dialogs, m_editor, *m_facts.selection, m_facts.region);
}

void SpatialSelectionInspectorState::followRegionBody(const QString &regionId)
{
    disconnect(m_regionLink);
    m_regionRecord.reset();
    // Stored before the sync at the end: if that makes the editor signal, the nested rebuild()
    // finds the id unchanged and does not follow the region again.
    m_regionBodyId = regionId;
    if (!m_scope || regionId.isEmpty())
        return;
    m_regionRecord = AssetsScope::of(*m_scope).assetByIdProvider().get(regionId);
    m_regionLink = connect(m_regionRecord.get(), &AsyncProviderBase::stateChanged, this,
                           &SpatialSelectionInspectorState::syncRegionMetadata);
    m_regionRecord->read();
    // Called directly as well, for a record that is already loaded and has no change to signal.
    syncRegionMetadata();
}

// The region's record changed (a rename in the panel, a write elsewhere): the editor takes its
// title, unless a draft is typed.
void SpatialSelectionInspectorState::syncRegionMetadata()
{
    if (!m_regionRecord || !m_editor)
        return;
    const auto &record = m_regionRecord->peek();
    // A loaded record can still hold no asset, so both tests are needed before the value is taken
    // out.
    if (record.hasValue() && record.value())
        m_editor->syncRegionMetadata(*record.value());
}

void SpatialSelectionInspectorState::headerSource()
{
    if (!m_editor || !m_scope || !headerSourceEnabled())
        return;
    m_editor->clearSelection();
    // The image itself is selected only if its record has been loaded; the region's selection is
    // cleared either way.
    if (m_sourceRecord && m_sourceRecord->peek().hasValue())
        SelectionScope::of(*m_scope).contextualSelectionProvider()->select(AssetContextualSelection{});
}

void SpatialSelectionInspectorState::headerEditShape()
{
    // During a save or with a draft open nothing happens, so neither is disturbed by a new start.
    if (!m_editor || m_editor->saving() || m_editor->hasDraft())
        return;
    m_editor->edit();
    m_editor->focusName();
}

void SpatialSelectionInspectorState::chooseRegion(const QString &regionId)
{
    if (!m_editor || !m_facts.selection)
        return;
    // An id that is not among the selection's region assets changes nothing. A match goes to the
    // editor as its region, which settles the choice that factsOf() waits for when several assets
    // share the selection.
    for (const Asset &a : std::as_const(m_facts.regionAssets))
        if (a.id == regionId) {
            m_editor->select(*m_facts.selection, a);
            return;
        }
}
