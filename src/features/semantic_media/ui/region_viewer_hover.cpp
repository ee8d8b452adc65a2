/*
 * Turns the pointer's place in the viewer into the names of the regions under it, and a double
 * click into a region edit. A change of asset, source size or library asks for a refollow, and
 * follow() then picks the editor and the two providers for that image. Changes of pointer, items,
 * draft or loaded data go straight to rebuild(), which works out the label afresh from the current
 * state and publishes it.
 */
#include "region_viewer_hover.h"

#include "core/providers/app_scope.h"
#include "features/semantic_media/logic/semantic_media_providers.h"
#include "features/semantic_media/spatial/region_editor_controller.h"
#include "features/semantic_media/spatial/region_editors.h"
#include "features/semantic_media/spatial/region_viewer_interactions.h"

RegionViewerHoverState::RegionViewerHoverState(QObject *parent) : AssetViewState(parent)
{
    m_notifier.prime(*this);
}

RegionViewerHoverState::~RegionViewerHoverState() = default;

void RegionViewerHoverState::assetChanged()
{
    // The stored position belongs to the previous image; without it the label stays empty until
    // the next hoverAt().
    m_hover.reset();
    refollow();
}

void RegionViewerHoverState::setSourceWidth(int w)
{
    if (m_sourceWidth == w)
        return;
    m_sourceWidth = w;
    emit sourceWidthChanged();
    // A rebuild would not be enough, because follow() connects to the editor only once both sides
    // are at least 1: width 800 with height 0 gives no editor, and height 600 then brings it.
    refollow();
}

void RegionViewerHoverState::setSourceHeight(int h)
{
    if (m_sourceHeight == h)
        return;
    m_sourceHeight = h;
    emit sourceHeightChanged();
    refollow();
}

void RegionViewerHoverState::setLayoutBox(QQuickItem *item)
{
    if (m_layoutBox == item)
        return;
    m_layoutBox = item;
    emit layoutBoxChanged();
    // The items affect only the mapping of points, so the editor and providers can stay.
    rebuild();
}

void RegionViewerHoverState::setView(QQuickItem *item)
{
    if (m_view == item)
        return;
    m_view = item;
    emit viewChanged();
    rebuild();
}

void RegionViewerHoverState::follow()
{
    // All three are cleared first and set together below, so a set m_editor means that both
    // providers are set too; rebuild() relies on that.
    m_editor = nullptr;
    m_selections.reset();
    m_regionAssets.reset();
    // The viewer knows of regions only on a picture of known size.
    if (m_scope && m_scope->library() && !m_assetId.isEmpty() && m_sourceWidth >= 1 && m_sourceHeight >= 1) {
        AppScope &scope = *m_scope;
        m_editor = RegionEditors::of(scope).regionEditorProvider(m_assetId);
        m_selections = SemanticMediaScope::of(scope).spatialSelectionsProvider().get(m_assetId);
        m_regionAssets = RegionEditors::of(scope).regionAssetsBySelectionProvider().get(m_assetId);
        m_links << connect(&scope, &AppScope::librarySwitched, this, &RegionViewerHoverState::refollow)
                << connect(m_editor, &RegionEditorController::hasDraftChanged, this, &RegionViewerHoverState::rebuild)
                << connect(m_selections.get(), &AsyncProviderBase::stateChanged, this, &RegionViewerHoverState::rebuild)
                << connect(m_regionAssets.get(), &AsyncProviderBase::stateChanged, this, &RegionViewerHoverState::rebuild);
        // Read now, so the regions are there by the time the pointer or a double click needs them.
        m_selections->state();
        m_regionAssets->state();
    } else if (m_scope) {
        // Without a library, an asset or a size there is nothing to read, but a library switch
        // must still lead to another try.
        m_links << connect(m_scope, &AppScope::librarySwitched, this, &RegionViewerHoverState::refollow);
    }
    rebuild();
}

std::optional<QMatrix4x4> RegionViewerHoverState::viewTransform() const
{
    if (!m_layoutBox || !m_view)
        return std::nullopt;
    bool ok = false;
    const QTransform toView = m_layoutBox->itemTransform(m_view, &ok);
    if (!ok)
        return std::nullopt;
    return QMatrix4x4(toView);
}

void RegionViewerHoverState::rebuild()
{
    QString label;
    const auto matrix = viewTransform();
    // The order counts: m_editor is tested before the providers are dereferenced, and a matrix
    // exists only if m_layoutBox does. While either provider has no value yet, the label stays
    // empty.
    if (m_editor && !m_editor->hasDraft() && m_hover && matrix && m_selections->peek().hasValue() && m_regionAssets->peek().hasValue()) {
        if (const auto point = regionViewerImagePoint(*matrix, sourceSize(), m_layoutBox->size(), *m_hover))
            label = regionHoverLabel(*point, m_selections->peek().value(), m_regionAssets->peek().value());
    }
    m_label = label;
    // After leave() the position keeps its last value; only the label is emptied.
    if (m_hover && m_view)
        m_labelPosition = regionHoverLabelPosition(*m_hover, m_view->size());
    m_notifier.publish(*this);
}

void RegionViewerHoverState::hoverAt(QPointF position)
{
    m_hover = position;
    rebuild();
}

void RegionViewerHoverState::leave()
{
    m_hover.reset();
    rebuild();
}

bool RegionViewerHoverState::beginEditAt(QPointF position)
{
    const auto matrix = viewTransform();
    // Uses the position passed in, not m_hover, so a double click needs no hover before it.
    // Without an editor or a transform it returns false and the viewer may zoom.
    if (!m_scope || !m_editor || !matrix)
        return false;
    return beginRegionEditAt(*m_scope, m_assetId, sourceSize(), m_layoutBox->size(), *matrix, position);
}
