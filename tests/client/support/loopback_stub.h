// A loopback API server whose answers a test scripts by "METHOD path": status and body, a body
// sent in two halves with something done between them, or no answer at all. Every request's
// head is kept; a path not scripted answers 404 with "{}".
#pragma once

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>

namespace quonta_test {

struct Scripted {
    int status = 200;
    QByteArray body;
    // Sent after the first half of the body, before the rest.
    std::function<void()> midway;
    // Reads the request and never answers.
    bool silent = false;
};

class StubServer : public QTcpServer {
public:
    QHash<QByteArray, Scripted> answers; // by "METHOD path"
    QList<QByteArray> heads;

    StubServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0 || buffer->isEmpty())
                        return;
                    const QByteArray head = buffer->left(end);
                    buffer->clear();
                    heads.append(head);
                    const QList<QByteArray> first = head.split('\r').first().split(' ');
                    const QByteArray path = first.value(1).split('?').first();
                    const Scripted answer = answers.value(first.value(0) + ' ' + path, Scripted{404, "{}", {}});
                    if (answer.silent)
                        return;
                    socket->write("HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
                                  QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n");
                    const qsizetype half = answer.midway ? answer.body.size() / 2 : answer.body.size();
                    socket->write(answer.body.left(half));
                    socket->flush();
                    if (!answer.midway) {
                        socket->disconnectFromHost();
                        return;
                    }
                    const QByteArray rest = answer.body.mid(half);
                    QTimer::singleShot(50, socket, [socket, rest, midway = answer.midway] {
                        midway();
                        socket->write(rest);
                        socket->disconnectFromHost();
                    });
                });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    // The paths asked for, as "METHOD path?query".
    QStringList asked() const
    {
        QStringList out;
        for (const QByteArray &head : heads) {
            const QList<QByteArray> first = head.split('\r').first().split(' ');
            out << QString::fromLatin1(first.value(0) + ' ' + first.value(1));
        }
        return out;
    }
};

} // namespace quonta_test
