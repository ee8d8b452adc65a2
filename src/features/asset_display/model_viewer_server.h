// The 3D viewer's own origin: a small HTTP server on 127.0.0.1 (a port the system picks) that
// serves the viewer page, the model component's script, and relays the model and an access
// check from the engine with the library's headers, so those headers never reach the page.
// Requests beyond the page and the script need the random token only the page knows; every
// answer refuses caching and embedding. One server per open 3D preview; it closes itself after
// its lifetime (8 hours) at the latest.
#pragma once

#include "core/services/library_scoped_request.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QTcpServer;
class QTcpSocket;

class BrowserModelViewer : public QObject {
    Q_OBJECT

public:
    struct Setup {
        QUrl modelUri;  // the engine's model bytes (GLB)
        QUrl accessUri; // the asset's record: its status decides whether the page may go on
        std::function<QCoro::Task<LibraryHeaders>()> headers; // asked anew for each relay
        std::function<bool()> isCurrent; // the preview that started the server still wants it
        QHash<QString, QString> messages; // "loading", "accessEnded", "controls", "unsupported", "failed", "noWebGl"
        QByteArray script;                // the model component's script
        std::chrono::milliseconds lifetime = std::chrono::hours(8);
        std::chrono::milliseconds connectTimeout = std::chrono::seconds(10);
        std::chrono::milliseconds headTimeout = std::chrono::seconds(30);
    };

    // Refuses (std::invalid_argument "Model source must be local") a source or check that is not
    // plain http on 127.0.0.1, and (std::logic_error "Library changed") a check already false; a
    // failed bind throws std::runtime_error.
    static std::unique_ptr<BrowserModelViewer> start(Setup setup);
    ~BrowserModelViewer() override;

    // The page's address, the token as its fragment.
    QUrl uri() const;
    quint16 port() const { return m_port; }
    bool isClosed() const { return m_closed; }
    // Stops listening, drops open connections and aborts relays; any number of times.
    void close();

    // The viewer page with the messages in (every "<" escaped so no text can end the script).
    static QByteArray pageWith(const QHash<QString, QString> &messages);
    // The messages as the page's script reads them: a JSON object, every "<" escaped.
    static QByteArray messagesJson(const QHash<QString, QString> &messages);
    // The language changed: the page asked again gets these.
    void setMessages(QHash<QString, QString> messages) { m_setup.messages = std::move(messages); }

signals:
    void closed();

private:
    explicit BrowserModelViewer(Setup setup);
    void accept();
    QCoro::Task<void> handle(QTcpSocket *socket);
    QCoro::Task<void> relay(QPointer<QTcpSocket> socket, bool model);
    bool live() const;

    Setup m_setup;
    QTcpServer *m_server = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    QTimer m_lifetime;
    QByteArray m_token;
    quint16 m_port = 0;
    bool m_closed = false;
};
