/*
 * Puts the window on screen and reports it as visible and active to the lifecycle authority and
 * the known-library listeners. After the first frame the presenter tells the runner it is ready,
 * then shows the window unless m_startHidden is set, so keepHidden has to come before that point.
 * showAndFocus ends the hidden start, and the window's own focus changes send the same two reports
 * through onFocused.
 */
#include "core/services/window_presenter.h"

#include "core/app_settings/settings_providers.h"
#include "core/services/desktop_lifecycle_channel.h"
#include "core/services/window_geometry.h"
#include "core/utils/app_exception.h"

#include <QLoggingCategory>
#include <QWindow>

Q_LOGGING_CATEGORY(lcWindowPresenter, "quonta.lifecycle.window")

WindowPresenter::WindowPresenter(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    Q_ASSERT(m_deps.authority && m_deps.channel && m_deps.geometry);
    if (!m_deps.knownLibrariesChanged)
        m_deps.knownLibrariesChanged = [] { KnownLibrariesRefreshSignal::instance().notify(); };
}

void WindowPresenter::setWindow(QWindow *window)
{
    if (m_window == window)
        return;
    // Without this, focus changes of the previous window would still reach onFocused.
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    if (m_window) {
        // The signal fires on losing focus too, so only a window that is active now counts.
        connect(m_window, &QWindow::activeChanged, this, [this] {
            if (m_window && m_window->isActive())
                onFocused();
        });
    }
}

void WindowPresenter::keepHidden()
{
    if (m_startHidden)
        return;
    m_startHidden = true;
    emit presentationChanged();
}

QCoro::Task<void> WindowPresenter::reportReady()
{
    // The flag is set only once the report has succeeded, so a failed one can be tried again by a
    // later call. The failure is logged and not passed on, which lets presentAfterFirstFrame go on
    // to show the window.
    if (m_runnerReady)
        co_return;
    try {
        co_await m_deps.channel->reportReady();
        m_runnerReady = true;
    } catch (const std::exception &e) {
        qCWarning(lcWindowPresenter).noquote() << "Native lifecycle readiness bridge unavailable:" << errorText(e);
    }
}

QCoro::Task<void> WindowPresenter::presentAfterFirstFrame()
{
    QPointer<WindowPresenter> self(this);
    co_await reportReady();
    // Read after the await, so a keepHidden that arrived meanwhile still counts.
    if (self && !m_startHidden)
        showAndFocus();
}

QCoro::Task<void> WindowPresenter::markPrimaryWindowReady()
{
    if (m_startHidden)
        m_deps.authority->updateWindow({.visible = false});
    else
        showAndFocus();
    co_return;
}

void WindowPresenter::showAndFocus()
{
    if (!m_window)
        return;
    // Cleared before showing, so a markPrimaryWindowReady that comes later shows the window
    // instead of recording it as not visible.
    if (m_startHidden) {
        m_startHidden = false;
        emit presentationChanged();
    }
    // Only the minimised bit goes: minimised and maximised (1 | 2 = 3) becomes maximised (2).
    if (m_window->windowStates() & Qt::WindowMinimized)
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
    // The stored maximised state goes with the first show: a window mapped in its normal state
    // and asked to maximise right after may be asked before the window manager manages it,
    // which then keeps it at its normal size.
    if (m_deps.geometry->takeMaximizeOnShow())
        m_window->showMaximized();
    else
        m_window->show();
    m_window->requestActivate();
    m_deps.authority->updateWindow({.visible = true, .markActive = true});
    m_deps.knownLibrariesChanged();
}

void WindowPresenter::setTitle(const QString &title)
{
    if (m_window)
        m_window->setTitle(title);
}

void WindowPresenter::onFocused()
{
    m_deps.authority->updateWindow({.visible = true, .markActive = true});
    m_deps.knownLibrariesChanged();
}
