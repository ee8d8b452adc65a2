/*
 * Talks to the engine over loopback HTTP about paired mobile devices: it finds and probes the
 * mobile port, lists, enables and revokes devices, creates and cancels invitations, and watches a
 * stream for change notices. Parsing lives in free functions that take plain bytes, and the
 * client's methods hand them the body from call(), which does the shared work of headers, time
 * limit and status check. The watch is a detached coroutine tied to a generation number; raising
 * that number or closing the client makes it stop. Coroutines here can outlive the client, so they
 * check it again after waiting.
 */
#include "mobile_pairing_admin_client.h"

#include <QCoroTimer>
#include <QStringDecoder>
#include <QTimer>

using nlohmann::json;

namespace {

// Used both for each step of a probe and for the probe as a whole, see bareGet.
constexpr std::chrono::milliseconds kProbeLimit{3000};
// The stream hears a keep-alive every 15 s; three missed ones mean it is gone.
constexpr std::chrono::milliseconds kStreamSilence{45000};

// Gives each phase of a transfer the same time limit and caps the reply at 1 << 20 bytes, which is
// 1 MiB. These limits apply per phase, so callers that need a bound on the whole call add a timer
// of their own.
LoopbackTransfer::Limits limitsOf(std::chrono::milliseconds each)
{
    LoopbackTransfer::Limits limits;
    limits.send = each;
    limits.head = each;
    limits.silence = each;
    limits.maxBytes = 1 << 20;
    return limits;
}

// A JSON string gives its bare content; other values give their JSON text, so the number 42
// becomes "42" instead of raising a type error.
QString textOf(const json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

// A missing key, a null and a text that is not an ISO date all give no value, so a bad date does
// not reject the device that carries it.
std::optional<QDateTime> dateOf(const json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(textOf(*it), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

json parseObject(const QByteArray &body, const char *what)
{
    // The final false turns off the parser's exceptions; bad input comes back as a discarded
    // value, and is reported below as an AppException together with valid JSON that is not an
    // object.
    json j = json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        throw AppException(QStringLiteral("The engine's %1 reply is not a JSON object").arg(QLatin1String(what)));
    return j;
}

// A plain GET with no headers to a loopback address, bounded as a whole; status and body.
QCoro::Task<LoopbackTransfer::Reply> bareGet(QUrl url)
{
    LoopbackTransfer transfer;
    QNetworkRequest request(url);
    request.setTransferTimeout(int(kProbeLimit.count()));
    // The whole call within its limit, whatever its steps take.
    QTimer limit;
    limit.setSingleShot(true);
    // Closing the transfer when the timer fires is what ends the wait below; timer and transfer
    // both live in the coroutine's frame until it finishes.
    QObject::connect(&limit, &QTimer::timeout, &transfer, &LoopbackTransfer::close);
    limit.start(kProbeLimit);
    auto sent = transfer.send({.method = "GET", .request = request, .body = {}, .uploadPath = {}}, limitsOf(kProbeLimit));
    co_return co_await sent;
}

} // namespace

LinkedMobileDevice LinkedMobileDevice::fromJson(const json &object)
{
    // Missing and null are refused alike, while a present value that is not a string is accepted
    // as text. The lambda is called only after the object check below, so find() runs on a real
    // object.
    const auto required = [&](const char *key) {
        const auto it = object.find(key);
        if (it == object.end() || it->is_null())
            throw AppException(QStringLiteral("A linked device has no \"%1\"").arg(QLatin1String(key)));
        return textOf(*it);
    };
    if (!object.is_object())
        throw AppException(QStringLiteral("A linked device is not a JSON object"));
    LinkedMobileDevice d;
    d.deviceId = required("device_id");
    d.displayName = required("display_name");
    d.trustState = required("trust_state");
    d.updatedAt = dateOf(object, "updated_at");
    d.revokedAt = dateOf(object, "revoked_at");
    return d;
}

QList<LinkedMobileDevice> linkedDevicesFromBody(const QByteArray &body)
{
    const json j = parseObject(body, "devices");
    QList<LinkedMobileDevice> out;
    // A missing or null list means no devices, whereas another type is an error. One malformed
    // entry throws and so fails the whole list, not just that entry.
    const auto it = j.find("devices");
    if (it == j.end() || it->is_null())
        return out;
    if (!it->is_array())
        throw AppException(QStringLiteral("The engine's devices are not a list"));
    for (const json &item : *it) {
        LinkedMobileDevice d = LinkedMobileDevice::fromJson(item);
        // Revoked devices are dropped here, so callers of listDevices do not see them.
        if (!d.revoked())
            out.append(std::move(d));
    }
    return out;
}

std::optional<int> mobilePortFromReply(int status, const QByteArray &body)
{
    if (status != 200)
        return std::nullopt;
    const json j = json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;
    const auto it = j.find("mobile_port");
    if (it == j.end() || !it->is_number_integer())
        return std::nullopt;
    // Read as 64 bits so the range check sees the real number: 4294967376 narrowed to 32 bits
    // first would pass as port 80. A fractional number or a quoted "8080" was already refused by
    // the integer test.
    const auto port = it->get<int64_t>();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return int(port);
}

bool compatibilityReplySupported(const QByteArray &body)
{
    const json j = json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return false;
    const auto v2 = j.find("pairing_v2");
    if (v2 == j.end() || !v2->is_object())
        return false;
    const auto supported = v2->find("runtime_supported");
    // Only a JSON true counts; 1, "true" or a missing key read as not supported, without an
    // exception.
    return supported != v2->end() && supported->is_boolean() && supported->get<bool>();
}

QString encodeUriComponent(const QString &text)
{
    // Letters, digits, "-", ".", "_", "~" and the listed characters stay; the rest is encoded as
    // UTF-8 bytes. "a/b c" becomes "a%2Fb%20c", so an id with a slash remains one path segment.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding("!~*'()"));
}

// Throws when the reply holds no usable port, and lets a failure of the transfer itself pass to
// the caller, unlike the readiness probe below, which answers false.
QCoro::Task<int> resolveMobilePairingPort(int apiPort)
{
    auto asked = bareGet(QUrl(QStringLiteral("http://127.0.0.1:%1/api/runtime/mobile-port").arg(apiPort)));
    const LoopbackTransfer::Reply reply = co_await asked;
    const auto port = mobilePortFromReply(reply.status, reply.body);
    if (!port)
        throw LoopbackFailure(LoopbackFailure::Kind::format, QStringLiteral("The engine gave no mobile port"));
    co_return *port;
}

QCoro::Task<bool> probeMobilePairingReadiness(int mobilePort)
{
    // An engine that cannot be reached is an ordinary answer for a probe, so failures become false
    // and callers need no handler. The status is not looked at; the body alone decides.
    try {
        auto asked = bareGet(QUrl(QStringLiteral("http://127.0.0.1:%1/api/mobile/compatibility").arg(mobilePort)));
        const LoopbackTransfer::Reply reply = co_await asked;
        co_return compatibilityReplySupported(reply.body);
    } catch (const std::exception &) {
        co_return false;
    }
}

PairingClock PairingClock::system()
{
    // The steady clock is unaffected by changes to the system time, so the stream's measured
    // duration stays right. Passing clock and sleep as functions lets the watch loop run on
    // substitute time.
    return {[] { return std::chrono::steady_clock::now(); },
            [](std::chrono::milliseconds wait) -> QCoro::Task<void> { co_await QCoro::sleepFor(wait); }};
}

bool pairingNoticeLine(const QByteArray &line)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens in this conversion to QString, so hasError() must be read after it.
    // Being stateless, the decoder treats a character cut off at the end of the line as an error
    // and does not carry it into the next.
    const QString text = decoder(line);
    if (decoder.hasError())
        throw AppException(QStringLiteral("The pairing stream sent text that is not UTF-8"));
    return text.startsWith(QLatin1String("data:"));
}

int PairingEventLines::feed(const QByteArray &piece)
{
    int notices = 0;
    // A line that is not UTF-8 throws out of the loop, and the count for the lines before it in
    // this piece is then not returned.
    for (const QByteArray &line : m_splitter.feed(piece))
        notices += pairingNoticeLine(line) ? 1 : 0;
    return notices;
}

MobilePairingV2AdminClient::MobilePairingV2AdminClient(int apiPort, QString libraryId, LibraryHeadersSource headers, QObject *parent)
    : QObject(parent),
      m_apiPort(apiPort),
      m_libraryId(std::move(libraryId)),
      m_headers(std::move(headers)),
      m_stream(new LoopbackTransfer(this))
{
}

MobilePairingV2AdminClient::~MobilePairingV2AdminClient()
{
    // Ends the watch and running calls while the members they check still exist; the transfers
    // themselves are children and go with the QObject base.
    close();
}

QUrl MobilePairingV2AdminClient::uri(const QString &path) const
{
    // Strict mode does not repair a malformed path, so ids must be passed through
    // encodeUriComponent before they are joined to it.
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_apiPort) + path, QUrl::StrictMode);
}

// Shared path of the device and invitation requests: scoped headers first, then one transfer of
// its own, so several calls can run side by side. It returns the body of a 200 reply and throws in
// other cases.
QCoro::Task<QByteArray> MobilePairingV2AdminClient::call(QByteArray method, QString path, QByteArray body)
{
    QPointer<MobilePairingV2AdminClient> self(this);
    auto opening = openLibraryScopedRequest(uri(path), m_libraryId, m_headers);
    QNetworkRequest request = co_await opening;
    // The client may have been destroyed while the headers were awaited, so this must come before
    // any member is touched.
    if (!self)
        throw AppException(QStringLiteral("The pairing view is gone"));
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // close() can only end transfers that exist. If it ran while the headers were being prepared,
    // this test is what keeps the request from being sent afterwards.
    if (m_closed)
        throw AppException(QStringLiteral("The pairing view is gone"));
    // The whole call within its limit, whatever its steps take; close() ends it too.
    auto *transfer = new LoopbackTransfer(this);
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, transfer, &LoopbackTransfer::close);
    limit.start(kCallLimit);
    // Releases the transfer on return and on exception alike. The QPointer covers the case where
    // the client, its parent, has already deleted it.
    struct Owned {
        QPointer<LoopbackTransfer> t;
        ~Owned()
        {
            if (t)
                t->deleteLater();
        }
    } owned{transfer};
    auto sent = transfer->send({.method = method, .request = request, .body = body, .uploadPath = {}}, limitsOf(kCallLimit));
    const LoopbackTransfer::Reply reply = co_await sent;
    // Exactly 200 is success; another 2xx status such as 204 is thrown too, with its number for
    // the caller.
    if (reply.status != 200)
        throw MobilePairingAdminException(reply.status);
    co_return reply.body;
}

QCoro::Task<QList<LinkedMobileDevice>> MobilePairingV2AdminClient::listDevices()
{
    auto asked = call("GET", QStringLiteral("/api/pairing-v2/devices"));
    const QByteArray body = co_await asked;
    co_return linkedDevicesFromBody(body);
}

QCoro::Task<void> MobilePairingV2AdminClient::setEnabled(QString deviceId, bool enabled)
{
    auto asked = call("PATCH", QStringLiteral("/api/pairing-v2/devices/") + encodeUriComponent(deviceId),
                      QByteArray::fromStdString(json{{"enabled", enabled}}.dump()));
    co_await asked;
}

QCoro::Task<void> MobilePairingV2AdminClient::revoke(QString deviceId)
{
    auto asked = call("DELETE", QStringLiteral("/api/pairing-v2/devices/") + encodeUriComponent(deviceId));
    co_await asked;
}

QCoro::Task<nlohmann::ordered_json> MobilePairingV2AdminClient::createInvitation()
{
    auto asked = call("POST", QStringLiteral("/api/pairing-v2/invitations"));
    const QByteArray body = co_await asked;
    // The ordered type keeps the keys in the order the engine sent them, where plain json would
    // sort them by name.
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        throw LoopbackFailure(LoopbackFailure::Kind::format, QStringLiteral("The engine's invitation is not a JSON object"));
    co_return j;
}

QCoro::Task<void> MobilePairingV2AdminClient::cancelInvitation(QString invitationId)
{
    auto asked = call("DELETE", QStringLiteral("/api/pairing-v2/invitations/") + encodeUriComponent(invitationId));
    co_await asked;
}

// Starting again replaces a running watch. Stopping raises the generation and the new loop takes
// the next one: from 4, the stop makes 5 and the new loop holds 6, so a loop still holding 4 ends
// at its next check.
void MobilePairingV2AdminClient::watchChanges(PairingClock clock)
{
    stopWatching();
    m_watching = true;
    const quint64 generation = ++m_watchGeneration;
    // The returned task is not kept; the coroutine runs on by itself, which is why it guards its
    // own access to the client.
    watchLoop(generation, std::move(clock));
}

void MobilePairingV2AdminClient::stopWatching()
{
    m_watching = false;
    // Raised before the stream is closed, so a loop resumed by that closing already finds itself
    // unwanted and does not reconnect.
    ++m_watchGeneration;
    // The request in progress ends now; the loop sees it is no longer wanted.
    m_stream->close();
    m_stream->deleteLater();
    // A later watch gets a fresh transfer and does not reuse the closed one, which the old loop
    // may still be waiting on.
    m_stream = new LoopbackTransfer(this);
}

void MobilePairingV2AdminClient::close()
{
    // Set first, and not cleared here again, so calls still waiting for headers are refused once
    // they resume.
    m_closed = true;
    stopWatching();
    // Direct children include the transfers that call() created, so requests in progress end along
    // with the stream.
    for (LoopbackTransfer *t : findChildren<LoopbackTransfer *>(Qt::FindDirectChildrenOnly))
        t->close();
}

QCoro::Task<void> MobilePairingV2AdminClient::watchLoop(quint64 generation, PairingClock clock)
{
    QPointer<MobilePairingV2AdminClient> self(this);
    // The client pointer is tested first, since the other two tests read its members. This must be
    // asked after each wait before the client is used again.
    const auto wanted = [&] { return self && self->m_watchGeneration == generation && !self->m_closed; };
    while (wanted()) {
        const auto started = clock.now();
        bool ended = false;
        try {
            auto opening = openLibraryScopedRequest(uri(QStringLiteral("/api/pairing-v2/events")), m_libraryId, m_headers);
            const QNetworkRequest request = co_await opening;
            if (!wanted())
                co_return;
            // Held separately from m_stream because stopWatching() puts a new transfer there while
            // this loop may still be reading from the old one.
            QPointer<LoopbackTransfer> stream = m_stream;
            // Emitted on each attempt, just before the request goes out, so it does not mean that
            // the engine has answered.
            emit streamOpened();
            LoopbackTransfer::Limits limits = limitsOf(kStreamSilence);
            limits.maxBytes = 0;
            int status = 0;
            auto reading = stream->sendReadingLines(
                {.method = "GET", .request = request, .body = {}, .uploadPath = {}}, limits, {}, [&](const QByteArray &line) {
                    if (!wanted())
                        return true;
                    // Other lines, such as keep-alives and the blank lines between events, cause
                    // no signal; the content after "data:" is not read, as the notice only says
                    // that something changed.
                    if (pairingNoticeLine(line))
                        emit changeNotice();
                    return false;
                });
            const LoopbackTransfer::Reply reply = co_await reading;
            status = reply.status;
            // A stream that finishes with another status counts as failed, and so waits before the
            // next attempt however long it lasted.
            ended = status == 200;
        } catch (const std::exception &) {
            ended = false;
        }
        if (!wanted())
            co_return;
        // A stream that ended after a while is reopened at once; one that ended at once, or
        // failed, waits first, so a server that closes at once is not asked without pause.
        if (!ended || clock.now() - started < kRetryPause) {
            // The loop condition runs right after this pause, so a stop or close during it ends
            // the watch without another request.
            auto pause = clock.sleep(kRetryPause);
            co_await pause;
        }
    }
}
