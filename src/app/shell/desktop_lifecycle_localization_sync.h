// Keeps the native side of the desktop lifecycle in step with the views: a change of language
// re-localises what the native side shows, and a change of the known libraries or of the
// loopback server re-sends the library list. An invisible item around the window's content; it
// draws nothing and leaves its children as they are.
#pragma once

#include "app/shell/frame_scheduler.h"
#include "core/providers/provider.h"

#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class LocalServerState;
class Localization;

class DesktopLifecycleLocalizationSync : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    // Everything left empty takes its window's own (through the window's shell) when the item
    // starts.
    struct Dependencies {
        AsyncProvider<QStringList> *knownLibraries = nullptr;
        LocalServerState *serverState = nullptr;
        Localization *localization = nullptr;
        std::function<void()> synchronizeTrayLocalization;
        std::function<void(const QStringList &)> synchronizeTrayLibraries;
        FrameScheduler afterNextFrame; // this item's window when empty
    };

    explicit DesktopLifecycleLocalizationSync(QQuickItem *parent = nullptr);
    DesktopLifecycleLocalizationSync(Dependencies dependencies, QQuickItem *parent = nullptr);

    // A list that has not loaded says nothing. An empty list is sent at once, so the native
    // side learns there is no library even before the server runs; any other list waits for
    // the server, whose address the native side needs.
    static bool shouldSynchronizeTrayLibraries(bool serverReady, const std::optional<QStringList> &libraries);

    // Starts watching; QML items start when their component is complete. Only once.
    void start();

protected:
    void componentComplete() override;

private:
    std::optional<QStringList> loadedLibraries() const;
    bool serverReady() const;
    void dependenciesChanged();
    void knownLibrariesChanged();
    void serverStateChanged();
    void synchronizeLibrariesIfDue();

    Dependencies m_deps;
    bool m_started = false;
    bool m_firstFrameCheckScheduled = false;
    std::optional<QString> m_lastLocale;
    std::optional<QString> m_lastServerUrl;
};
