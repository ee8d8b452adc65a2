/*
 * Loads the font asset a viewer shows and ends with either a family and style to draw in or a
 * failure. Asset changes reach show(), which calls start() only for a new asset id and content
 * hash, and a changed server address can call start() again. start() publishes a loading state and
 * hands load() a fresh generation number. load() gets the bytes from disk or through fetch(), and
 * settle() keeps the result only while its number is still the current one.
 */
#include "font_preview_state.h"

#include "asset_display_view_state.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/services/library_scoped_request.h"
#include "localization/localization.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QNetworkAccessManager>
#include <QRawFont>

std::optional<RegisteredFont> registerAssetFont(const QString &assetId, const QString &contentHash, const QByteArray &bytes)
{
    static QHash<QString, RegisteredFont> registered;
    // The line break keeps the two parts apart: id "a1" with hash "2b" and id "a12" with hash "b"
    // get different keys.
    const QString key = assetId + u'\n' + contentHash;
    if (const auto it = registered.constFind(key); it != registered.constEnd())
        return *it;
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    // A refusal is not stored, so a later call with the same key tries its bytes again.
    if (id < 0)
        return std::nullopt;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return std::nullopt;
    // The style tells a bold or italic face of a family the system also has from its regular one.
    const QRawFont raw(bytes, 12);
    // If the raw font cannot be read, the family is still returned with an empty style name.
    RegisteredFont font{families.first(), raw.isValid() ? raw.styleName() : QString()};
    registered.insert(key, font);
    return font;
}

FontPreviewState::FontPreviewState(QObject *parent) : QObject(parent)
{
    m_notifier.prime(*this);
}

FontPreviewState::~FontPreviewState()
{
    // QObject would disconnect only after the members are destroyed; doing it here keeps signals
    // from reaching slots that use them.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    disconnect(m_serverConnection);
}

void FontPreviewState::setViewer(AssetDisplayViewState *viewer)
{
    if (viewer == m_viewer)
        return;
    m_viewer = viewer;
    follow();
    publish();
}

// Also runs as the slot for scopeChanged, so it drops the old connections before making new ones
// and never holds two sets.
void FontPreviewState::follow()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    // An empty key matches no asset, because a real key holds at least the line break, so the next
    // show() loads even the same asset.
    m_assetKey.clear();
    if (!m_viewer)
        return;
    m_connections << connect(m_viewer, &AssetDisplayViewState::assetShown, this, &FontPreviewState::assetShown);
    m_connections << connect(m_viewer, &AssetDisplayViewState::scopeChanged, this, &FontPreviewState::follow);
    // An asset shown before the connection was made sends no further signal, so it is picked up
    // here.
    assetShown();
}

void FontPreviewState::assetShown()
{
    if (m_viewer && m_viewer->scope() && m_viewer->asset())
        show(m_viewer->scope(), *m_viewer->asset());
}

void FontPreviewState::show(AppScope *scope, const Asset &asset)
{
    // Another scope means another server and library, so the cleared key forces a load even for an
    // equal id and hash.
    if (scope != m_scope) {
        m_scope = scope;
        m_assetKey.clear();
        followServer();
    }
    const QString key = asset.id + u'\n' + asset.fileHash;
    // Stored before the key check, so that a retry after a server change reads the newest file
    // path even when id and hash are unchanged.
    m_asset = asset;
    if (key == m_assetKey)
        return;
    m_assetKey = key;
    start();
}

void FontPreviewState::followServer()
{
    disconnect(m_serverConnection);
    if (!m_scope)
        return;
    LocalServerState *server = RuntimeScope::of(*m_scope).localServerStateProvider();
    // The address noted here is what serverChanged() compares with, so state changes that leave it
    // alone cause no reload.
    m_serverUrl = server->baseUrlText();
    m_serverConnection = connect(server, &LocalServerState::stateChanged, this, &FontPreviewState::serverChanged);
}

// A server that comes up (or moves) retries a font that did not show, whatever kept it.
void FontPreviewState::serverChanged()
{
    if (!m_scope)
        return;
    const QString now = RuntimeScope::of(*m_scope).localServerStateProvider()->baseUrlText();
    if (now == m_serverUrl)
        return;
    m_serverUrl = now;
    // A load still running counts as not shown: the new start raises the generation and the old
    // result is dropped.
    if (!now.isEmpty() && m_status != Status::Loaded)
        start();
}

void FontPreviewState::start()
{
    // The old font and failure are cleared and published before loading, because a font read from
    // disk settles before load() returns.
    m_status = Status::Loading;
    m_outcome = {};
    m_font = {};
    publish();
    if (m_scope && m_asset)
        load(++m_generation);
}

void FontPreviewState::settle(quint64 generation, FontOutcome outcome, std::optional<RegisteredFont> font)
{
    // If load 3 starts while load 2 waits for its answer, load 2 arrives here with 2 against 3 and
    // changes nothing.
    if (generation != m_generation)
        return;
    m_outcome = std::move(outcome);
    m_font = font.value_or(RegisteredFont{});
    m_status = font ? Status::Loaded : Status::Failed;
    publish();
}

QCoro::Task<void> FontPreviewState::load(quint64 generation)
{
    // The object can be destroyed, or given another asset, while the request is awaited. Hence the
    // guarded pointer and the copied asset; after the wait, members are reached only through
    // `self`.
    QPointer<FontPreviewState> self(this);
    const Asset asset = *m_asset;
    AppScope *scope = m_scope;
    const FontSource source = fontSourceFor(asset.filePath, RuntimeScope::of(*scope).libraryPathSyncProvider()->state());
    QByteArray bytes;
    if (source.encrypted) {
        const QString base = RuntimeScope::of(*scope).localServerStateProvider()->baseUrlText();
        if (base.isEmpty()) {
            settle(generation, {FontFailure::serverNotReady, {}});
            co_return;
        }
        // Encoding the id keeps it one path segment: a "/" in it becomes "%2F".
        const QUrl url(base + QStringLiteral("/api/assets/") + QString::fromUtf8(QUrl::toPercentEncoding(asset.id)) +
                       QStringLiteral("/file"));
        LoopbackReply reply;
        // start() does not await this task, so an exception from fetch() has to be turned into
        // reply text here.
        try {
            auto get = fetch(url);
            reply = co_await get;
        } catch (const std::exception &e) {
            reply.error = QString::fromUtf8(e.what());
        }
        // `self` must be tested first, since reading the generation needs a living object.
        if (!self || generation != self->m_generation)
            co_return;
        if (reply.status == 0) {
            self->settle(generation, {FontFailure::loadFailed, reply.error});
            co_return;
        }
        if (const FontOutcome outcome = fontOutcomeForStatus(reply.status); outcome.failure != FontFailure::none) {
            self->settle(generation, outcome);
            co_return;
        }
        bytes = reply.body;
    } else {
        QFile file(source.path);
        if (!file.exists()) {
            settle(generation, {FontFailure::fileNotFound, {}});
            co_return;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            settle(generation, {FontFailure::loadFailed, file.errorString()});
            co_return;
        }
        bytes = file.readAll();
    }
    const std::optional<RegisteredFont> font = registerAssetFont(asset.id, asset.fileHash, bytes);
    if (!font) {
        self->settle(generation, {FontFailure::loadFailed, Localization::textsFor(self).text(QStringLiteral("fontNotAFont"))});
        co_return;
    }
    self->settle(generation, {}, font);
}

QCoro::Task<LoopbackReply> FontPreviewState::fetch(QUrl url)
{
    QPointer<FontPreviewState> self(this);
    // The engine serves an encrypted file only to a request with the library's credentials.
    auto open = openCurrentLibraryRequest(url);
    QNetworkRequest request = co_await open;
    // load() catches this, finds its own pointer null and ends without settling.
    if (!self)
        throw std::runtime_error("The font preview went away");
    // A sender set through setSend() gets the finished request, and no network manager is created.
    if (m_send) {
        auto answer = m_send(request);
        co_return co_await answer;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    auto send = sendLoopbackGet(m_network, request);
    co_return co_await send;
}
