// One client of the engine's loopback API for a feature's requests: each request bounded in
// time (until it is sent, until the reply's head, and between two pieces of its body or of an
// upload), its body capped, a caller's check run before every piece is kept (a library switch
// stops it there), read whole, piece by piece or line by line, a file streamed as the body, and
// every request still running aborted by `close`. Requests are opened by the caller
// (`openLibraryScopedRequest`), so the library's headers are theirs.
#pragma once

#include "core/utils/app_exception.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// A transfer that failed; `kind` says how (the text is what a user is shown).
class LoopbackFailure : public AppException {
public:
    // unsent: the request was not out within the send time (no connection, or none taking it).
    enum class Kind { state, timeout, format, http, network, unsent };
    LoopbackFailure(Kind kind, QString message) : AppException(std::move(message)), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Splits a byte stream into lines ending at LF, CR or CR LF, also when a CR LF falls between two
// pieces; the last line is given by `finish` even without an ending.
class LoopbackLineSplitter {
public:
    QList<QByteArray> feed(const QByteArray &bytes);
    std::optional<QByteArray> finish();

private:
    QByteArray m_pending;
    bool m_afterCr = false;
};

class LoopbackTransfer : public QObject {
    Q_OBJECT

public:
    struct Limits {
        std::chrono::milliseconds send{10000};    // until the request is out (connected and written)
        std::chrono::milliseconds head{15000};    // then until the reply's status and headers
        std::chrono::milliseconds silence{15000}; // between two pieces of the body (or of an upload)
        qint64 maxBytes = 0;                      // of the reply body kept; 0: no cap
        QString capMessage;                       // the format failure past the cap
    };
    struct Request {
        QByteArray method = "GET";
        QNetworkRequest request;
        QByteArray body;
        // When set, the body is this file, streamed from disk (the body bytes are then unused).
        QString uploadPath;
    };
    struct Reply {
        int status = 0;
        QByteArray body;
    };
    // Runs before every piece of the body is kept; throws to stop the request.
    using Check = std::function<void()>;
    // Every line of the body in turn; true stops the reading.
    using LineSink = std::function<bool(const QByteArray &line)>;

    explicit LoopbackTransfer(QObject *parent = nullptr);
    ~LoopbackTransfer() override;

    // The whole reply, its body within the cap.
    QCoro::Task<Reply> send(Request request, Limits limits, Check check = {});
    // The reply's body handed on line by line; the answer holds the status and no body.
    QCoro::Task<Reply> sendReadingLines(Request request, Limits limits, Check check, LineSink lines);

    // Aborts every request still running; a later request fails at once (state failure).
    void close();
    bool isClosed() const { return m_closed; }
    // The failure every request gets once closed.
    void setClosedMessage(QString message) { m_closedMessage = std::move(message); }

private:
    QCoro::Task<Reply> run(Request request, Limits limits, Check check, LineSink lines);

    QNetworkAccessManager *m_network = nullptr;
    QSet<QNetworkReply *> m_running;
    bool m_closed = false;
    QString m_closedMessage = QStringLiteral("The request was closed");
};
