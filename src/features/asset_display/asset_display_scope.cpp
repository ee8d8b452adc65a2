/*
 * Moves the detail viewer from asset to asset and holds the state its parts share, in an
 * AssetDisplayScope that is found or made as a direct child of the AppScope. A move writes the
 * filter history first and the shown id second, and a changed id resets the image settings through
 * the connection made in the scope's constructor. syncDetailNavigation settles which asset is
 * meant, then updates the grid selection, the details panel and the viewer, in that order. PDF
 * page and zoom requests go out as signals while a viewer is attached.
 */
#include "asset_display_scope.h"

#include "api/assets/read.h"
#include "api/assets/write.h"
#include "core/assets/assets_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_selection.h"
#include "core/grid/grid_state.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAssetDisplay, "quonta.asset_display")

namespace {

// Feeds "Recently Viewed"; nothing waits for it.
QCoro::Task<void> markOpened(QString assetId)
{
    // Callers drop the returned task, so a failure has to end here. The id is taken by value
    // because the coroutine can outlive the caller's string.
    try {
        auto mark = api::markAssetOpened(assetId);
        co_await mark;
    } catch (const std::exception &e) {
        qCDebug(lcAssetDisplay) << "markAssetOpened failed:" << e.what();
    }
}

std::optional<QString> detailIdOf(const NavigationState &state)
{
    if (const auto *detail = std::get_if<DetailViewState>(&state))
        return detail->assetId;
    return std::nullopt;
}

} // namespace

// The first id comes from the history, so a scope made while a detail view is already current
// starts on that asset.
DisplayAssetId::DisplayAssetId(AppScope &scope, QObject *parent)
    : QObject(parent), m_scope(scope), m_assetId(detailIdOf(NavigationScope::of(scope).filterHistoryProvider()->currentState()))
{
}

void DisplayAssetId::setState(std::optional<QString> id)
{
    // An equal id emits nothing, so reopening the shown asset keeps its rotation, flips and fit.
    if (id == m_assetId)
        return;
    m_assetId = std::move(id);
    emit assetIdChanged();
}

void DisplayAssetId::setDetailAssetId(const QString &assetId)
{
    if (assetId.isEmpty())
        return;
    markOpened(assetId);
    NavigationScope::of(m_scope).filterHistoryProvider()->pushDetailView(assetId);
    setState(assetId);
}

void DisplayAssetId::navigateToAsset(const QString &assetId)
{
    if (assetId.isEmpty())
        return;
    markOpened(assetId);
    NavigationScope::of(m_scope).filterHistoryProvider()->updateDetailViewAsset(assetId);
    setState(assetId);
}

void DisplayAssetId::clearDetailView()
{
    FilterHistory *history = NavigationScope::of(m_scope).filterHistoryProvider();
    history->goBack();
    if (NavigationScope::of(m_scope).filterProvider()->state().is<AssetFilter_RecentlyUsed>())
        GridScope::of(m_scope).assetGridProvider()->refreshAssets();
    // Going back can land on another detail entry, so the id is read from the history; any other
    // state gives nullopt and empties it.
    setState(detailIdOf(history->currentState()));
}

void ImageDisplaySettings::publish(ImageDisplayState next)
{
    // State and revision are both set before the notifier runs, so a handler sees them agree.
    m_state = next;
    ++m_revision;
    m_notifier.publish(*this);
}

void PdfDisplayState::attach(QObject *viewer)
{
    if (viewer == m_viewer)
        return;
    m_viewer = viewer;
    emit registeredChanged();
}

void PdfDisplayState::detach(QObject *viewer)
{
    // A viewer already replaced cannot clear its successor: after attach(A) and attach(B),
    // detach(A) does nothing.
    if (!viewer || viewer != m_viewer)
        return;
    m_viewer = nullptr;
    setPageInfo(1, 0);
    emit registeredChanged();
}

void PdfDisplayState::setPageInfo(int currentPage, int pageCount)
{
    const bool pageMoved = currentPage != m_currentPage;
    const bool countChanged = pageCount != m_pageCount;
    // Both values are stored before either signal, so a page handler never reads the old count.
    m_currentPage = currentPage;
    m_pageCount = pageCount;
    if (pageMoved)
        emit currentPageChanged();
    if (countChanged)
        emit pageCountChanged();
}

void PdfDisplayState::goToPage(int page)
{
    // With an unknown count (0) any page from 1 passes; with 5 pages, 0 and 6 are dropped.
    if (m_viewer && page >= 1 && (m_pageCount < 1 || page <= m_pageCount))
        emit pageRequested(page);
}

void PdfDisplayState::zoomUp()
{
    if (m_viewer)
        emit zoomUpRequested();
}

void PdfDisplayState::zoomDown()
{
    if (m_viewer)
        emit zoomDownRequested();
}

AssetDisplayScope &AssetDisplayScope::of(AppScope &scope)
{
    if (auto *existing = scope.findChild<AssetDisplayScope *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new AssetDisplayScope(scope);
}

AssetDisplayScope::AssetDisplayScope(AppScope &scope)
    : QObject(&scope)
    , m_displayAssetId(new DisplayAssetId(scope, this))
    , m_imageSettings(new ImageDisplaySettings(this))
    , m_dragging(new AssetDragging(this))
    , m_pdf(new PdfDisplayState(this))
    , m_urlArchiveSelection(new UrlArchiveSelection(this))
    , m_urlCaptures(new UrlCapturesProvider(scope, this))
{
    // Each shown id starts with the default transform.
    connect(m_displayAssetId, &DisplayAssetId::assetIdChanged, m_imageSettings, &ImageDisplaySettings::reset);
}

QCoro::Task<void> syncDetailNavigation(AppScope &scope, QPointer<QObject> caller, QString assetId,
                                       std::optional<Asset> asset, DetailNavigationOptions options)
{
    QPointer<AppScope> guard(&scope);
    if (options.loadFullAsset) {
        auto load = api::getAssetById(assetId);
        asset = co_await load;
    }
    if (!caller || !guard)
        co_return;
    // The grid's loaded copy is tried before the engine, which spares a fetch.
    if (!asset)
        asset = GridScope::of(*guard).assetGridProvider()->loadedAsset(assetId);
    if (!asset) {
        auto fetch = api::getAssetById(assetId);
        asset = co_await fetch;
        if (!guard)
            co_return;
    }
    GridScope::of(*guard).gridSelectionProvider()->select(assetId, false);
    // If no source had the asset, the details panel keeps what it shows while the viewer still
    // moves.
    if (asset)
        SelectionScope::of(*guard).selectedAssetProvider()->selectAsset(*asset);
    DisplayAssetId *display = AssetDisplayScope::of(*guard).displayAssetIdProvider();
    if (options.pushHistory)
        display->setDetailAssetId(assetId);
    else
        display->navigateToAsset(assetId);
}

void AssetDisplayActions::open(AppScope *scope, const QString &assetId) const
{
    if (scope && !assetId.isEmpty())
        AssetDisplayScope::of(*scope).displayAssetIdProvider()->setDetailAssetId(assetId);
}
