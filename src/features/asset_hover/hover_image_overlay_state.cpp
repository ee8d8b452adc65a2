/*
 * Runs one card's hover box from opening to closing. The trigger opens it, which picks the
 * pictures, takes the window-wide hover lock and marks the asset opened; pointer events then set
 * flags for trigger, box and running interactions, and a close timer starts only when none of them
 * holds the box. Closing goes through removeOverlay(), which gives the lock back and resets that
 * state. Picture choice, timer, settings and content area can each be replaced through m_deps. A
 * presentation opened from here is owned by the scope and outlives the box.
 */
#include "hover_image_overlay_state.h"

#include "api/assets/write.h"
#include "core/pictures/pictures_scope.h"
#include "core/pictures/preview_paths.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "features/asset_grid/cards/hoverable_card_state.h"
#include "features/asset_grid/cards/asset_hover_provider.h"
#include "logic/hover_overlay_layout.h"
#include "presentation_controller.h"
#include "widgets/thumbnails/asset_thumbnail_sources.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQmlEngine>
#include <QTransform>
#include <cmath>
#include <qcorotask.h>

Q_LOGGING_CATEGORY(lcHoverImage, "quonta.hover.image")

namespace {

// Web addresses must not go through fromLocalFile, which would make file URLs of them; no path or
// an empty one gives an empty URL.
QUrl sourceUrl(const std::optional<QString> &path)
{
    if (!path || path->isEmpty())
        return {};
    if (path->startsWith(u"http://") || path->startsWith(u"https://"))
        return QUrl(*path);
    return QUrl::fromLocalFile(*path);
}

// Takes the id by value, so the coroutine has its own copy while it runs on unawaited. A failure
// is only logged, as the preview does not depend on it.
QCoro::Task<void> markOpenedQuietly(QString assetId)
{
    try {
        auto mark = api::markAssetOpened(assetId);
        co_await mark;
    } catch (const std::exception &e) {
        qCDebug(lcHoverImage) << "markAssetOpened failed:" << e.what();
    }
}

} // namespace

HoverImageOverlayState::HoverImageOverlayState(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HoverImageOverlayState::closeTimerFired);
    m_notifier.prime(*this);
}

HoverImageOverlayState::~HoverImageOverlayState()
{
    // Going with the box open (the card's layer was taken down) removes it without `closed`,
    // and gives the lock back while it is still this overlay's: an id left behind would keep
    // every other card from hovering until the window closes.
    if (m_open)
        removeOverlay(false);
}

AppScope *HoverImageOverlayState::scope() const { return m_scope; }

void HoverImageOverlayState::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    emit scopeChanged();
}

void HoverImageOverlayState::setAsset(const CardAsset &asset)
{
    if (asset == m_asset)
        return;
    // Compares ids, not whole assets: new data for the same asset keeps the box open. The box is
    // removed before m_asset changes, so listeners to closed still find the old asset.
    if (m_open && asset.id() != m_asset.id())
        removeOverlay(true);
    m_asset = asset;
    emit assetChanged();
    m_notifier.publish(*this);
}

void HoverImageOverlayState::setCardOffset(QPointF offset)
{
    if (offset == m_cardOffset)
        return;
    m_cardOffset = offset;
    emit cardOffsetChanged();
}

void HoverImageOverlayState::setCardSize(QSizeF size)
{
    if (size == m_cardSize)
        return;
    m_cardSize = size;
    emit cardSizeChanged();
}

bool HoverImageOverlayState::primaryIsAvif() const
{
    return HoverRules::hoverExtension(m_primary.path()) == u"avif";
}

// Width and height fall back together: an asset of 1920 × 0 counts as 800 × 600, never as 1920 ×
// 600.
double HoverImageOverlayState::mediaWidth() const
{
    const int w = m_asset.pixelWidth();
    return w > 0 && m_asset.pixelHeight() > 0 ? w : 800;
}

double HoverImageOverlayState::mediaHeight() const
{
    const int h = m_asset.pixelHeight();
    return h > 0 && m_asset.pixelWidth() > 0 ? h : 600;
}

std::optional<PreviewSettingsState> HoverImageOverlayState::previewSettings() const
{
    return m_deps.previewSettings ? m_deps.previewSettings() : loadedPreviewSettings(m_scope);
}

double HoverImageOverlayState::dismissDelayMs() const
{
    const auto settings = previewSettings();
    // Fractions are cut off, so 160.9 gives 160; the fallback applies while no settings are
    // loaded.
    return settings ? std::trunc(settings->hoverDismissDelayMs) : 160;
}

double HoverImageOverlayState::jumpDelayMs() const
{
    const auto settings = previewSettings();
    return settings ? std::trunc(settings->hoverJumpDelayMs) : 1000;
}

void HoverImageOverlayState::startCloseTimer(double ms)
{
    // Whatever still holds the box wins, so callers clear their own flag before they call this.
    if (m_overTrigger || m_overOverlay || m_interactions > 0)
        return;
    cancelCloseTimer();
    // A delay of -5 becomes 0, because a negative value in this field means that no close is
    // pending.
    m_pendingCloseMs = int(std::max(0.0, ms));
    if (m_deps.closeTimer)
        m_deps.closeTimer(m_pendingCloseMs);
    else
        m_timer.start(m_pendingCloseMs);
}

void HoverImageOverlayState::cancelCloseTimer()
{
    if (m_pendingCloseMs < 0)
        return;
    m_pendingCloseMs = -1;
    if (m_deps.closeTimer)
        m_deps.closeTimer(-1);
    else
        m_timer.stop();
}

void HoverImageOverlayState::closeTimerFired()
{
    // An injected timer may still fire after it was cancelled; the field then reads -1 and the box
    // stays.
    if (m_pendingCloseMs < 0)
        return;
    // Reset first, so that the cancelCloseTimer() inside removeOverlay() finds nothing left to
    // stop.
    m_pendingCloseMs = -1;
    removeOverlay(true);
}

void HoverImageOverlayState::showFullOverlay(QPointF position)
{
    m_overTrigger = true;
    m_hasEnteredOverlay = false;
    m_triggerPosition = position;
    cancelCloseTimer();
    // A repeated trigger on an open box keeps its zoom, pictures and lock; at most the anchor
    // moves, and the asset is not marked opened again.
    if (m_open) {
        if (movesWhileOpen())
            m_anchor = position;
        m_notifier.publish(*this);
        return;
    }
    m_anchor = position;
    const std::optional<Asset> &asset = m_asset.asset();
    // Runs before m_open is set, so an opening that is refused takes no lock and leaves the box
    // closed.
    if (!asset || !prepareOpening(*asset)) {
        m_notifier.publish(*this);
        return;
    }
    m_zoom = QTransform();
    m_open = true;
    if (m_scope) {
        AssetHoverScope::of(*m_scope).activeHoverOverlayAssetIdProvider()->setAssetId(asset->id);
        // The locked id is kept apart from m_asset, so releaseLock() names the id that was
        // actually locked.
        m_lockedId = asset->id;
    }
    m_notifier.publish(*this);
    if (m_deps.markOpened)
        m_deps.markOpened(asset->id);
    else
        markOpenedQuietly(asset->id);
}

bool HoverImageOverlayState::prepareOpening(const Asset &asset)
{
    const HoverRules::PictureChoice choice = choosePictures(asset);
    m_primary = sourceUrl(choice.primary);
    m_placeholder = sourceUrl(choice.placeholder);
    return true;
}

void HoverImageOverlayState::hideFullOverlay()
{
    m_overTrigger = false;
    // The timer does not start if the pointer is already in the box or an interaction is running.
    if (m_open)
        startCloseTimer(dismissDelayMs());
}

void HoverImageOverlayState::overlayEntered()
{
    m_overOverlay = true;
    // From now until the box is removed, outsideHover() no longer counts the trigger's
    // surroundings as a hold.
    m_hasEnteredOverlay = true;
    m_overTrigger = false;
    cancelCloseTimer();
}

void HoverImageOverlayState::overlayExited()
{
    // Both flags must fall before startCloseTimer(), which does nothing while either is set.
    m_overTrigger = false;
    m_overOverlay = false;
    if (m_open)
        startCloseTimer(exitDelayMs());
}

void HoverImageOverlayState::interactionStarted()
{
    ++m_interactions;
    cancelCloseTimer();
}

void HoverImageOverlayState::interactionEnded()
{
    // Stops at 0, because removeOverlay() resets the count and the end of an interaction may
    // arrive after that.
    if (m_interactions > 0)
        --m_interactions;
    // With two interactions running, the first end leaves the count at 1 and the box held; the
    // last one starts the timer, unless the pointer is back on the trigger or the box.
    if (m_open && m_interactions == 0 && !m_overTrigger && !m_overOverlay)
        startCloseTimer(500);
}

void HoverImageOverlayState::outsideHover(QPointF windowPosition)
{
    if (!m_open)
        return;
    // Until the pointer has entered the box, moving within the trigger's region still counts as
    // being on the trigger, so the way to the box does not close it.
    if (!m_hasEnteredOverlay && HoverRules::inTriggerRegion(windowPosition, m_triggerPosition, m_cardOffset, m_cardSize)) {
        m_overTrigger = true;
        m_overOverlay = false;
        cancelCloseTimer();
        return;
    }
    m_overTrigger = false;
    m_overOverlay = false;
    // Further moves outside must not restart the timer: with a delay of 1000 ms, moves at 0 and
    // 900 ms still close the box at 1000 ms.
    if (m_pendingCloseMs < 0)
        startCloseTimer(outsideDelayMs(m_hasEnteredOverlay));
}

void HoverImageOverlayState::close()
{
    if (m_open)
        removeOverlay(true);
}

void HoverImageOverlayState::releaseLock()
{
    if (m_scope && !m_lockedId.isEmpty())
        AssetHoverScope::of(*m_scope).activeHoverOverlayAssetIdProvider()->release(m_lockedId);
    m_lockedId.clear();
}

void HoverImageOverlayState::removeOverlay(bool notify)
{
    // The lock goes first, then every hold on the box; a leftover interaction count would keep the
    // next opening from ever starting its close timer. The view is told last, when the state is
    // already that of a closed box.
    releaseLock();
    m_overTrigger = false;
    m_overOverlay = false;
    m_hasEnteredOverlay = false;
    m_interactions = 0;
    m_triggerPosition.reset();
    cancelCloseTimer();
    m_open = false;
    m_zoom = QTransform();
    if (!notify)
        return; // the state itself goes: no signals to a view that is going with it
    m_notifier.publish(*this);
    emit closed();
}

QRectF HoverImageOverlayState::boxRect(QSizeF area, QPointF anchor) const
{
    HoverLayoutInputs in;
    in.settings = previewSettings();
    if (m_deps.contentArea) {
        // The injected point is not a position: x carries the content area's offset and y its
        // width.
        const QPointF c = m_deps.contentArea();
        in.contentAreaOffset = c.x();
        in.contentAreaWidth = c.y();
    } else if (m_scope) {
        const LayoutMetrics *metrics = RuntimeScope::of(*m_scope).layoutMetricsProvider();
        in.contentAreaOffset = metrics->contentAreaOffset();
        in.contentAreaWidth = metrics->contentAreaWidth();
    }
    const HoverOverlayLayout layout = boxLayout(in, area);
    return {HoverOverlayLayout::calculatePosition(anchor, in, layout), QSizeF(layout.width, layout.height)};
}

HoverOverlayLayout HoverImageOverlayState::boxLayout(const HoverLayoutInputs &in, QSizeF area) const
{
    return HoverOverlayLayout::calculateSize(m_cardSize, in, area, mediaHeight(), mediaWidth());
}

void HoverImageOverlayState::wheel(QPointF pointerInBox, double deltaY, QSizeF box)
{
    // Each step builds on the transform so far; opening and removing the box set it back to the
    // identity.
    m_zoom = HoverRules::wheelZoom(m_zoom, pointerInBox, deltaY, box);
    m_notifier.publish(*this);
}

void HoverImageOverlayState::pan(QPointF delta, QSizeF box)
{
    m_zoom = HoverRules::pan(m_zoom, delta, box);
    m_notifier.publish(*this);
}

HoverRules::PictureChoice HoverImageOverlayState::choosePictures(const Asset &asset) const
{
    if (m_deps.pictures)
        return m_deps.pictures(asset);
    if (!m_scope)
        return {};
    PicturesScope &pictures = PicturesScope::of(*m_scope);
    RuntimeScope &runtime = RuntimeScope::of(*m_scope);
    HoverRules::PictureInputs in;
    in.fileName = asset.filename;
    in.animated = asset.isAnimated;
    in.exists = fileExistsOnDisk;
    in.encrypted = isEncryptedOriginal(asset);
    const std::optional<QString> original = pictures.assetOriginalFilePathProvider().get(asset)->state();
    if (in.encrypted) {
        // Sealed previews are told by their file; the pictures themselves come decrypted from
        // the engine, and the original only through its credentialed address.
        const std::optional<QString> library = runtime.libraryPathSyncProvider()->state();
        // A size counts only when its .qrx file is on disk, for instance the path of the medium
        // preview with .qrx appended. The engine's first address for that size is then used;
        // otherwise the size stays empty.
        auto sealed = [&](PreviewSize size) -> std::optional<QString> {
            if (!library || library->isEmpty()
                || !fileExistsOnDisk(assetPreviewFilePath(*library, asset.id, size) + QStringLiteral(".qrx")))
                return std::nullopt;
            const QStringList urls = encryptedPreviewSources(runtime, asset.id, size);
            return urls.isEmpty() ? std::nullopt : std::optional<QString>(urls.first());
        };
        in.encryptedLarge = sealed(PreviewSize::large);
        in.encryptedMedium = sealed(PreviewSize::medium);
        in.encryptedSmall = sealed(PreviewSize::small);
        // A local path does not start with http and is left out, so the encrypted file itself is
        // never offered as a picture.
        if (original && original->startsWith(u"http"))
            in.encryptedOriginal = original;
        return HoverRules::choosePictures(in);
    }
    // An original without a known path becomes an empty string, and each preview size is handed on
    // as its provider currently has it, possibly empty.
    in.filePath = original.value_or(QString());
    in.large = pictures.assetPreviewPathProvider().get({asset.id, PreviewSize::large})->state();
    in.medium = pictures.assetPreviewPathProvider().get({asset.id, PreviewSize::medium})->state();
    in.small = pictures.assetPreviewPathProvider().get({asset.id, PreviewSize::small})->state();
    return HoverRules::choosePictures(in);
}

void HoverImageOverlayState::bindThumbnail(AssetThumbnailSources *sources) const
{
    if (!sources)
        return;
    sources->setScope(m_scope);
    // Without an asset the sources get the scope alone and keep the asset they had.
    if (const auto &asset = m_asset.asset())
        sources->setAsset(*asset);
}

QString HoverImageOverlayState::presentationPath() const
{
    // A local picture gives a plain path, a web one its full address, and an empty URL an empty
    // string, which openPresentation() refuses.
    return m_primary.isLocalFile() ? m_primary.toLocalFile() : m_primary.toString();
}

bool HoverImageOverlayState::openPresentation(QQuickItem *window)
{
    const std::optional<Asset> &asset = m_asset.asset();
    QQmlEngine *engine = qmlEngine(this);
    const QString path = presentationPath();
    if (!m_scope || !asset || path.isEmpty() || !engine || !window)
        return false;
    // The window's scope holds it, and it holds its page: the overlay closes as the
    // presentation opens, and the page's transitions need their component to the end.
    auto *presentation = new PresentationController(*m_scope, *asset, path, m_scope);
    QQmlEngine::setObjectOwnership(presentation, QQmlEngine::CppOwnership);
    QQmlContext *context = qmlContext(this);
    // Its texts follow the window's language.
    if (context)
        QQmlEngine::setContextForObject(presentation, context);
    auto *component = new QQmlComponent(engine, QUrl(QStringLiteral("qrc:/Quonta/AssetHover/PresentationView.qml")), presentation);
    // In a context of its own: this overlay's goes with the card's layer, long before the
    // page's closing transition runs.
    QObject *page = component->create(new QQmlContext(engine->rootContext(), presentation));
    if (!page) {
        qCWarning(lcHoverImage) << "Presentation page not made:" << component->errorString();
        // Takes the component and the page's context along, as both are its children.
        presentation->deleteLater();
        return false;
    }
    // Made by the component, the page is handed to C++ explicitly, so that the QML engine's
    // garbage collection leaves it to its parent.
    QQmlEngine::setObjectOwnership(page, QQmlEngine::CppOwnership);
    page->setParent(presentation);
    // This is the visual parent, which puts the page on screen in the window; setParent() above
    // settles only who deletes it.
    page->setProperty("parent", QVariant::fromValue(window));
    // The signal comes from the QML page and has no C++ declaration to point to, hence the
    // connection by name. Deleting the presentation takes the page, component and context with it.
    connect(page, SIGNAL(finished()), presentation, SLOT(deleteLater()));
    QMetaObject::invokeMethod(page, "show", Q_ARG(QVariant, QVariant::fromValue(presentation)));
    return true;
}
