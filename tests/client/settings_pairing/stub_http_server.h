// A loopback HTTP server of the test's own that answers each request as the test says: a whole
// reply, a stream kept open until the test ends it, or nothing at all.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

// Listens on a loopback port and turns requests into the answers the test asks for, all in the
// test's own event loop, with no thread. Bytes are collected per socket until a header block is
// complete; then the request line is recorded and passed to the answer callback. Its Answer leads
// to a full reply and a close, to a socket kept among the open streams, or to silence. Streams get
// chunks from sendToStreams until endStreams closes them, so set the callback before the client
// sends.
class StubHttpServer : public QObject {
    Q_OBJECT

public:
    enum class Mode { reply, openStream, silent };
    struct Answer {
        Mode mode = Mode::reply;
        int status = 200;
        QByteArray body;
    };
    // Decides the answer from the request line ("GET /path HTTP/1.1").
    std::function<Answer(const QByteArray &requestLine)> answer = [](const QByteArray &) { return Answer{}; };

    // No port is given, so the system picks a free one, which port() reports.
    StubHttpServer() { m_server.listen(QHostAddress::LocalHost); connect(&m_server, &QTcpServer::newConnection, this, &StubHttpServer::accept); }
    int port() const { return m_server.serverPort(); }
    const QList<QByteArray> &requestLines() const { return m_lines; }

    // Sends a piece of an open stream to every open stream.
    void sendToStreams(const QByteArray &text)
    {
        // One chunk per call: the size in hex, then the text, so 26 bytes are announced as 1a. The
        // text must not be empty, because a chunk of size 0 ends the body.
        for (const auto &s : m_streams)
            if (s)
                s->write(QByteArray::number(text.size(), 16) + "\r\n" + text + "\r\n");
    }
    void endStreams()
    {
        for (const auto &s : m_streams)
            if (s) {
                s->write("0\r\n\r\n");
                s->disconnectFromHost();
            }
        m_streams.clear();
    }
    int openStreams() const
    {
        int n = 0;
        for (const auto &s : m_streams)
            n += s && s->state() == QAbstractSocket::ConnectedState;
        return n;
    }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            auto *buffer = new QByteArray;
            // The buffer lives exactly as long as its socket.
            connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const int end = buffer->indexOf("\r\n\r\n");
                // A header block may arrive in several reads; until its blank line is there, the
                // bytes wait in the buffer.
                if (end < 0)
                    return;
                const QByteArray line = buffer->left(buffer->indexOf("\r\n"));
                buffer->clear();
                m_lines.append(line);
                const Answer a = answer(line);
                if (a.mode == Mode::silent)
                    return;
                if (a.mode == Mode::openStream) {
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n");
                    m_streams.append(socket);
                    return;
                }
                socket->write("HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
                              QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body);
                socket->disconnectFromHost();
            });
        }
    }

    QTcpServer m_server;
    QList<QByteArray> m_lines;
    QList<QPointer<QTcpSocket>> m_streams;
};
