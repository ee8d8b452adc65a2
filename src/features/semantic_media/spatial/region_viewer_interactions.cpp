/*
 * Links the plain viewer to the saved regions by turning a pointer position into a point of the
 * image and hit testing the selections there. Hovering joins the hits with their region assets to
 * form a label. A double click does the same with cached data only, then opens the regions tool
 * and loads the hit into the image's editor. regionAssetsOf supplies the join by selection id in
 * both cases.
 */
#include "region_viewer_interactions.h"

#include "core/providers/app_scope.h"
#include "features/media_tools/logic/media_tool_session.h"
#include "features/semantic_media/logic/semantic_media_providers.h"
#include "region_editor_controller.h"
#include "region_editors.h"
#include "spatial_region_geometry.h"

#include <QStringList>

namespace {

// Linear search by id; a selection with no entry gives an empty list, the same as one with no
// assets.
QList<Asset> regionAssetsOf(const RegionAssetsBySelection &map, const QString &selectionId)
{
    for (const auto &[id, assets] : map)
        if (id == selectionId)
            return assets;
    return {};
}

} // namespace

std::optional<QPointF> regionViewerImagePoint(const QMatrix4x4 &viewTransform, QSizeF sourceSize, QSizeF viewportSize, QPointF position)
{
    // Checked here because forView throws on sizes that are not positive, while a viewer not yet
    // laid out should just get no point.
    if (sourceSize.width() < 1 || sourceSize.height() < 1 || viewportSize.width() <= 0 || viewportSize.height() <= 0)
        return std::nullopt;
    bool invertible = false;
    const QMatrix4x4 inverse = viewTransform.inverted(&invertible);
    if (!invertible)
        return std::nullopt;
    // First back from the viewer to the layout box, then from the box to the image. With an
    // identity transform, a 200 by 100 image in a 400 by 400 box is drawn from y 100 to 300, so
    // (200, 200) gives (0.5, 0.5) and (200, 50) gives none.
    const QPointF inBox = inverse.map(position);
    return SpatialMediaProjection::forView(sourceSize, viewportSize).displayPointToNormalized(inBox);
}

QString regionHoverLabel(QPointF point, const QList<SpatialSelection> &selections, const RegionAssetsBySelection &regionAssets)
{
    QStringList names;
    for (const SpatialSelection &hit : hitTestAllSpatialSelections(point, selections))
        for (const Asset &region : regionAssetsOf(regionAssets, hit.id)) {
            const QString name = regionLabel(region);
            // Several regions under the pointer can carry assets with equal names; the first
            // occurrence fixes the position.
            if (!names.contains(name))
                names << name;
        }
    return names.join(QStringLiteral(" · "));
}

QPointF regionHoverLabelPosition(QPointF hover, QSizeF box)
{
    // In an 800 by 600 box, a pointer at (700, 590) puts the label at (592, 560) instead of (716,
    // 610). The inner max keeps the upper bound from dropping below 8 in a small box, since
    // std::clamp requires ordered bounds.
    return QPointF(std::clamp(hover.x() + 16, 8.0, std::max(8.0, box.width() - 208)),
                   std::clamp(hover.y() + 20, 8.0, std::max(8.0, box.height() - 40)));
}

bool beginRegionEditAt(AppScope &scope, const QString &assetId, QSizeF sourceSize, QSizeF viewportSize, const QMatrix4x4 &viewTransform,
                       QPointF position)
{
    if (assetId.isEmpty() || !scope.library())
        return false;
    const auto point = regionViewerImagePoint(viewTransform, sourceSize, viewportSize, position);
    if (!point)
        return false;
    auto &selectionsFamily = SemanticMediaScope::of(scope).spatialSelectionsProvider();
    auto &mapFamily = RegionEditors::of(scope).regionAssetsBySelectionProvider();
    // A click does not wait for a load: if either family lacks the image, or has no value yet, the
    // click is not taken.
    if (!selectionsFamily.contains(assetId) || !mapFamily.contains(assetId))
        return false;
    const auto &selections = selectionsFamily.get(assetId)->peek();
    const auto &map = mapFamily.get(assetId)->peek();
    if (!selections.hasValue() || !map.hasValue())
        return false;
    const auto hit = hitTestSpatialSelections(*point, selections.value());
    if (!hit)
        return false;
    RegionEditorController *editor = RegionEditors::of(scope).regionEditorProvider(assetId);
    // Must come before activate and select, which would otherwise replace what the user is
    // editing.
    if (editor->hasDraft())
        return true;
    if (auto tool = MediaToolCatalog::byId(QLatin1String(MediaToolIds::regions)))
        MediaToolSessionController::of(scope).activate(assetId, *tool);
    const QList<Asset> regions = regionAssetsOf(map.value(), hit->id);
    // With several assets on one region there is no telling which is meant, so none is passed and
    // editing does not start. A region with no asset is still edited.
    editor->select(*hit, regions.size() == 1 ? std::optional(regions.first()) : std::nullopt);
    if (regions.size() <= 1) {
        editor->edit();
        editor->focusName();
    }
    return true;
}
