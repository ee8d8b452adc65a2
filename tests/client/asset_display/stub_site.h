// A web site on loopback for tests: every request gets the same status, type and body; the
// requests are counted.
#pragma once

#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// Listens on a loopback port from construction on and answers from socket signals, so a client
// gets its reply only while the event loop runs. The public fields are read when a request is
// answered, which lets a test change status or body between two requests. The connection is closed
// after its answer.
class StubSite : public QObject {
public:
    int status = 200;
    QByteArray type = "text/html";
    QByteArray body = "<html><head><title>Stub page</title></head><body style='background:#fff'><h1>A live page</h1></body></html>";
    int requests = 0;

    StubSite()
    {
        // Port 0 lets the system pick a free port; url() reads it back.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    if (!s->readAll().contains("\r\n\r\n"))
                        return;
                    ++requests;
                    s->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + type + "\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Closes only once the pending bytes are written, so the body is not cut.
                    s->disconnectFromHost();
                });
        });
    }
    QUrl url(const QString &path = QStringLiteral("/articles/quiet-rooms")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

private:
    QTcpServer m_server;
};
