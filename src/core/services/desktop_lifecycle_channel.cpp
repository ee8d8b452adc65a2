/*
 * Connects the lifecycle model to the Qt process: it tells other window processes to quit, ends
 * this one, and passes a session end on to the registered request handler. The broadcast and the
 * quit run through replaceable functions, and the constructor fills in those not supplied.
 */
#include "core/services/desktop_lifecycle_channel.h"

#include "api/api_server.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSessionManager>
#include <QTimer>

Q_LOGGING_CATEGORY(lcRunner, "quonta.lifecycle.runner")

DesktopNativeRunner::DesktopNativeRunner(Dependencies dependencies, QObject *parent)
    : DesktopLifecycleChannel(parent)
    , m_deps(std::move(dependencies))
{
    if (!m_deps.broadcastQuit)
        m_deps.broadcastQuit = [](QString reason) -> QCoro::Task<int> { co_return int(co_await api::broadcastGlobalQuit(std::move(reason))); };
    // The zero timer queues the quit for the event loop, so completeProcessTermination can return
    // to its caller first.
    if (!m_deps.quit)
        m_deps.quit = [] { QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); }); };
    // The session is ending (log-out, power-off): the process shuts down like a quit.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) {
            // No handler may be registered yet when the session ends; the request is then ignored.
            if (DesktopLifecycleRequests *handler = requests())
                handler->endSession();
        });
    }
}

QCoro::Task<void> DesktopNativeRunner::reportReady()
{
    co_return;
}

// Answers true or throws LifecycleChannelError, never false; zero processes told is still a
// success.
QCoro::Task<bool> DesktopNativeRunner::broadcastGlobalQuit(DesktopShutdownReason reason)
{
    try {
        const int told = co_await m_deps.broadcastQuit(name(reason));
        qCInfo(lcRunner) << "Quit sent to" << told << "other window processes";
        co_return true;
    } catch (const std::exception &e) {
        throw LifecycleChannelError(std::string("The other windows could not be told to quit: ") + e.what());
    }
}

QCoro::Task<void> DesktopNativeRunner::completeProcessTermination()
{
    m_deps.quit();
    co_return;
}
