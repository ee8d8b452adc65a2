/*
 * Fetches a web address into a newly made file from a coroutine that waits for one signal,
 * Transfer::done. The timers and the reply's handlers report trouble through `fail`, which records
 * the message and aborts the reply. The abort leads to the reply's finished signal like a normal
 * end does, so that handler is the one place where the wait is released. After it, fetch either
 * returns the path or removes the file and throws the recorded message.
 */
#include "relink_download.h"

#include "core/center_panel/center_control_bar.h"
#include "core/utils/app_exception.h"
#include "localization/app_localizations.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <memory>
#include <optional>

namespace {

// One transfer, from the request to its end; `done` once, with `failure` empty on success.
class Transfer : public QObject {
    Q_OBJECT
public:
    // The first failure recorded; the handlers do not replace it with a later one.
    QString failure;
    // Lets fetch skip the wait when the reply has ended before the wait began.
    bool finished = false;
signals:
    void done();
};

// Why an answer with this status is not the file; nothing for a success.
std::optional<QString> statusFailure(QNetworkReply *reply, const AppLocalizations &texts)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 200 && status <= 299)
        return std::nullopt;
    // A redirect that was not followed leads off the web.
    if (status >= 300 && status <= 399) {
        QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (target.isEmpty())
            target = QUrl::fromEncoded(reply->rawHeader("Location"));
        // The target may be relative: "/b.jpg" takes its scheme and host from the reply's own
        // address. A redirect that does lead to a web address falls through to the plain status
        // message.
        if (!isBrowserImportUrl(reply->url().resolved(target)))
            return texts.relinkUrlNotWeb();
    }
    return fillMessage(texts.relinkHttpStatus(), {{QStringLiteral("status"), QString::number(status)}});
}

} // namespace

bool isBrowserImportUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QString RelinkDownload::stagingFolder(const QString &libraryPath)
{
    return QDir(libraryPath).filePath(QStringLiteral("cache/incoming"));
}

QString RelinkDownload::extensionOf(const QUrl &url)
{
    const QString segment = url.path().section(QLatin1Char('/'), -1);
    const qsizetype dot = segment.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    // The point stays in the result and only the last one counts: "a.tar.gz" gives ".gz", while
    // "a.j-g" gives an empty text.
    const QString extension = segment.mid(dot);
    // Only a plain extension makes it into a file name.
    for (QChar c : extension.mid(1))
        if (!c.isLetterOrNumber())
            return {};
    return extension;
}

QCoro::Task<QString> RelinkDownload::fetch(QNetworkAccessManager *network, QUrl url, QString staging,
                                           std::function<void(qint64, qint64)> progress,
                                           std::function<const AppLocalizations &()> texts, RelinkDownloadOptions options)
{
    // Checked before the folder and the file are made, so a refused address leaves nothing on
    // disk.
    if (!isBrowserImportUrl(url))
        throw AppException(texts().relinkUrlNotWeb());
    if (!QDir().mkpath(staging))
        throw AppException(fillMessage(texts().relinkSaveFailed(), {{QStringLiteral("error"), staging}}));
    // A fresh name that nobody can guess, made by us alone: an existing file is never reused.
    const QString path = QDir(staging).filePath(QStringLiteral("relink_%1%2")
                                                    .arg(QUuid::createUuid().toString(QUuid::WithoutBraces), extensionOf(url)));
    auto file = std::make_shared<QFile>(path);
    // NewOnly makes the open fail if the path already exists.
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw AppException(fillMessage(texts().relinkSaveFailed(), {{QStringLiteral("error"), file->errorString()}}));

    QNetworkRequest request(url);
    // With this policy Qt holds each redirect until redirectAllowed is emitted, which the
    // redirected handler below does for web addresses only.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(options.silenceTimeoutMs);
    QPointer<QNetworkReply> reply = network->get(request);
    auto transfer = std::make_unique<Transfer>();
    Transfer *t = transfer.get();
    auto fail = [t, reply](QString message) {
        // Recorded before the abort is queued, because the abort itself ends the reply as
        // cancelled and would otherwise be reported as a timeout.
        if (t->failure.isEmpty())
            t->failure = std::move(message);
        // Not from inside the reply's own signal: it finishes from the event loop.
        if (reply)
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    QObject::connect(&connectTimer, &QTimer::timeout, t, [fail, texts] { fail(texts().relinkTimedOut()); });
    connectTimer.start(options.connectTimeoutMs);
    // Whichever comes first, the request sent or the answer's headers, ends the connect limit;
    // from then on the transfer timeout and the deadline apply.
    QObject::connect(reply, &QNetworkReply::requestSent, &connectTimer, &QTimer::stop);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &connectTimer, &QTimer::stop);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, t, [fail, texts] { fail(texts().relinkTooSlow()); });
    deadline.start(options.totalTimeoutMs);
    const auto tooLarge = [texts, options] {
        return fillMessage(texts().relinkTooLarge(), {{QStringLiteral("limit"), formatBytes(options.maxBytes)}});
    };
    // A length announced beyond the limit is refused before any of it is written.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, t, [reply, fail, tooLarge, options] {
        if (!reply)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A missing length reads as 0 and passes, so the received bytes are counted as well. An
        // answer that is not a success is left to the status check, which gives the more fitting
        // message.
        if (status >= 200 && status <= 299 && reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > options.maxBytes)
            fail(tooLarge());
    });
    QObject::connect(reply, &QNetworkReply::redirected, t, [reply, fail, texts](const QUrl &target) {
        if (isBrowserImportUrl(target) && reply)
            emit reply->redirectAllowed();
        else
            fail(texts().relinkUrlNotWeb());
    });
    // These two are captured by reference; they live in the coroutine's frame, which stays in
    // place while fetch waits.
    bool statusChecked = false;
    qint64 received = 0;
    QObject::connect(reply, &QNetworkReply::readyRead, t, [&, fail, texts, tooLarge] {
        // Data can still arrive between a failure and the queued abort; it is not written.
        if (!reply || !t->failure.isEmpty())
            return;
        // Checked once, at the first data, so the body of an error page does not get into the
        // file.
        if (!statusChecked) {
            statusChecked = true;
            if (const auto failure = statusFailure(reply, texts())) {
                fail(*failure);
                return;
            }
        }
        const QByteArray chunk = reply->readAll();
        // Tested before writing, so the file does not pass the limit: at a limit of 100 with 90
        // received, a chunk of 10 is written and one of 11 fails.
        if (received + chunk.size() > options.maxBytes) {
            fail(tooLarge());
            return;
        }
        if (file->write(chunk) != chunk.size()) {
            fail(fillMessage(texts().relinkSaveFailed(), {{QStringLiteral("error"), file->errorString()}}));
            return;
        }
        received += chunk.size();
        if (progress)
            progress(received, reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::finished, t, [t, reply, texts, &statusChecked] {
        if (reply && t->failure.isEmpty()) {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
                t->failure = texts().relinkTimedOut();
            else if (!statusChecked && status != 0 && statusFailure(reply, texts()))
                t->failure = *statusFailure(reply, texts());
            else if (reply->error() != QNetworkReply::NoError)
                t->failure = fillMessage(texts().relinkDownloadFailed(), {{QStringLiteral("error"), reply->errorString()}});
        }
        t->finished = true;
        emit t->done();
    });
    // If `done` was emitted already, waiting for it now would never end.
    if (!t->finished)
        co_await qCoro(t, &Transfer::done);
    connectTimer.stop();
    deadline.stop();
    // Deleted later, since this can run from inside the reply's own finished signal.
    if (reply)
        reply->deleteLater();
    // Writes out what is still buffered before the path is handed over.
    file->close();
    if (!t->failure.isEmpty()) {
        file->remove();
        throw AppException(t->failure);
    }
    co_return path;
}

#include "relink_download.moc"
