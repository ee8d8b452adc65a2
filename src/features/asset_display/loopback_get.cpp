/*
 * Sends GET requests to the engine and reduces the outcome to a LoopbackReply.
 * fetchForCurrentLibrary() notes the library, has the request opened with its headers, sends it
 * and checks the library again before handing the answer on.
 */
#include "loopback_get.h"

#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/services/library_scoped_request.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

QCoro::Task<LoopbackReply> sendLoopbackGet(QNetworkAccessManager *network, QNetworkRequest request)
{
    LoopbackReply answer;
    if (!network) {
        answer.error = QStringLiteral("No network access");
        co_return answer;
    }
    request.setTransferTimeout(15000);
    QNetworkReply *reply = network->get(request);
    QPointer<QNetworkReply> guard(reply);
    // The reply may be deleted while this coroutine is suspended, so the guard is checked before
    // the pointer is used again.
    co_await qCoro(reply).waitForFinished(std::chrono::seconds(20));
    if (!guard) {
        answer.error = QStringLiteral("The request went away");
        co_return answer;
    }
    reply->deleteLater();
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The network error is consulted only for status 200, because a status such as 404 sets one
    // too and must still reach the caller as 404.
    if (!reply->isFinished() || answer.status == 0 || (answer.status == 200 && reply->error() != QNetworkReply::NoError)) {
        reply->abort();
        answer.status = 0;
        answer.error = reply->errorString();
    } else if (answer.status >= 200 && answer.status < 300) {
        answer.body = reply->readAll();
    }
    co_return answer;
}

QCoro::Task<LoopbackReply> fetchForCurrentLibrary(AppScope &scope, QUrl url, LoopbackSend send, QNetworkAccessManager *network)
{
    // The manager may go away while the request is being opened; the guard then yields null, which
    // sendLoopbackGet() answers with an error.
    const QPointer<QNetworkAccessManager> networkGuard(network);
    if (!url.isValid())
        co_return LoopbackReply{};
    const QString libraryId = engineCurrentLibraryId();
    auto open = openCurrentLibraryRequest(url, RuntimeScope::of(scope).desktopSessions()->headersSource());
    QNetworkRequest request = co_await open;
    LoopbackReply reply;
    if (send) {
        auto answer = send(request);
        reply = co_await answer;
    } else {
        auto sending = sendLoopbackGet(networkGuard.data(), request);
        reply = co_await sending;
    }
    // An answer fetched for the earlier library must not be shown in the new one.
    if (engineCurrentLibraryId() != libraryId)
        throw std::runtime_error("Library binding expired");
    co_return reply;
}
