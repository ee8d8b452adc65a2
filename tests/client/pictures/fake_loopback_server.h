// A loopback HTTP server for what the engine cannot be made to answer: it resolves every library
// to one id and answers the preview route as the test says (a status, a redirect, or nothing at all).
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

class FakeLoopbackServer : public QTcpServer {
public:
    // 0: read the request and never answer.
    int previewStatus = 500;
    QByteArray location;
    // The preview's answer is written this long after the request came.
    int answerDelayMs = 0;
    int previewRequests = 0;
    int requests = 0;
    QList<QByteArray> requestHeads;

    FakeLoopbackServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    while (buffer->contains("\r\n\r\n")) {
                        const qsizetype end = buffer->indexOf("\r\n\r\n") + 4;
                        const QByteArray head = buffer->left(end);
                        buffer->remove(0, end);
                        answer(socket, head);
                    }
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

private:
    void answer(QTcpSocket *socket, const QByteArray &head)
    {
        ++requests;
        requestHeads.append(head);
        const QByteArray line = head.left(head.indexOf("\r\n"));
        int status = 200;
        QByteArray body;
        QByteArray extra;
        if (line.contains("/api/libraries/resolve")) {
            body = R"({"library_id":"lib-fake"})";
        } else {
            ++previewRequests;
            status = previewStatus;
            if (status == 0)
                return;
            if (!location.isEmpty())
                extra = "Location: " + location + "\r\n";
        }
        const QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n" + extra +
                      "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        if (answerDelayMs > 0 && !line.contains("/api/libraries/resolve"))
            QTimer::singleShot(answerDelayMs, socket, [socket, response] { socket->write(response); });
        else
            socket->write(response);
    }
};
