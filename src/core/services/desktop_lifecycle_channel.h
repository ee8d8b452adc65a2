// The method channel "quonta/windows_lifecycle" between a window process and its native
// runner: the process invokes the runner's methods, the runner calls the process's handler.
// On this platform the runner is the in-process DesktopNativeRunner below.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <stdexcept>

class QLocalServer;

// The runner does not answer a method.
class LifecycleChannelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DesktopLifecycleChannel : public QObject {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("quonta/windows_lifecycle");
    using Handler = std::function<QCoro::Task<QVariant>(QString method, QVariant arguments)>;

    using QObject::QObject;

    // Process → runner; throws LifecycleChannelError for a method the runner does not have.
    virtual QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) = 0;

    // Runner → process. Calls that arrive without a handler are answered empty.
    void setMethodCallHandler(Handler handler) { m_handler = std::move(handler); }
    bool hasMethodCallHandler() const { return bool(m_handler); }
    QCoro::Task<QVariant> callHandler(QString method, QVariant arguments = {});

private:
    Handler m_handler;
};

// The runner of a window process: acknowledges readiness, ends the process on request, hands
// the session's end to the process and relays a global quit to the other window processes of
// the user through local sockets in the user's private runtime folder.
class DesktopNativeRunner : public DesktopLifecycleChannel {
    Q_OBJECT
public:
    explicit DesktopNativeRunner(QObject *parent = nullptr);
    ~DesktopNativeRunner() override;

    // Starts listening for the other processes' messages; false when the socket cannot be made.
    bool start();
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) override;

    // Where every window process of the user keeps its socket.
    static QString socketDirectory();

private:
    void onPeerConnected();
    int broadcast(const QByteArray &line) const;

    QPointer<QLocalServer> m_server;
    QString m_socketPath;
};
