// A GET to the engine's loopback API as the detail viewer's previews send it: bounded in time,
// answered with the status and body, or status 0 with the network's reason when no whole answer
// came (a body cut short counts as none).
#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;

struct LoopbackReply {
    int status = 0;
    QByteArray body;
    QString error;
};

// Tests answer such requests themselves.
using LoopbackSend = std::function<QCoro::Task<LoopbackReply>(QNetworkRequest request)>;

// Sends `request` (already carrying the library's headers) through `network`.
QCoro::Task<LoopbackReply> sendLoopbackGet(QNetworkAccessManager *network, QNetworkRequest request);

class AppScope;
// A GET to the loopback API for the current library, with its headers from the scope's desktop
// sessions; `send` answers it instead of `network` when given. The library switching meanwhile
// fails it with "Library binding expired".
QCoro::Task<LoopbackReply> fetchForCurrentLibrary(AppScope &scope, QUrl url, LoopbackSend send, QNetworkAccessManager *network);
