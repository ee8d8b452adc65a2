/*
 * Ties one LoopbackTransfer to one library id by running the same check around the transfer's
 * steps. `open` produces a request carrying the library's headers, which the caller passes to
 * `send` or `sendReadingLines`; both give `check` to the transfer as its per-piece guard. The
 * binding rests on two things, the closed flag and the engine's current id, and closing is final.
 */
#include "core/services/library_bound_loopback.h"

#include <QCoreApplication>
#include <QUrl>

LibraryBoundLoopback::LibraryBoundLoopback(QString baseUrl, QString libraryId, Engine engine, QString expiredMessage)
    : m_baseUrl(std::move(baseUrl)), m_libraryId(std::move(libraryId)), m_engine(std::move(engine)),
      m_expired(std::move(expiredMessage)), m_transfer(new LoopbackTransfer())
{
    // Empty sources are replaced here because calling an empty std::function throws; later code
    // calls them untested.
    if (!m_engine.currentLibraryId)
        m_engine.currentLibraryId = engineCurrentLibraryId;
    if (!m_engine.headers)
        m_engine.headers = desktopLibraryHeaders;
    m_transfer->setClosedMessage(m_expired);
}

LibraryBoundLoopback::~LibraryBoundLoopback()
{
    // Aborts first; the deferred delete below then lets handlers of the transfer still on the
    // stack unwind before it goes.
    close();
    // Once the application object is going, its queue of events is being emptied under a lock
    // (a client can go with an event that held it): posting one more would wait for ever.
    if (QCoreApplication::closingDown())
        delete m_transfer;
    else
        m_transfer->deleteLater();
}

void LibraryBoundLoopback::close()
{
    // Set before the aborts, which can resume a waiting coroutine at once; a check made from there
    // must already see the client closed.
    m_closed = true;
    m_transfer->close();
}

void LibraryBoundLoopback::check() const
{
    QString current;
    try {
        // A throwing engine counts as having no library: the id stays empty and differs from a
        // non-empty bound id.
        current = m_engine.currentLibraryId();
    } catch (const std::exception &) {
        current.clear(); // the engine is not running
    }
    if (m_closed || current != m_libraryId)
        throw LoopbackFailure(LoopbackFailure::Kind::state, m_expired);
}

QCoro::Task<LoopbackTransfer::Request> LibraryBoundLoopback::open(QByteArray method, QString path, QString query)
{
    check();
    QUrl url(m_baseUrl);
    url.setPath(path, QUrl::TolerantMode);
    if (!query.isEmpty())
        url.setQuery(query);
    auto opening = openLibraryScopedRequest(url, m_libraryId, m_engine.headers);
    LoopbackTransfer::Request request;
    request.method = std::move(method);
    request.request = co_await opening;
    check();
    co_return request;
}

QCoro::Task<LoopbackTransfer::Reply> LibraryBoundLoopback::send(LoopbackTransfer::Request request, LoopbackTransfer::Limits limits)
{
    auto sending = m_transfer->send(std::move(request), std::move(limits), [this] { check(); });
    const LoopbackTransfer::Reply reply = co_await sending;
    // An empty body never triggers the per-piece guard, and the library may switch after the last
    // piece; this check covers both.
    check();
    co_return reply;
}

QCoro::Task<LoopbackTransfer::Reply> LibraryBoundLoopback::sendReadingLines(LoopbackTransfer::Request request, LoopbackTransfer::Limits limits,
                                                                           LoopbackTransfer::LineSink lines)
{
    auto sending = m_transfer->sendReadingLines(std::move(request), std::move(limits), [this] { check(); }, std::move(lines));
    const LoopbackTransfer::Reply reply = co_await sending;
    check();
    co_return reply;
}
