/*
 * Tries the ways of getting a window in front of the user from cheapest to dearest. The
 * constructor completes the dependencies and wraps the process starter so that new processes learn
 * where this window stands. requestActivation first asks the authority about this process's own
 * window, then asks for the library's owner through the engine, and starts a process only when
 * told that one is required. openNewWindow takes that same path, while activateOwner and
 * launchLibraryWindow each run a single step of it.
 */
#include "core/services/window_activation.h"

#include "api/api_server.h"
#include "core/services/window_placement.h"
#include "core/services/window_presenter.h"

#include <QWindow>

WindowActivation::WindowActivation(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    Q_ASSERT(m_deps.authority && m_deps.presenter);
    if (!m_deps.askOwner)
        m_deps.askOwner = [](QString id) { return api::handoffLibraryOwnerToUi(std::move(id)); };
    // Both windows may keep the same geometry: the new one learns where this one stands and
    // opens beside it rather than exactly over it.
    DesktopChildProcessLauncher::Starter start = m_deps.startProcess;
    if (!start)
        start = &DesktopChildProcessLauncher::startDetached;
    // The lambda copies the presenter pointer and the starter, so it needs nothing from this
    // object, but the presenter must outlive it. The position is read at each start, because the
    // window may move or be hidden after construction.
    m_deps.startProcess = [presenter = m_deps.presenter, start](const QString &program, const QStringList &arguments,
                                                                const QMap<QString, QString> &environment) {
        QMap<QString, QString> withOpener = environment;
        if (QWindow *window = presenter->window(); window && window->isVisible())
            withOpener.insert(QString::fromLatin1(kOpenerPositionVariable), writeOpenerPosition(window->position()));
        return start(program, arguments, withOpener);
    };
}

QCoro::Task<bool> WindowActivation::requestActivation(DesktopActivationRequest request)
{
    const DesktopActivationResolution resolution = m_deps.authority->requestActivation(request);
    if (resolution.action == DesktopActivationAction::restoreExistingWindow && resolution.target
        && resolution.target->windowId == DesktopWindowRegistration::kPrimaryWindowId) {
        m_deps.presenter->showAndFocus();
        co_return true;
    }
    if (resolution.action == DesktopActivationAction::rejectedDuringShutdown)
        co_return false;
    const auto id = DesktopLifecycleContract::normalizeLibraryId(request.libraryId);
    // Without a library there is no owner to look for, so the start-up window is launched at once.
    if (!id)
        co_return co_await DesktopChildProcessLauncher::launchStartupWindow(m_deps.startProcess);
    // Only launchRequired starts a process; unavailable leaves the switch and answers false.
    switch (co_await DesktopLifecycleCoordinatorClient::restoreLibrary(*id, m_deps.askOwner)) {
    case DesktopCoordinatorRestoreOutcome::restored:
        co_return true;
    case DesktopCoordinatorRestoreOutcome::launchRequired:
        co_return co_await DesktopChildProcessLauncher::launchLibrary(*id, m_deps.startProcess);
    case DesktopCoordinatorRestoreOutcome::unavailable:
        break;
    }
    co_return false;
}

QCoro::Task<bool> WindowActivation::openNewWindow(std::optional<QString> libraryId)
{
    // The request is taken by value, so it lives in the coroutine's own frame and the task can be
    // returned without awaiting it here.
    return requestActivation({std::move(libraryId), true});
}

QCoro::Task<bool> WindowActivation::activateOwner(QString libraryId)
{
    // launchRequired also gives false: nothing is started from here.
    co_return co_await DesktopLifecycleCoordinatorClient::restoreLibrary(std::move(libraryId), m_deps.askOwner)
        == DesktopCoordinatorRestoreOutcome::restored;
}

QCoro::Task<bool> WindowActivation::launchLibraryWindow(QString libraryId)
{
    return DesktopChildProcessLauncher::launchLibrary(std::move(libraryId), m_deps.startProcess);
}
