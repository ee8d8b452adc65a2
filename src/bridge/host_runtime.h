// The host side of the engine's message ports: native code posts byte messages to a
// 64-bit port number from any thread, and they are handed to the port's handler on the
// UI thread in the order they were posted.
#pragma once

#include "quonta_bridge.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class HostRuntime {
public:
    using Handler = std::function<void(const QByteArray &)>;

    // The process-wide runtime. Its first use must happen on the UI thread.
    static HostRuntime &instance();

    // A one-shot port closes itself when its first message is delivered.
    qint64 openPort(const QString &name, Handler handler, bool oneShot = false);
    void closePort(qint64 port);
    bool isOpen(qint64 port) const;
    qsizetype openPortCount() const;
    QString portName(qint64 port) const;

    // Callable from any thread; copies the message. False when the port is not open.
    bool post(qint64 port, const QuontaHostMessage *message);
    static bool postObject(int64_t port, void *message);
    QuontaHostApi *hostApi() { return &m_hostApi; }

private:
    HostRuntime();
    void deliver(qint64 port, const QByteArray &bytes);

    struct Port {
        QString name;
        Handler handler;
        bool oneShot = false;
    };
    mutable QMutex m_mutex;
    QHash<qint64, Port> m_ports;
    qint64 m_nextPort;
    QPointer<QObject> m_receiver;
    QuontaHostApi m_hostApi;
};
