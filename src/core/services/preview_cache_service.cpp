/*
 * Gets preview files made by an HTTP server and calls askers back once the file is on disk.
 * ensurePreview answers at once from the file or the negative cache, and otherwise joins or
 * creates a request in m_requests; pump starts queued requests while a slot is free. run awaits
 * sendRequest, which resolves the library id before asking for the preview, and the status then
 * leads to complete, the negative cache or retryOrFail. m_requests decides which requests still
 * count: once a key no longer maps to a request, an attempt still running for it only gives back
 * its slot.
 */
#include "core/services/preview_cache_service.h"

#include "core/utils/app_exception.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcPreviewCache, "quonta.previews")

struct PreviewRequest {
    QString key;
    QString assetId;
    QString size;
    QString targetPath;
    std::optional<QString> serverBaseUrl;
    QString libraryPath;
    PreviewRequestState state = PreviewRequestState::pending;
    // Raised by pump at dispatch, so it is already 1 while the first attempt runs.
    int attempts = 0;
    struct Subscriber {
        // Only compared as an address, never dereferenced.
        const void *owner;
        // Tells apart two registrations of one owner, so an older subscription cannot withdraw a
        // newer callback.
        quint64 serial;
        std::function<void()> onReady;
    };
    std::vector<Subscriber> subscribers; // in the order owners first subscribed
    std::unique_ptr<QTimer> retryTimer;
};

namespace {

using namespace std::chrono_literals;

// A failure of the exchange itself (no answer, time-out, a resolution that gave no id).
class PreviewTransportError : public AppException {
public:
    using AppException::AppException;
};

struct HttpAnswer {
    int status = 0;
    QByteArray body;
};

// One GET on `client`: `connectTimeout` until the request is written, `beginTimeout` from then
// until the answer begins; the body is read to its end. Throws when no status was received.
QCoro::Task<HttpAnswer> httpGet(QNetworkAccessManager &client, QNetworkRequest request,
                                std::chrono::milliseconds connectTimeout, std::chrono::milliseconds beginTimeout)
{
    // A redirect is not followed: a 302 comes back as the status, which run retries and
    // libraryIdFor treats as a failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Once the answer has begun, a body that stalls this long ends the attempt too (longer than
    // the two phases' own timers, which end an attempt before the answer begins).
    request.setTransferTimeout(int((connectTimeout + beginTimeout).count()));
    // Each attempt has a client of its own, so a kept-alive connection is never reused; left
    // open, the network thread spins on it once the server closes it (at the latest when the
    // process ends).
    request.setRawHeader("Connection", "close");
    std::unique_ptr<QNetworkReply> reply(client.get(request));
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    QTimer beginTimer;
    beginTimer.setSingleShot(true);
    // Names the phase that ran out. abort() also makes the reply finish, so this text is what
    // tells a time-out from other failures after the wait.
    QString timedOut;
    QObject::connect(&connectTimer, &QTimer::timeout, reply.get(), [&] {
        timedOut = QStringLiteral("preview_connect_timeout");
        reply->abort();
    });
    QObject::connect(&beginTimer, &QTimer::timeout, reply.get(), [&] {
        timedOut = QStringLiteral("preview_response_timeout");
        reply->abort();
    });
    // The second phase starts its clock only here, so time spent connecting does not shorten it:
    // with 750 ms and 20000 ms an answer may begin up to about 20750 ms after the start.
    QObject::connect(reply.get(), &QNetworkReply::requestSent, &connectTimer, [&] {
        connectTimer.stop();
        beginTimer.start(beginTimeout);
    });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &beginTimer, [&] { beginTimer.stop(); });
    connectTimer.start(connectTimeout);
    // A reply that has already finished does not emit `finished` again, and waiting for it would
    // never end.
    if (!reply->isFinished())
        co_await qCoro(reply.get(), &QNetworkReply::finished);
    connectTimer.stop();
    beginTimer.stop();
    if (!timedOut.isEmpty())
        throw PreviewTransportError(timedOut);
    // The presence of a status decides, not the reply's error: Qt reports a 404 as an error too,
    // yet here it is an ordinary answer for the caller to judge.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw PreviewTransportError(reply->errorString());
    co_return HttpAnswer{status.toInt(), reply->readAll()};
}

// Paths are appended with a leading slash, so trailing ones are dropped; addresses differing only
// in them then share one library look-up.
QString normalisedBase(QString base)
{
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

} // namespace

// ---- subscriptions and the negative cache

void PreviewSubscription::dispose()
{
    // The member is emptied before the call, so a second or nested dispose() finds nothing. A copy
    // still holds its function, but the serial it carries is no longer registered.
    if (auto withdraw = std::exchange(m_withdraw, nullptr))
        withdraw();
}

// The set answers contains() and the deque keeps the age, so both must hold the same keys. A key
// already present keeps its place and is not renewed; the 257th distinct key pushes out the
// oldest.
void PreviewNegativeCache::add(const QString &key)
{
    if (m_keys.contains(key))
        return;
    m_keys.insert(key);
    m_order.push_back(key);
    if (int(m_order.size()) > capacity) {
        m_keys.remove(m_order.front());
        m_order.pop_front();
    }
}

void PreviewNegativeCache::clear()
{
    m_keys.clear();
    m_order.clear();
}

// ---- the service

PreviewCacheService::PreviewCacheService(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    // Empty functions get their defaults here, so the later calls need no check; calling an empty
    // std::function would throw.
    if (!m_deps.fileExists)
        m_deps.fileExists = [](const QString &path) { return QFileInfo(path).isFile(); };
    if (!m_deps.retryDelay)
        m_deps.retryDelay = &PreviewCacheService::defaultRetryDelay;
    if (!m_deps.headers)
        m_deps.headers = desktopLibraryHeaders;
}

PreviewCacheService::~PreviewCacheService()
{
    reset();
}

std::chrono::milliseconds PreviewCacheService::defaultRetryDelay(int attempt)
{
    // Attempt 1 gives 250 ms and attempt 2 gives 500 ms; the max() keeps a 0 from becoming a
    // negative shift.
    return 250ms * (1 << std::max(0, attempt - 1));
}

QString PreviewCacheService::requestKey(const QString &assetId, const QString &size, const QString &targetPath,
                                        const QString &libraryPath, const std::optional<QString> &serverBaseUrl)
{
    QString key = assetId + QLatin1Char(':') + size + QLatin1Char(':') + targetPath;
    // The library path joins the key only along with a server, so an ask made before the server is
    // known and the same ask made afterwards are two separate requests.
    if (serverBaseUrl)
        key += QLatin1Char(':') + *serverBaseUrl + QLatin1Char(':') + libraryPath;
    return key;
}

PreviewSubscription PreviewCacheService::ensurePreview(const QString &assetId, const QString &size,
                                                       const QString &targetPath, const QString &libraryPath,
                                                       const std::optional<QString> &serverBaseUrl, const void *owner,
                                                       std::function<void()> onReady)
{
    // The callback runs before this method returns, so the asker must be ready for it before it
    // holds the subscription.
    if (m_deps.fileExists(targetPath)) {
        onReady();
        return {};
    }
    const QString key = requestKey(assetId, size, targetPath, libraryPath, serverBaseUrl);
    // The asker gets an inert subscription and no callback; the key can be tried again after
    // reset() or once newer keys have pushed it out.
    if (m_negativeCache.contains(key))
        return {};
    RequestPtr request = m_requests.value(key);
    if (!request) {
        request = std::make_shared<PreviewRequest>();
        request->key = key;
        request->assetId = assetId;
        request->size = size;
        request->targetPath = targetPath;
        request->serverBaseUrl = serverBaseUrl;
        request->libraryPath = libraryPath;
        m_requests.insert(key, request);
    }
    // Asking again takes a new serial even when the owner is already listed. The callback is
    // replaced in place, so the owner keeps its turn, while its earlier subscription no longer
    // matches.
    const quint64 serial = ++m_nextSerial;
    auto same = std::find_if(request->subscribers.begin(), request->subscribers.end(),
                             [owner](const PreviewRequest::Subscriber &s) { return s.owner == owner; });
    if (same != request->subscribers.end()) {
        same->serial = serial;
        same->onReady = std::move(onReady);
    } else {
        request->subscribers.push_back({owner, serial, std::move(onReady)});
    }
    // A request in flight or waiting for its retry only gains the subscriber, and one already
    // queued keeps its position.
    if (request->state == PreviewRequestState::pending && std::find(m_queue.begin(), m_queue.end(), request) == m_queue.end()) {
        // What was asked last is what is on screen now: it goes first.
        m_queue.push_front(request);
        // The subscriber has to be registered by now, because pump drops requests that have none.
        pump();
    }
    // Weak references let an asker keep its subscription for any length of time without keeping
    // the request alive, and dispose() does nothing once the service or the request is gone.
    QPointer<PreviewCacheService> self(this);
    std::weak_ptr<PreviewRequest> weak = request;
    return PreviewSubscription([self, weak, owner, serial] {
        if (auto live = weak.lock(); live && self)
            self->unsubscribe(live, owner, serial);
    });
}

// m_inFlight is left alone: attempts still running give their slots back later, and zeroing the
// count here would take it below zero.
void PreviewCacheService::reset()
{
    for (const RequestPtr &request : std::as_const(m_requests))
        request->retryTimer.reset();
    m_queue.clear();
    m_requests.clear();
    m_negativeCache.clear();
    // Only the map entries go. The look-up objects are children of the service, so attempts
    // already waiting on one still hear it settle.
    m_libraryIds.clear();
}

std::optional<PreviewRequestState> PreviewCacheService::requestState(const QString &key) const
{
    // Finished requests have left the map, so completed or failed ones give nullopt, just like a
    // key never asked for.
    if (const RequestPtr request = m_requests.value(key))
        return request->state;
    return std::nullopt;
}

bool PreviewCacheService::isLive(const RequestPtr &request) const
{
    // Compares the request itself, not just its key: after reset() the key may belong to a newer
    // request, which an old attempt must not complete or remove.
    return m_requests.value(request->key) == request;
}

void PreviewCacheService::unsubscribe(const RequestPtr &request, const void *owner, quint64 serial)
{
    auto &subs = request->subscribers;
    const auto it = std::find_if(subs.begin(), subs.end(), [&](const PreviewRequest::Subscriber &s) {
        return s.owner == owner && s.serial == serial;
    });
    if (it == subs.end())
        return;
    subs.erase(it);
    // Removal below goes by key, so a request that is no longer live must stop here or it could
    // take a newer one with it.
    if (!subs.empty() || !isLive(request))
        return;
    if (request->state == PreviewRequestState::pending) {
        m_queue.erase(std::remove(m_queue.begin(), m_queue.end(), request), m_queue.end());
        m_requests.remove(request->key);
    } else if (request->state == PreviewRequestState::retryWaiting) {
        request->retryTimer.reset();
        m_requests.remove(request->key);
    }
    // In flight: the attempt finishes, the engine still writes the file, and nobody is called.
}

void PreviewCacheService::pump()
{
    while (m_inFlight < maxInFlight && !m_queue.empty()) {
        RequestPtr request = m_queue.front();
        m_queue.pop_front();
        if (!isLive(request) || request->state != PreviewRequestState::pending || request->subscribers.empty())
            continue;
        // State and counts are set before run is called, since it executes at once up to its first
        // real wait and may change them itself.
        request->state = PreviewRequestState::inFlight;
        ++request->attempts;
        ++m_inFlight;
        emit attemptStarted(request->key, request->attempts);
        // Nobody awaits this task; run carries on by itself and calls pump again when its slot is
        // free.
        run(request);
    }
}

// The request is taken by value so that it outlives the waits even if reset() drops it from the
// map.
QCoro::Task<void> PreviewCacheService::run(RequestPtr request)
{
    QPointer<PreviewCacheService> self(this);
    std::optional<int> status;
    QString failure;
    try {
        // Failures become text here and leave `status` unset, which leads to a retry; with no one
        // awaiting run, an exception leaving it would go unnoticed.
        status = co_await sendRequest(request);
    } catch (const std::exception &e) {
        failure = errorText(e);
    } catch (...) {
        failure = QStringLiteral("unknown failure");
    }
    // This must come before SlotBack, whose destructor uses the service.
    if (!self)
        co_return;
    // The slot comes back exactly once, also when judging the outcome throws.
    struct SlotBack {
        PreviewCacheService *service;
        ~SlotBack()
        {
            // Runs on every return below, after the request has its new state, so pump sees both
            // the free slot and the current queue.
            --service->m_inFlight;
            service->pump();
        }
    } slotBack{this};
    if (!isLive(request))
        co_return;
    // A 404 is final and goes to the negative cache, while 429 means "too many for now" and is
    // retried like a 503.
    if (status && *status >= 400 && *status <= 499 && *status != 429) {
        request->state = PreviewRequestState::permanentlyUnavailable;
        request->subscribers.clear();
        m_requests.remove(request->key);
        m_negativeCache.add(request->key);
        co_return;
    }
    // A success status is not enough: a 200 without the file at targetPath counts as a failed
    // attempt.
    if (status && *status >= 200 && *status <= 299 && m_deps.fileExists(request->targetPath)) {
        complete(request);
        co_return;
    }
    qCDebug(lcPreviewCache).noquote() << "[Previews] attempt" << request->attempts << "for" << request->assetId
                                      << request->size << "failed:" << (status ? QString::number(*status) : failure);
    retryOrFail(request);
}

QCoro::Task<int> PreviewCacheService::sendRequest(RequestPtr request)
{
    // 503 lies outside the 4xx range, so run takes the retry path and the key stays out of the
    // negative cache.
    if (!request->serverBaseUrl || request->libraryPath.isEmpty())
        co_return 503; // the loopback server is not known yet: nothing to ask
    const QString base = normalisedBase(*request->serverBaseUrl);
    // Read before the first wait: the service may be gone when the attempt resumes.
    const LibraryHeadersSource headers = m_deps.headers;
    const auto connectTimeout = m_deps.connectTimeout;
    const auto responseTimeout = m_deps.responseTimeout;
    // A client of its own per attempt, closed with any connection it holds whatever happens.
    auto client = std::make_unique<QNetworkAccessManager>();
    // Keeps a proxy set for the system or the application from coming between this process and the
    // server.
    client->setProxy(QNetworkProxy::NoProxy);
    const QString libraryId = co_await libraryIdFor(*client, base, request->libraryPath);

    // Encoding keeps the id within one path segment: "a/b" becomes "a%2Fb".
    QUrl url(base + QStringLiteral("/api/assets/") + QString::fromLatin1(QUrl::toPercentEncoding(request->assetId)) +
             QStringLiteral("/preview"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("size"), request->size);
    url.setQuery(query);
    auto open = openLibraryScopedRequest(url, libraryId, headers);
    QNetworkRequest scoped = co_await open;
    const HttpAnswer answer = co_await httpGet(*client, scoped, connectTimeout, responseTimeout);
    // The body is not used; the preview reaches its askers through the file at targetPath.
    co_return answer.status;
}

// The first attempt for a server and path makes the look-up with its own client; later ones wait
// for it or read its result. A successful look-up is kept until reset().
QCoro::Task<QString> PreviewCacheService::libraryIdFor(QNetworkAccessManager &client, QString serverBaseUrl,
                                                        QString libraryPath)
{
    const QString lookupKey = serverBaseUrl + QLatin1Char(':') + libraryPath;
    if (QPointer<PreviewLibraryLookup> shared = m_libraryIds.value(lookupKey)) {
        // `didSettle` is emitted once, so waiting on a look-up that has already settled would not
        // end.
        if (!shared->settled)
            co_await qCoro(shared.data(), &PreviewLibraryLookup::didSettle);
        // The look-up is a child of the service and may have been deleted during the wait.
        if (!shared)
            throw PreviewTransportError(QStringLiteral("preview_library_unavailable"));
        if (shared->error)
            std::rethrow_exception(shared->error);
        const QString sharedId = shared->libraryId;
        co_return sharedId;
    }
    QPointer<PreviewCacheService> self(this);
    QPointer<PreviewLibraryLookup> lookup = new PreviewLibraryLookup(this);
    // Entered before the first wait, so attempts starting meanwhile find this look-up and do not
    // send their own.
    m_libraryIds.insert(lookupKey, lookup);
    QString id;
    std::exception_ptr error;
    try {
        QUrl url(serverBaseUrl + QStringLiteral("/api/libraries/resolve"));
        QUrlQuery query;
        // Encoded by hand because QUrlQuery leaves a plus sign as it is, which many servers read
        // as a space; here it becomes %2B.
        query.addQueryItem(QStringLiteral("path"), QString::fromLatin1(QUrl::toPercentEncoding(libraryPath)));
        url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
        const HttpAnswer answer = co_await httpGet(client, QNetworkRequest(url), m_deps.connectTimeout, m_deps.resolveTimeout);
        // Throwing hides the status from run, so even a 404 for the library is retried and not
        // remembered against the preview.
        if (answer.status != 200)
            throw PreviewTransportError(QStringLiteral("preview_library_unavailable"));
        const QJsonDocument doc = QJsonDocument::fromJson(answer.body);
        const QJsonValue value = doc.isObject() ? doc.object().value(QStringLiteral("library_id")) : QJsonValue();
        if (!value.isString() || value.toString().trimmed().isEmpty())
            throw PreviewTransportError(QStringLiteral("preview_library_identity_missing"));
        id = value.toString();
    } catch (...) {
        // Held back until the look-up has settled; leaving at once would strand the attempts
        // waiting on it.
        error = std::current_exception();
    }
    if (lookup) {
        lookup->libraryId = id;
        lookup->error = error;
        // A failed look-up is not kept: the next attempt resolves again.
        if (error && self && self->m_libraryIds.value(lookupKey) == lookup) {
            self->m_libraryIds.remove(lookupKey);
            // Deferred, because settle() below still uses the object and the waiters it wakes read
            // the error from it.
            lookup->deleteLater();
        }
        lookup->settle();
    }
    if (error)
        std::rethrow_exception(error);
    co_return id;
}

void PreviewCacheService::retryOrFail(const RequestPtr &request)
{
    // Everyone withdrew while the attempt was running, so its failure ends the request without a
    // retry.
    if (request->subscribers.empty()) {
        m_requests.remove(request->key);
        return;
    }
    // With three attempts allowed, the first two failures each start a timer and the third drops
    // the request without calling anyone.
    if (request->attempts >= maxAttempts) {
        // Transient failures are not remembered: the next ask starts again with attempt 1.
        m_requests.remove(request->key);
        return;
    }
    request->state = PreviewRequestState::retryWaiting;
    request->retryTimer = std::make_unique<QTimer>();
    request->retryTimer->setSingleShot(true);
    // The request owns the timer, so a strong reference in its callback would form a cycle and
    // keep both alive.
    std::weak_ptr<PreviewRequest> weak = request;
    connect(request->retryTimer.get(), &QTimer::timeout, this, [this, weak] {
        RequestPtr live = weak.lock();
        if (!live || !isLive(live) || live->subscribers.empty())
            return;
        live->state = PreviewRequestState::pending;
        // Retries wait behind every new ask.
        m_queue.push_back(live);
        pump();
    });
    request->retryTimer->start(m_deps.retryDelay(request->attempts));
}

void PreviewCacheService::complete(const RequestPtr &request)
{
    // Removed before the callbacks run, so one that asks for the same key again gets a fresh
    // request if the file has gone.
    m_requests.remove(request->key);
    request->state = PreviewRequestState::completed;
    // The callbacks run from a copy, so one that asks again or disposes cannot alter the list
    // being walked.
    const auto subscribers = request->subscribers;
    request->subscribers.clear();
    for (const auto &s : subscribers)
        s.onReady();
}
