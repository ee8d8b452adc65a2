// What closing the window does: with another window process running it closes just this one;
// the last window hides into the background when the user's policy keeps it running and
// something (a tray) can bring it back, and otherwise shuts the process down.
#pragma once

#include "core/lifecycle/desktop_lifecycle_authority.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <functional>

class WindowPresenter;
class WindowShutdown;

class WindowClosePolicy : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        DesktopLifecycleAuthority *authority = nullptr; // required
        WindowPresenter *presenter = nullptr;           // required
        WindowShutdown *shutdown = nullptr;             // required
        // Whether another process runs this program. Empty: looked up in /proc.
        std::function<bool()> hasOtherApplicationProcess;
        // Whether a tray can bring a hidden process back. Empty: none (this platform has no
        // tray), so closing the last window quits.
        std::function<bool()> trayAvailable;
    };

    explicit WindowClosePolicy(Dependencies dependencies, QObject *parent = nullptr);
    ~WindowClosePolicy() override;

    void setWindow(QWindow *window);
    // From now on a close of the window is decided here rather than by Qt.
    void interceptCloses() { m_intercepting = true; }
    void synchronize(DesktopClosePolicy policy);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<void> handleClose();

    Dependencies m_deps;
    QPointer<QWindow> m_window;
    bool m_intercepting = false;
};

// Whether another process runs this same executable (Linux: its /proc entry points at our
// executable). File-system failures answer false.
bool hasOtherLinuxApplicationProcess();
