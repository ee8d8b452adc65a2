/*
 * Runs each HTTP request as one coroutine and turns the reply's signals into awaited steps. Both
 * public send forms go through `run`, which starts the request, waits for it to go out and for the
 * head, then reads the body piece by piece. Between steps ReplyMoved suspends the coroutine until
 * ReplyWatch sees a signal or its timer fires. A piece passes the caller's check and then joins
 * the body or goes through LoopbackLineSplitter to the line sink. The set of running replies lets
 * `close` abort them; as the transfer or a reply can vanish during a wait, `run` tests guarded
 * pointers to both afterwards.
 */
#include "core/services/loopback_transfer.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <coroutine>

// A CR ends its line at once and the flag, kept between calls, swallows an LF that follows.
// Feeding "a\r" and then "\nb\n" gives "a" and then "b", with no empty line between; a real blank
// line does come out as an empty one.
QList<QByteArray> LoopbackLineSplitter::feed(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    for (const char c : bytes) {
        if (m_afterCr) {
            m_afterCr = false;
            if (c == '\n')
                continue; // the LF of a CR LF
        }
        if (c == '\n' || c == '\r') {
            lines.append(m_pending);
            m_pending.clear();
            m_afterCr = c == '\r';
            continue;
        }
        m_pending.append(c);
    }
    return lines;
}

std::optional<QByteArray> LoopbackLineSplitter::finish()
{
    // A stream that ended with a line ending has nothing pending, so no extra empty line is
    // reported.
    if (m_pending.isEmpty())
        return std::nullopt;
    QByteArray last = m_pending;
    m_pending.clear();
    return last;
}

namespace {

// Suspends until the reply moves (data, its head, the end, upload progress) or `wait` passes;
// answers whether it moved. The awaiter is copied into the coroutine's wait, so its state
// lives in an object of its own.
class ReplyWatch : public QObject {
public:
    ReplyWatch(QNetworkReply *reply, std::chrono::milliseconds wait) : m_reply(reply), m_wait(wait) {}

    void start(std::coroutine_handle<> handle)
    {
        m_handle = handle;
        const auto wake = [this] { resume(true); };
        connect(m_reply, &QNetworkReply::readyRead, this, wake);
        connect(m_reply, &QNetworkReply::finished, this, wake);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, wake);
        connect(m_reply, &QNetworkReply::requestSent, this, wake);
        connect(m_reply, &QNetworkReply::uploadProgress, this, wake);
        // Destruction wakes the coroutine too and counts as movement, so whoever awaited must test
        // the reply again.
        connect(m_reply, &QObject::destroyed, this, wake);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { resume(false); });
        m_timer.start(m_wait);
    }
    bool moved() const { return m_moved; }
    QNetworkReply *reply() const { return m_reply; }

private:
    void resume(bool moved)
    {
        if (!m_handle)
            return;
        m_moved = moved;
        m_timer.stop();
        if (m_reply)
            disconnect(m_reply, nullptr, this, nullptr);
        // The handle is taken out first, so a further signal finds it empty and cannot resume the
        // coroutine twice. Resuming may release the last reference to this watch; touch no member
        // after it.
        auto handle = std::exchange(m_handle, {});
        handle.resume();
    }

    QPointer<QNetworkReply> m_reply;
    std::chrono::milliseconds m_wait;
    QTimer m_timer;
    std::coroutine_handle<> m_handle;
    // Starts true because a wait on a finished or vanished reply never suspends, and must not read
    // as a timeout.
    bool m_moved = true;
};

struct ReplyMoved {
    std::shared_ptr<ReplyWatch> watch;
    ReplyMoved(QNetworkReply *reply, std::chrono::milliseconds wait) : watch(std::make_shared<ReplyWatch>(reply, wait)) {}
    bool await_ready() const { return !watch->reply() || watch->reply()->isFinished(); }
    void await_suspend(std::coroutine_handle<> handle) { watch->start(handle); }
    bool await_resume() const { return watch->moved(); }
};

// The status is set once the head has arrived. A connection that fails earlier never gets one, so
// waits on this also end when the reply finishes.
bool headKnown(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

} // namespace

LoopbackTransfer::LoopbackTransfer(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this))
{
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

LoopbackTransfer::~LoopbackTransfer()
{
    close();
}

void LoopbackTransfer::close()
{
    m_closed = true;
    // Iterates over a copy: an abort can resume the request's coroutine at once, and its cleanup
    // removes the reply from `m_running`.
    const auto running = m_running;
    for (QNetworkReply *reply : running)
        reply->abort();
}

QCoro::Task<LoopbackTransfer::Reply> LoopbackTransfer::send(Request request, Limits limits, Check check)
{
    return run(std::move(request), std::move(limits), std::move(check), {});
}

QCoro::Task<LoopbackTransfer::Reply> LoopbackTransfer::sendReadingLines(Request request, Limits limits, Check check, LineSink lines)
{
    return run(std::move(request), std::move(limits), std::move(check), std::move(lines));
}

QCoro::Task<LoopbackTransfer::Reply> LoopbackTransfer::run(Request request, Limits limits, Check check, LineSink lines)
{
    if (m_closed)
        throw LoopbackFailure(LoopbackFailure::Kind::state, m_closedMessage);
    QPointer<LoopbackTransfer> self(this);
    // Declared before `cleanup` and so destroyed after it: the reply is aborted while the file it
    // reads still exists.
    std::unique_ptr<QFile> upload;
    QNetworkReply *raw = nullptr;
    const bool uploading = !request.uploadPath.isEmpty();
    if (uploading) {
        upload = std::make_unique<QFile>(request.uploadPath);
        if (!upload->open(QIODevice::ReadOnly))
            throw LoopbackFailure(LoopbackFailure::Kind::network, upload->errorString());
        raw = m_network->sendCustomRequest(request.request, request.method, upload.get());
    } else if (request.body.isEmpty() && request.method == "GET") {
        raw = m_network->get(request.request);
    } else {
        raw = m_network->sendCustomRequest(request.request, request.method, request.body);
    }
    QPointer<QNetworkReply> reply(raw);
    m_running.insert(raw);
    // Runs on every way out, exceptions included. `raw` serves just as the key in the set and is
    // not dereferenced here, as the reply may already be gone.
    struct Cleanup {
        QPointer<LoopbackTransfer> owner;
        QNetworkReply *raw;
        QPointer<QNetworkReply> reply;
        ~Cleanup()
        {
            if (owner)
                owner->m_running.remove(raw);
            if (reply) {
                if (!reply->isFinished())
                    reply->abort();
                reply->deleteLater();
            }
        }
    } cleanup{self, raw, reply};

    const auto closedOrGone = [&] {
        if (!self || self->m_closed || !reply)
            throw LoopbackFailure(LoopbackFailure::Kind::state, self ? self->m_closedMessage : QStringLiteral("The request was closed"));
    };
    const auto timedOut = [] { throw LoopbackFailure(LoopbackFailure::Kind::timeout, QStringLiteral("The engine did not answer in time")); };
    using Clock = std::chrono::steady_clock;
    // An upload moves while its bytes go out, so its whole body counts as sending, step by step.
    const auto waitUntil = [&](auto done, std::chrono::milliseconds budget, bool rolling) -> QCoro::Task<void> {
        // A fixed deadline is not extended by signals: with a budget of 10000 ms, one at 4000 ms
        // leaves 6000 ms for the next wait. A rolling one gives the whole budget again after each
        // movement.
        auto deadline = Clock::now() + budget;
        while (!done()) {
            closedOrGone();
            // A finished reply ends the wait even with the condition unmet; the error is judged
            // after the waits.
            if (reply->isFinished())
                co_return;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                timedOut();
            ReplyMoved moved(reply.data(), left);
            const bool any = co_await moved;
            if (!any)
                timedOut();
            if (rolling)
                deadline = Clock::now() + budget;
        }
    };

    if (uploading) {
        auto sent = waitUntil([&] { return !reply || headKnown(reply); }, limits.silence, true);
        co_await sent;
    } else {
        // First the request out (connected and written), then the reply's head.
        auto written = std::make_shared<bool>(false);
        // Connected before the watches, and slots run in connection order, so the flag is set when
        // the woken coroutine tests it. It is shared because the connection lives with the reply,
        // which can outlast this coroutine.
        connect(raw, &QNetworkReply::requestSent, raw, [written] { *written = true; });
        try {
            auto sending = waitUntil([&] { return !reply || *written || headKnown(reply); }, limits.send, false);
            co_await sending;
        } catch (const LoopbackFailure &failure) {
            // A close or another failure while sending keeps its own kind; a timeout alone becomes
            // `unsent`.
            if (failure.kind() != LoopbackFailure::Kind::timeout)
                throw;
            throw LoopbackFailure(LoopbackFailure::Kind::unsent, QStringLiteral("The request could not be sent in time"));
        }
        auto head = waitUntil([&] { return !reply || headKnown(reply); }, limits.head, false);
        co_await head;
    }
    closedOrGone();
    // With a head present an error waits until the body has been read, so an HTTP error's status
    // and text can still be answered.
    if (reply->error() != QNetworkReply::NoError && !headKnown(reply))
        throw LoopbackFailure(LoopbackFailure::Kind::network, reply->errorString());

    Reply answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    LoopbackLineSplitter splitter;
    bool stopped = false;
    const auto keep = [&](const QByteArray &piece) {
        if (check)
            check();
        if (lines) {
            for (const QByteArray &line : splitter.feed(piece)) {
                // Once the sink answers true, the remaining lines of the piece are dropped and the
                // cleanup aborts a reply still running.
                if (lines(line)) {
                    stopped = true;
                    return;
                }
            }
            return;
        }
        // The cap fails the request instead of cutting the body: with 10 allowed and 8 held, a
        // piece of 2 fits and one of 3 throws. Line reading returned above, so it has no cap.
        if (limits.maxBytes > 0 && answer.body.size() + piece.size() > limits.maxBytes)
            throw LoopbackFailure(LoopbackFailure::Kind::format, limits.capMessage.isEmpty() ? QStringLiteral("The reply is too large") : limits.capMessage);
        answer.body += piece;
    };
    while (!stopped) {
        closedOrGone();
        // Bytes are drained before the finished test, since a reply can finish with data still
        // unread.
        if (reply->bytesAvailable() > 0) {
            keep(reply->read(qMax<qint64>(reply->bytesAvailable(), 1)));
            continue;
        }
        if (reply->isFinished())
            break;
        ReplyMoved moved(reply.data(), limits.silence);
        if (!co_await moved)
            timedOut();
    }
    closedOrGone();
    // Codes from ContentAccessDenied upwards include those Qt derives from HTTP statuses, so a 404
    // is answered with its status and body. Lower codes are connection or proxy failures, where
    // the body may be incomplete.
    if (!stopped && reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied)
        throw LoopbackFailure(LoopbackFailure::Kind::network, reply->errorString());
    if (!stopped && lines) {
        // The unterminated last line gets its own check; the sink's answer is ignored as nothing
        // is left to read.
        if (auto last = splitter.finish()) {
            if (check)
                check();
            lines(*last);
        }
    }
    co_return answer;
}
