#include "bridge/host_runtime.h"

#include <QCoreApplication>
#include <QRandomGenerator>

HostRuntime &HostRuntime::instance()
{
    // Never destroyed: engine threads may still post while the process tears down.
    static HostRuntime *runtime = new HostRuntime();
    return *runtime;
}

HostRuntime::HostRuntime()
    // Port numbers start at a random point so a stale number from another run never matches.
    : m_nextPort(qint64(QRandomGenerator::global()->bounded(1u << 30)) << 16 | 1)
    , m_receiver(new QObject())
    , m_hostApi{1, &HostRuntime::postObject}
{
    if (auto *app = QCoreApplication::instance()) {
        m_receiver->moveToThread(app->thread());
        QObject::connect(app, &QObject::destroyed, [this] {
            QMutexLocker lock(&m_mutex);
            m_ports.clear();
        });
    }
}

qint64 HostRuntime::openPort(const QString &name, Handler handler, bool oneShot)
{
    QMutexLocker lock(&m_mutex);
    const qint64 port = m_nextPort++;
    m_ports.insert(port, Port{name, std::move(handler), oneShot});
    return port;
}

void HostRuntime::closePort(qint64 port)
{
    QMutexLocker lock(&m_mutex);
    m_ports.remove(port);
}

bool HostRuntime::isOpen(qint64 port) const
{
    QMutexLocker lock(&m_mutex);
    return m_ports.contains(port);
}

qsizetype HostRuntime::openPortCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_ports.size();
}

QString HostRuntime::portName(qint64 port) const
{
    QMutexLocker lock(&m_mutex);
    return m_ports.value(port).name;
}

bool HostRuntime::post(qint64 port, const QuontaHostMessage *message)
{
    if (!message || message->kind != QUONTA_MESSAGE_BYTES || message->length < 0)
        return false;
    QByteArray bytes(reinterpret_cast<const char *>(message->bytes), qsizetype(message->length));
    QMutexLocker lock(&m_mutex);
    if (!m_ports.contains(port) || !m_receiver)
        return false;
    // Queued while holding the lock, so messages from different threads keep the order
    // in which their posts were accepted.
    QMetaObject::invokeMethod(
        m_receiver.data(), [this, port, bytes] { deliver(port, bytes); }, Qt::QueuedConnection);
    return true;
}

bool HostRuntime::postObject(int64_t port, void *message)
{
    return instance().post(port, static_cast<const QuontaHostMessage *>(message));
}

void HostRuntime::deliver(qint64 port, const QByteArray &bytes)
{
    Handler handler;
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_ports.find(port);
        if (it == m_ports.end())
            return; // closed meanwhile: the message is dropped
        handler = it->handler;
        if (it->oneShot)
            m_ports.erase(it);
    }
    handler(bytes);
}
