// Showing the window: hidden until start-up has drawn it, then shown and focused (or kept hidden
// for a background start), brought forward on request, and its title.
#pragma once

#include "core/lifecycle/desktop_lifecycle_authority.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <functional>

class DesktopLifecycleChannel;
class WindowGeometry;

class WindowPresenter : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool startHidden READ startHidden NOTIFY presentationChanged)

public:
    struct Dependencies {
        DesktopLifecycleAuthority *authority = nullptr; // required
        DesktopLifecycleChannel *channel = nullptr;     // required
        WindowGeometry *geometry = nullptr;             // required: the stored maximised state
        // Told whenever the window comes forward. Empty: the process's known-library signal.
        std::function<void()> knownLibrariesChanged;
    };

    explicit WindowPresenter(Dependencies dependencies, QObject *parent = nullptr);

    void setWindow(QWindow *window);
    QWindow *window() const { return m_window; }

    // A background start keeps the window hidden until it is activated.
    void keepHidden();
    bool startHidden() const { return m_startHidden; }
    // Whether the runner answered the readiness report: only then can something bring a hidden
    // window back.
    bool runnerReady() const { return m_runnerReady; }

    // Reports readiness to the runner, then shows the window unless the process started hidden.
    QCoro::Task<void> presentAfterFirstFrame();
    // Start-up has finished: shows the window, or records it as not visible when hidden.
    QCoro::Task<void> markPrimaryWindowReady();
    // Shows, un-minimises, raises and focuses the window.
    void showAndFocus();
    // The window title, through the window manager.
    void setTitle(const QString &title);

signals:
    void presentationChanged();

private:
    QCoro::Task<void> reportReady();
    void onFocused();

    Dependencies m_deps;
    QPointer<QWindow> m_window;
    bool m_startHidden = false;
    bool m_runnerReady = false;
};
