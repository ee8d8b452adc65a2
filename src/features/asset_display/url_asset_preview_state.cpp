#include "url_asset_preview_state.h"

#include "asset_display_scope.h"
#include "asset_display_view_state.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/services/library_scoped_request.h"
#include "date_format.h"
#include "pdf_download.h"
#include "saved_page.h"
#include "web_view_manager.h"
#include "widgets/thumbnails/decoded_image_cache.h"
#include "widgets/thumbnails/thumbnail_image_provider.h"

#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QQmlEngine>
#include <QTimer>

Q_LOGGING_CATEGORY(lcUrlViewer, "quonta.display.url")

UrlAssetPreviewState::UrlAssetPreviewState(QObject *parent) : ViewerFollowingState(parent)
{
    primeNotifier();
}

UrlAssetPreviewState::~UrlAssetPreviewState()
{
    unfollow();
    dropHeldPage();
}

namespace {

// Saved copies a web view can draw from memory.
bool isPageCopy(const QString &mimeType)
{
    const QString m = mimeType.toLower();
    return m == u"text/html" || m == u"message/rfc822" || m == u"application/x-mimearchive" || m == u"multipart/related";
}

QUrl assetFileRoute(const QString &serverUrl, const QString &assetId)
{
    return QUrl(serverUrl + QStringLiteral("/api/assets/") + QString::fromUtf8(QUrl::toPercentEncoding(assetId)) + QStringLiteral("/file"));
}

} // namespace

void UrlAssetPreviewState::dropHeldPage()
{
    if (!m_capturePage.isEmpty())
        WebviewManager::instance()->forget(m_capturePage);
    m_capturePage.clear();
    m_capturePdf.clear();
}

void UrlAssetPreviewState::followed()
{
    if (!m_scope)
        return;
    m_serverUrl = RuntimeScope::of(*m_scope).localServerStateProvider()->baseUrlText();
    keep(connect(AssetDisplayScope::of(*m_scope).urlArchiveSelectionProvider(), &UrlArchiveSelection::changed, this,
                 &UrlAssetPreviewState::selectionChanged));
}

// A new asset or new links: everything starts again for the new target.
void UrlAssetPreviewState::assetShown()
{
    const std::optional<Asset> &asset = m_viewer ? m_viewer->asset() : std::nullopt;
    if (!asset || (asset->id == m_assetId && asset->links == m_links))
        return;
    m_assetId = asset->id;
    m_links = asset->links;
    resetFor(resolve());
    m_chosenId = m_scope ? AssetDisplayScope::of(*m_scope).urlArchiveSelectionProvider()->chosen(m_assetId) : std::nullopt;
    if (m_chosenId)
        m_archiveMode = true;
    load();
}

void UrlAssetPreviewState::resetFor(std::optional<UrlPreviewTarget> target)
{
    m_target = std::move(target);
    dropHeldPage();
    m_livePage.clear();
    m_captures.clear();
    m_chosenId.reset();
    m_archiveMode = false;
    m_autoSwitched = false;
    m_loading = true;
    m_failed = false;
    m_zoom.reset();
    publish();
}

// Nothing is asked of the loopback API before its address is known: a guessed port would hand
// the library's credentials to whatever listens there.
void UrlAssetPreviewState::serverStateChanged()
{
    const QString now = m_scope ? RuntimeScope::of(*m_scope).localServerStateProvider()->baseUrlText() : QString();
    if (now == m_serverUrl)
        return;
    const bool waited = m_serverUrl.isEmpty();
    m_serverUrl = now;
    const std::optional<UrlPreviewTarget> fresh = resolve();
    if (fresh != m_target) {
        resetFor(fresh);
        load();
    } else if (waited) {
        load();
    }
}

void UrlAssetPreviewState::selectionChanged(const QString &assetId)
{
    if (assetId != m_assetId || !m_scope)
        return;
    const std::optional<QString> chosen = AssetDisplayScope::of(*m_scope).urlArchiveSelectionProvider()->chosen(assetId);
    if (chosen == m_chosenId)
        return; // our own publication coming back
    m_chosenId = chosen;
    if (chosen)
        m_archiveMode = true;
    m_loading = true;
    m_failed = false;
    publish();
    load();
}

std::optional<QString> UrlAssetPreviewState::fileUrlFor(const QString &assetId) const
{
    if (!m_scope || m_serverUrl.isEmpty())
        return std::nullopt;
    return AssetDisplayScope::of(*m_scope).urlCapturesProvider()->fileUrlFor(assetId);
}

std::optional<UrlPreviewTarget> UrlAssetPreviewState::resolve() const
{
    return resolveUrlTarget(m_links, [this](const QString &id) { return fileUrlFor(id); });
}

QString UrlAssetPreviewState::title() const
{
    const std::optional<Asset> &asset = m_viewer ? m_viewer->asset() : std::nullopt;
    const QString own = asset && asset->title ? asset->title->trimmed() : QString();
    return own.isEmpty() ? urlHostLabel(sourceUrl()) : own;
}

QUrl UrlAssetPreviewState::faviconUrl() const
{
    static const QString host = QStringLiteral(QUONTA_FAVICON_HOST);
    const QUrl page(sourceUrl(), QUrl::TolerantMode);
    if (host.isEmpty() || !page.isValid() || page.host().isEmpty())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(QStringLiteral("/s2/favicons"));
    url.setQuery(QStringLiteral("domain=%1&sz=64").arg(QString::fromUtf8(QUrl::toPercentEncoding(page.host()))));
    return url;
}

bool UrlAssetPreviewState::showsCapture() const
{
    return m_target && m_target->archiveUrl && m_archiveMode && isArchiveImage(*m_target);
}

QUrl UrlAssetPreviewState::captureSource() const
{
    if (!showsCapture())
        return {};
    const QString source = *m_target->archiveUrl;
    DecodedImageCache *cache = ThumbnailImageProvider::cacheOf(qmlEngine(this));
    // Each load of the viewer fetches the picture again.
    return ThumbnailImageProvider::sourceUrl(source, source + u':' + QString::number(m_generation), cache ? cache->generation() : 0);
}

int UrlAssetPreviewState::chosenIndex() const
{
    if (!m_target || !m_target->archiveId)
        return -1;
    for (qsizetype i = 0; i < m_captures.size(); ++i)
        if (m_captures.at(i).id == *m_target->archiveId)
            return int(i);
    return -1;
}

double UrlAssetPreviewState::imageLeft() const
{
    return ArchiveZoom::baseLeft(m_zoom.scaledContent(m_zoom.zoom), m_zoom.viewport) + m_zoom.pan.x();
}

QString UrlAssetPreviewState::captureLabelKey(int index) const
{
    return index >= 0 && index < m_captures.size() ? m_captures.at(index).labelKey() : QStringLiteral("saved");
}

QString UrlAssetPreviewState::captureIcon(int index) const
{
    return index >= 0 && index < m_captures.size() ? m_captures.at(index).icon() : QString();
}

QString UrlAssetPreviewState::captureDate(int index, const QString &locale) const
{
    if (index < 0 || index >= m_captures.size() || !m_captures.at(index).importedAt)
        return {};
    const QString at = m_captures.at(index).importedAt->trimmed();
    if (!QDateTime::fromString(at, Qt::ISODateWithMs).isValid() && !QDateTime::fromString(at, Qt::ISODate).isValid())
        return {};
    return asset_details::formatDate(at, locale);
}

void UrlAssetPreviewState::takeCapture(const UrlCapture &capture)
{
    m_target->archiveUrl = capture.fileUrl;
    m_target->archiveId = capture.id;
    m_target->archiveMimeType = capture.mimeType;
    m_target->archiveLabel = capture.label();
}

void UrlAssetPreviewState::setMode(bool archive)
{
    if (archive == m_archiveMode)
        return;
    m_archiveMode = archive;
    m_chosenId = archive && m_target ? m_target->archiveId : std::nullopt;
    const bool image = m_target && isArchiveImage(*m_target);
    m_loading = !archive || !image;
    m_failed = false;
    publish();
    publishSelection();
    if (!(archive && image))
        load();
}

void UrlAssetPreviewState::chooseCapture(int index)
{
    if (!m_target || index < 0 || index >= m_captures.size())
        return;
    const UrlCapture capture = m_captures.at(index);
    m_chosenId = capture.id;
    takeCapture(capture);
    m_archiveMode = true;
    m_zoom.reset();
    m_loading = !capture.isImage();
    m_failed = false;
    publish();
    publishSelection();
    if (!capture.isImage())
        load();
}

void UrlAssetPreviewState::retry()
{
    // A shown picture is fetched again: the new load gives it a new identity (captureSource).
    m_failed = false;
    m_loading = true;
    publish();
    load();
}

void UrlAssetPreviewState::copyLink() const
{
    if (!m_target)
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_target->sourceUrl);
    emit const_cast<UrlAssetPreviewState *>(this)->linkCopied();
}

void UrlAssetPreviewState::openInBrowser() const
{
    if (m_target && isWebUrl(m_target->sourceUrl))
        QDesktopServices::openUrl(QUrl(m_target->sourceUrl, QUrl::TolerantMode));
}

// The chosen capture goes to the other views in a later turn, unless the viewer moved on.
void UrlAssetPreviewState::publishSelection()
{
    if (!m_scope)
        return;
    const quint64 generation = m_generation;
    const QString assetId = m_assetId;
    const std::optional<QString> value = m_archiveMode && m_target ? m_target->archiveId : std::nullopt;
    QPointer<UrlAssetPreviewState> self(this);
    QTimer::singleShot(0, this, [self, generation, assetId, value] {
        if (!self || !self->m_scope || self->m_generation != generation || self->m_assetId != assetId)
            return;
        AssetDisplayScope::of(*self->m_scope).urlArchiveSelectionProvider()->choose(assetId, value);
    });
}

QCoro::Task<void> UrlAssetPreviewState::load()
{
    const quint64 generation = ++m_generation;
    QPointer<UrlAssetPreviewState> self(this);
    // Every load draws its page anew: the web view goes now and comes back with the page.
    const bool hadPage = hasPage() || !m_capturePdf.isEmpty();
    dropHeldPage();
    m_livePage.clear();
    if (hadPage)
        publish();
    if (!m_target) {
        if (m_viewer && m_viewer->mimeType() == u"text/html") {
            auto own = showOwnFile();
            co_await own;
            co_return;
        }
        m_loading = false;
        publish();
        co_return;
    }
    if (m_serverUrl.isEmpty())
        co_return; // loads once the address is known
    QList<UrlCapture> captures;
    try {
        auto read = loadCaptures(m_serverUrl, m_assetId);
        captures = co_await read;
    } catch (const std::exception &e) {
        qCInfo(lcUrlViewer) << "capture list not loaded:" << e.what();
    }
    if (!self || generation != self->m_generation || !self->m_target)
        co_return;
    if (const auto chosen = selectUrlCapture(captures, self->m_chosenId)) {
        self->takeCapture(*chosen);
        self->m_captures = captures;
        if (self->m_archiveMode)
            self->m_chosenId = chosen->id;
    }
    // A link with a capture opens on it once; back on the live page it stays there.
    if (!self->m_autoSwitched && self->m_target->archiveUrl && !self->m_archiveMode) {
        self->m_archiveMode = true;
        self->m_chosenId = self->m_target->archiveId;
        self->m_autoSwitched = true;
    }
    self->publishSelection();
    auto page = self->showPage(generation);
    co_await page;
}

// What the content shows once the target is settled: a screenshot draws itself; the live page
// and a saved HTML or MHTML copy go to the web view, a saved PDF to the PDF preview; anything
// else is the failure view.
QCoro::Task<void> UrlAssetPreviewState::showPage(quint64 generation)
{
    QPointer<UrlAssetPreviewState> self(this);
    m_loading = false;
    m_failed = false;
    if (showsCapture()) {
        publish();
        co_return;
    }
    if (!m_archiveMode) {
        if (isWebUrl(m_target->url))
            m_livePage = QUrl(m_target->url, QUrl::TolerantMode);
        m_failed = m_livePage.isEmpty();
        // Until the web view has the page; where none can be made, none comes.
        m_loading = !m_failed && WebviewManager::available();
        publish();
        co_return;
    }
    const QString copyType = m_target->archiveMimeType.value_or(QString()).toLower();
    const bool pdf = copyType == u"application/pdf";
    if (!m_target->archiveId || !(pdf || isPageCopy(copyType)) || m_serverUrl.isEmpty()) {
        m_failed = true;
        publish();
        co_return;
    }
    m_loading = true;
    publish();
    const QString mimeType = copyType == u"text/html" ? QStringLiteral("text/html") : QStringLiteral("multipart/related");
    LoopbackReply reply;
    try {
        auto fetched = fetch(assetFileRoute(m_serverUrl, *m_target->archiveId));
        reply = co_await fetched;
    } catch (const std::exception &e) {
        qCInfo(lcUrlViewer) << "capture not fetched:" << e.what();
    }
    if (!self || generation != self->m_generation)
        co_return;
    if (pdf) {
        // The PDF preview shows its own progress and its own error for a document it cannot open.
        if (reply.status == 200)
            self->m_capturePdf = mountInMemory(reply.body);
        self->m_failed = self->m_capturePdf.isEmpty();
        self->m_loading = false;
        self->publish();
        co_return;
    }
    if (reply.status == 200) {
        // The engine draws no archive from an address of ours: it gets the page made whole.
        const std::optional<QByteArray> page = mimeType == u"text/html" ? std::optional(reply.body) : flattenSavedPage(reply.body);
        if (page)
            self->m_capturePage = WebviewManager::instance()->holdCapture(*page, "text/html");
    }
    self->m_failed = self->m_capturePage.isEmpty();
    self->m_loading = !self->m_failed && WebviewManager::available(); // until the web view has drawn it
    self->publish();
}

// An HTML file that names no web address is a page of its own: it shows as a saved copy.
QCoro::Task<void> UrlAssetPreviewState::showOwnFile()
{
    QPointer<UrlAssetPreviewState> self(this);
    const quint64 generation = m_generation;
    if (m_serverUrl.isEmpty() || m_assetId.isEmpty()) {
        m_loading = !m_serverUrl.isEmpty() ? false : m_loading;
        publish();
        co_return;
    }
    m_loading = true;
    publish();
    LoopbackReply reply;
    try {
        auto fetched = fetch(assetFileRoute(m_serverUrl, m_assetId));
        reply = co_await fetched;
    } catch (const std::exception &e) {
        qCInfo(lcUrlViewer) << "page file not fetched:" << e.what();
    }
    if (!self || generation != self->m_generation)
        co_return;
    self->m_loading = false;
    if (reply.status == 200)
        self->m_capturePage = WebviewManager::instance()->holdCapture(reply.body, "text/html");
    self->publish();
}

void UrlAssetPreviewState::pageLoaded()
{
    if (!m_loading || (m_livePage.isEmpty() && m_capturePage.isEmpty()))
        return;
    m_loading = false;
    publish();
}

void UrlAssetPreviewState::pageFailed()
{
    if (m_livePage.isEmpty() && m_capturePage.isEmpty())
        return;
    m_loading = false;
    m_failed = true;
    publish();
}

// A GET to the loopback API for the current library, answered whole.
QCoro::Task<LoopbackReply> UrlAssetPreviewState::fetch(QUrl url)
{
    if (!url.isValid() || !m_scope)
        co_return LoopbackReply{};
    if (!m_send && !m_network)
        m_network = new QNetworkAccessManager(this);
    auto fetched = fetchForCurrentLibrary(*m_scope, std::move(url), m_send, m_network);
    co_return co_await fetched;
}

// Through the shared captures, so the details panel sees what the viewer read.
QCoro::Task<QList<UrlCapture>> UrlAssetPreviewState::loadCaptures(QString, QString assetId)
{
    if (!m_scope)
        co_return {};
    auto read = AssetDisplayScope::of(*m_scope).urlCapturesProvider()->load(std::move(assetId), m_send);
    co_return co_await read;
}

void UrlAssetPreviewState::setViewport(double width, double height)
{
    const QSizeF next(width, height);
    if (next == m_zoom.viewport)
        return;
    m_zoom.viewport = next;
    publish();
}

void UrlAssetPreviewState::setZoom(double z)
{
    m_zoom.setZoom(z);
    publish();
}

void UrlAssetPreviewState::wheel(double dx, double dy, bool control, double x, double y)
{
    m_zoom.wheel(QPointF(dx, dy), control, QPointF(x, y));
    publish();
}

void UrlAssetPreviewState::drag(double dx, double dy)
{
    if (!m_zoom.takesDrags())
        return;
    m_zoom.panBy(QPointF(dx, dy));
    publish();
}

void UrlAssetPreviewState::measured(double width, double height)
{
    m_zoom.measured(QSizeF(width, height));
    publish();
}
