/*
 * Keeps the per-image region state of a library under the library's own QObject. An editor is
 * built the first time its image is asked for, and is handed a set of callbacks through which it
 * reads the repository, invalidates caches and moves the contextual selection. The media tool
 * session drives the other half: its two change signals meet in followSession, which compares the
 * image now worked on with the last one and tells the editor left behind. Lambdas that may run
 * later hold QPointers, since the scope can be gone by then.
 */
#include "region_editors.h"

#include "api/assets/write.h"
#include "core/assets/assets_scope.h"
#include "core/pictures/pictures_scope.h"
#include "core/providers/app_scope.h"
#include "core/selection/selection_scope.h"
#include "core/services/relationship_refresh.h"
#include "features/media_tools/logic/media_tool_session.h"
#include "features/semantic_media/logic/semantic_media_providers.h"
#include "region_editor_controller.h"

// Looks for an instance among the library's direct children by type, and creates one parented to
// the library when there is none. The library must exist, as it is dereferenced at once;
// beginRegionEditAt checks that before calling. The reference is good only as long as the library.
RegionEditors &RegionEditors::of(AppScope &scope)
{
    QObject *library = scope.library();
    if (auto *existing = library->findChild<RegionEditors *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new RegionEditors(scope, library);
}

RegionEditors::RegionEditors(AppScope &scope, QObject *library) : QObject(library), m_scope(scope)
{
    setObjectName(QStringLiteral("regionEditors"));
    QPointer<AppScope> scopeRef(&scope);
    m_regionAssets = std::make_unique<ProviderFamily<QString, AsyncProvider<RegionAssetsBySelection>>>(
        QStringLiteral("regionAssetsBySelectionProvider"),
        [scopeRef](const QString &assetId) {
            return new AsyncProvider<RegionAssetsBySelection>(
                QStringLiteral("regionAssetsBySelectionProvider(%1)").arg(assetId), [scopeRef, assetId]() -> QCoro::Task<RegionAssetsBySelection> {
                    // A load that starts after the scope is gone ends with an empty map instead of
                    // dereferencing it.
                    if (!scopeRef)
                        co_return RegionAssetsBySelection{};
                    // Held by value in the coroutine's frame, so the object the read was started
                    // on stays alive while the read is suspended.
                    const SemanticMediaRepository repository = SemanticMediaScope::of(*scopeRef).semanticMediaRepositoryProvider();
                    auto reading = repository.regionAssetsBySelection(assetId);
                    co_return co_await reading;
                });
        },
        FamilyLifetime::Kept, this);
    auto &session = MediaToolSessionController::of(scope);
    connect(&session, &MediaToolSessionController::assetIdChanged, this, &RegionEditors::followSession);
    connect(&session, &MediaToolSessionController::toolIdChanged, this, &RegionEditors::followSession);
    // The regions tool may already be open when this object is first created, and no signal would
    // report that.
    followSession();
}

// Reduces the session to one string: the image while the regions tool runs, empty for another
// tool. Going from image a to image b with the tool open ends the session on a; changing the tool
// ends it just the same.
void RegionEditors::followSession()
{
    const auto &session = MediaToolSessionController::of(m_scope);
    const QString now = session.toolId() == QLatin1String(MediaToolIds::regions) ? session.assetId() : QString();
    // A signal that leaves the pair of tool and image as it was, seen from here, must not reset a
    // draft.
    if (now == m_sessionAssetId)
        return;
    // The member takes the new value before the editor is told, so a nested call from sessionEnded
    // compares against the current image and does not end the same session twice.
    const QString ended = std::exchange(m_sessionAssetId, now);
    if (!ended.isEmpty())
        if (auto editor = m_editors.value(ended))
            editor->sessionEnded();
}

RegionEditorController *RegionEditors::regionEditorProvider(const QString &assetId)
{
    // The map holds QPointers, so an editor destroyed elsewhere reads as null here and is replaced
    // by a new one.
    if (auto existing = m_editors.value(assetId))
        return existing;
    QPointer<AppScope> scope(&m_scope);
    QPointer<RegionEditors> self(this);
    RegionEditorController::Dependencies deps;
    deps.repository = [scope]() -> const SemanticMediaRepository & {
        return SemanticMediaScope::of(*scope).semanticMediaRepositoryProvider();
    };
    // Both caches are dropped together because the viewer joins them by selection id; one left
    // stale would pair regions with the wrong set of assets.
    deps.regionsChanged = [scope, self](const QString &sourceId) {
        if (!scope || !self)
            return;
        SemanticMediaScope::of(*scope).spatialSelectionsProvider().invalidate(sourceId);
        self->m_regionAssets->invalidate(sourceId);
    };
    deps.assetChanged = [scope](const QString &id) {
        if (!scope)
            return;
        AssetsScope::of(*scope).assetByIdProvider().invalidate(id);
        PicturesScope::of(*scope).derivedAssetPresentationProvider().invalidate(id);
        RelationshipRefresh::of(*scope).bumpAsset(id);
    };
    deps.cachedAsset = [scope](const QString &id) -> std::optional<Asset> {
        if (!scope)
            return std::nullopt;
        auto &family = AssetsScope::of(*scope).assetByIdProvider();
        // Reads only an entry the family already holds, and peeks at its value, so an asset not
        // yet loaded gives none.
        if (!family.contains(id))
            return std::nullopt;
        const auto &value = family.get(id)->peek();
        return value.hasValue() ? value.value() : std::nullopt;
    };
    deps.setContextual = [scope](std::optional<ContextualSelection> selection) {
        if (!scope)
            return;
        auto *notifier = SelectionScope::of(*scope).contextualSelectionProvider();
        if (selection)
            notifier->select(*selection);
        else
            notifier->clear();
    };
    deps.contextual = [scope]() -> std::optional<ContextualSelection> {
        if (!scope)
            return std::nullopt;
        return SelectionScope::of(*scope).contextualSelectionProvider()->state();
    };
    deps.deleteAsset = [](QString id) { return api::deleteAsset(std::move(id)); };
    // Parented to this object, which owns it; the map only refers to it.
    auto *editor = new RegionEditorController(assetId, std::move(deps), this);
    m_editors.insert(assetId, editor);
    return editor;
}
