/*
 * Takes the window's close event away from Qt and turns it into closing this window, hiding it,
 * ending the process or doing nothing. eventFilter swallows the event and claims the close through
 * beginClosing; handleClose then looks for other processes and, if there are none, asks the
 * authority what to do. Outcomes that leave the process running with its window give the claim
 * back through cancelClosing. This takes effect only after setWindow and interceptCloses have both
 * been called.
 */
#include "core/services/window_close_policy.h"

#include "core/services/window_presenter.h"
#include "core/services/window_shutdown.h"
#include "core/services/window_watch.h"
#include "core/utils/app_exception.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcWindowClose, "quonta.lifecycle.window")

bool hasOtherLinuxApplicationProcess()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return false;
    const std::string ownPid = std::to_string(::getpid());
    fs::directory_iterator it("/proc", fs::directory_options::none, ec);
    if (ec)
        return false;
    // increment(ec) reports a failed step where ++ would throw; such a failure ends the scan with
    // false.
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return false;
        const std::string name = it->path().filename().string();
        // Process entries in /proc are named by digits alone: "4821" is examined, "self" and
        // "meminfo" are skipped. Our own pid must be left out, since its executable would match
        // every time.
        if (name.empty() || name == ownPid || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // An error code of its own keeps one unreadable entry, such as a process that has just
        // ended or belongs to another user, from stopping the whole scan.
        std::error_code entryError;
        const fs::path target = fs::read_symlink(fs::path("/proc") / name / "exe", entryError);
        if (!entryError && target == self)
            return true;
    }
    return false;
}

WindowClosePolicy::WindowClosePolicy(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    Q_ASSERT(m_deps.authority && m_deps.presenter && m_deps.shutdown);
    if (!m_deps.hasOtherApplicationProcess)
        m_deps.hasOtherApplicationProcess = hasOtherLinuxApplicationProcess;
}

WindowClosePolicy::~WindowClosePolicy()
{
    watchWindow(this, m_window, nullptr);
}

void WindowClosePolicy::setWindow(QWindow *window)
{
    watchWindow(this, m_window, window);
}

void WindowClosePolicy::synchronize(DesktopClosePolicy policy)
{
    m_deps.authority->setClosePolicy(policy);
}

bool WindowClosePolicy::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::Close || !m_intercepting || m_deps.shutdown->windowDestroyed())
        return false;
    // Ignoring the event tells Qt that the window stays open, and returning true keeps it from the
    // window. Both happen even when beginClosing refuses, so a second click during a close has no
    // effect.
    event->ignore();
    // The task is not awaited: a QCoro task starts at once and runs on after its handle is
    // dropped.
    if (m_deps.shutdown->beginClosing())
        handleClose();
    return true;
}

QCoro::Task<void> WindowClosePolicy::handleClose()
{
    // The injected lookup below could destroy this object, so the pointer is checked before
    // members are used again. The local copy of shutdown serves the later steps without reading a
    // member.
    QPointer<WindowClosePolicy> self(this);
    WindowShutdown *shutdown = m_deps.shutdown;
    // A lookup that throws leaves this false, and the window is then treated as the last one.
    bool otherWindow = false;
    try {
        otherWindow = m_deps.hasOtherApplicationProcess();
    } catch (const std::exception &e) {
        qCWarning(lcWindowClose).noquote() << "Could not look for other windows:" << errorText(e);
    }
    if (!self)
        co_return;
    // Each step of a close is logged: a window process that outlives its window shows here
    // where it stopped.
    if (otherWindow) {
        qCInfo(lcWindowClose) << "Closing this window; other window processes run on";
        // The authority hears of the close before the wait, so it does not count the window as
        // visible while closeWindow runs.
        m_deps.authority->updateWindow({.visible = false, .health = DesktopWindowHealth::closing});
        co_await shutdown->closeWindow();
        co_return;
    }
    // An empty trayAvailable is tested first because calling an empty std::function throws; it
    // counts as no tray.
    const DesktopCloseResolution resolution = m_deps.authority->handleWindowClose(m_deps.trayAvailable && m_deps.trayAvailable());
    qCInfo(lcWindowClose).noquote() << "Closing the last window:" << name(resolution.action);
    switch (resolution.action) {
    case DesktopCloseAction::enterBackground:
        // Without a runner that answered, nothing could bring a hidden window back.
        if (m_deps.presenter->runnerReady()) {
            if (m_window)
                m_window->hide();
            m_deps.authority->updateWindow({.visible = false});
            // Hiding completes this close. Without giving the claim back, the window could not be
            // closed again after being shown.
            shutdown->cancelClosing();
        } else {
            co_await shutdown->shutDownProcess();
        }
        break;
    case DesktopCloseAction::beginShutdown:
        co_await shutdown->shutDownProcess();
        break;
    case DesktopCloseAction::closeWindow:
        co_await shutdown->closeWindow();
        break;
    case DesktopCloseAction::ignored:
        shutdown->cancelClosing();
        break;
    }
}
