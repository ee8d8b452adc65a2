// A client of the engine's loopback API bound to one library for its whole life: every request
// is opened with that library's headers and fails with the owner's "binding expired" text once
// the client is closed or the engine's current library is another one, checked before it is
// sent, once it is opened, for every piece of its reply and after it, so a reply that arrives
// after a library switch is never used. The repositories of relationships, of the explorer and
// of the files imported to link are built on it.
#pragma once

#include "core/services/library_scoped_request.h"
#include "core/services/loopback_transfer.h"

#include <QCoroTask>
#include <QString>

class LibraryBoundLoopback {
public:
    struct Engine {
        CurrentLibraryIdSource currentLibraryId; // empty: the engine's
        LibraryHeadersSource headers;            // empty: the engine's
    };

    LibraryBoundLoopback(QString baseUrl, QString libraryId, Engine engine, QString expiredMessage);
    ~LibraryBoundLoopback();
    LibraryBoundLoopback(const LibraryBoundLoopback &) = delete;
    LibraryBoundLoopback &operator=(const LibraryBoundLoopback &) = delete;

    // Fails (state) once closed or once the engine's current library is another (or none).
    void check() const;
    // Aborts whatever still runs; every later request fails.
    void close();
    bool isClosed() const { return m_closed; }
    const QString &libraryId() const { return m_libraryId; }

    // A request to `path` (its segments encoded by the caller) with `query`, opened with the
    // library's headers.
    QCoro::Task<LoopbackTransfer::Request> open(QByteArray method, QString path, QString query = {});
    // Sent with the binding checked before every piece of the reply is kept.
    QCoro::Task<LoopbackTransfer::Reply> send(LoopbackTransfer::Request request, LoopbackTransfer::Limits limits);
    QCoro::Task<LoopbackTransfer::Reply> sendReadingLines(LoopbackTransfer::Request request, LoopbackTransfer::Limits limits,
                                                          LoopbackTransfer::LineSink lines);

private:
    QString m_baseUrl;
    QString m_libraryId;
    Engine m_engine;
    QString m_expired;
    LoopbackTransfer *m_transfer;
    bool m_closed = false;
};
