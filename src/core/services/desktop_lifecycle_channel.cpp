#include "core/services/desktop_lifecycle_channel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QSessionManager>
#include <QStandardPaths>
#include <QTimer>

Q_LOGGING_CATEGORY(lcRunner, "quonta.lifecycle.runner")

namespace {
const QString kRemoteQuit = QStringLiteral("remoteGlobalQuitRequested");
constexpr qint64 kMaxMessageBytes = 4096;
} // namespace

QCoro::Task<QVariant> DesktopLifecycleChannel::callHandler(QString method, QVariant arguments)
{
    if (!m_handler)
        co_return QVariant();
    co_return co_await m_handler(std::move(method), std::move(arguments));
}

DesktopNativeRunner::DesktopNativeRunner(QObject *parent)
    : DesktopLifecycleChannel(parent)
{
    // The session is ending (log-out, power-off): the process shuts down like a quit.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager &) { callHandler(QStringLiteral("systemShutdownRequested")); });
    }
}

DesktopNativeRunner::~DesktopNativeRunner()
{
    if (m_server)
        m_server->close();
}

QString DesktopNativeRunner::socketDirectory()
{
    // The runtime folder belongs to the user alone (mode 0700), so only the user's own
    // processes can reach these sockets.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/quonta-windows");
}

bool DesktopNativeRunner::start()
{
    if (m_server)
        return true;
    const QString dir = socketDirectory();
    if (!QDir().mkpath(dir)) {
        qCWarning(lcRunner) << "Cannot create the window socket folder" << dir;
        return false;
    }
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_socketPath = dir + QLatin1Char('/') + QString::number(QCoreApplication::applicationPid());
    QLocalServer::removeServer(m_socketPath);
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_socketPath)) {
        qCWarning(lcRunner) << "Cannot listen for other windows:" << server->errorString();
        delete server;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, &DesktopNativeRunner::onPeerConnected);
    m_server = server;
    return true;
}

void DesktopNativeRunner::onPeerConnected()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxMessageBytes)
                    socket->abort();
                return;
            }
            const QJsonObject message = QJsonDocument::fromJson(socket->readLine(kMaxMessageBytes)).object();
            socket->disconnectFromServer();
            // The only message one window sends another.
            if (message.value(QStringLiteral("method")).toString() != kRemoteQuit)
                return;
            callHandler(kRemoteQuit, message.value(QStringLiteral("arguments")).toObject().toVariantMap());
        });
    }
}

int DesktopNativeRunner::broadcast(const QByteArray &line) const
{
    int delivered = 0;
    const QDir dir(socketDirectory());
    for (const QString &entry : dir.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || pid == QCoreApplication::applicationPid())
            continue;
        const QString path = dir.filePath(entry);
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(500)) {
            // A socket left behind by a process that has ended.
            if (!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)))
                QLocalServer::removeServer(path);
            continue;
        }
        socket.write(line);
        if (socket.waitForBytesWritten(500))
            ++delivered;
        socket.disconnectFromServer();
    }
    return delivered;
}

QCoro::Task<QVariant> DesktopNativeRunner::invokeMethod(QString method, QVariant arguments)
{
    if (method == QLatin1String("lifecycleHandlerReady"))
        co_return QVariant(true);
    if (method == QLatin1String("broadcastGlobalQuit")) {
        const QJsonObject message{{QStringLiteral("method"), kRemoteQuit},
                                  {QStringLiteral("arguments"), QJsonObject::fromVariantMap(arguments.toMap())}};
        broadcast(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
        co_return QVariant(true);
    }
    if (method == QLatin1String("completeProcessTermination")) {
        if (m_server)
            m_server->close();
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
        co_return QVariant();
    }
    throw LifecycleChannelError("No implementation found for method " + method.toStdString() + " on channel "
                                + kName.toStdString());
}
