// A local http server for loading tests: it answers every request with the status and body
// the test sets, and counts the requests.
#pragma once

#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

// Listens on a loopback port picked by the system and answers from its thread's event loop, so a
// test must keep that loop running while it waits for a reply. The status and body are read as a
// request arrives, so a change to them applies from the next request on. Each reply ends its
// connection.
class TinyHttpServer : public QObject {
public:
    int status = 200;
    QByteArray body;
    int requests = 0;

    TinyHttpServer()
    {
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    ++requests;
                    socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: image/webp\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                // The socket frees itself once the connection is down, after the pending reply has
                // been written out.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }

private:
    QTcpServer server;
};
