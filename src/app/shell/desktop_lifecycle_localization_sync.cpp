/*
 * Forwards language and library changes to two callbacks for the native side. start() fills the
 * missing dependencies from the window's shell and QML engine, subscribes to the library list, the
 * server state and the language, and then sends what is already known. The last locale and server
 * address are remembered, so a repeated signal with the same value sends nothing, while the
 * library list has no such memory and may be sent again unchanged.
 */
#include "app/shell/desktop_lifecycle_localization_sync.h"

#include "app/shell/shell.h"
#include "core/runtime/runtime_context.h"
#include "localization/localization.h"
#include "core/app_settings/app_settings_scope.h"
#include "core/runtime/runtime_scope.h"

#include <QQmlEngine>

DesktopLifecycleLocalizationSync::DesktopLifecycleLocalizationSync(QQuickItem *parent)
    : DesktopLifecycleLocalizationSync(Dependencies{}, parent)
{
}

DesktopLifecycleLocalizationSync::DesktopLifecycleLocalizationSync(Dependencies dependencies, QQuickItem *parent)
    : QQuickItem(parent)
    , m_deps(std::move(dependencies))
{
}

// With the server down, an unloaded list gives false, an empty one true and a list of two
// libraries false; once the server is up, the last gives true.
bool DesktopLifecycleLocalizationSync::shouldSynchronizeTrayLibraries(bool serverReady, const std::optional<QStringList> &libraries)
{
    if (!libraries)
        return false;
    if (libraries->isEmpty())
        return true;
    return serverReady;
}

void DesktopLifecycleLocalizationSync::componentComplete()
{
    QQuickItem::componentComplete();
    start();
}

void DesktopLifecycleLocalizationSync::start()
{
    if (m_started)
        return;
    m_started = true;

    Shell *shell = Shell::of(this);
    if (AppScope *scope = shell ? shell->scope() : nullptr) {
        // A dependency that was passed in wins; only the empty ones are taken from the scope.
        if (!m_deps.knownLibraries)
            m_deps.knownLibraries = AppSettingsScope::of(*scope).knownLibrariesProvider();
        if (!m_deps.serverState)
            m_deps.serverState = RuntimeScope::of(*scope).localServerStateProvider();
    }
    if (!m_deps.localization)
        m_deps.localization = quonta::providedToQml<Localization>(qmlEngine(this));
    // This platform has no tray: nothing to keep in step unless a test listens.
    if (!m_deps.synchronizeTrayLocalization)
        m_deps.synchronizeTrayLocalization = [] {};
    if (!m_deps.synchronizeTrayLibraries)
        m_deps.synchronizeTrayLibraries = [](const QStringList &) {};
    // The window is looked up when the work is scheduled, not when this function is stored.
    if (!m_deps.afterNextFrame)
        m_deps.afterNextFrame = [this](QObject *guard, std::function<void()> work) { afterNextFrame(window(), guard, std::move(work)); };

    if (m_deps.serverState) {
        // Taken before connecting, so a first signal that repeats this address does not count as a
        // change.
        m_lastServerUrl = m_deps.serverState->state();
        connect(m_deps.serverState, &LocalServerState::stateChanged, this, &DesktopLifecycleLocalizationSync::serverStateChanged);
    }
    if (m_deps.knownLibraries) {
        connect(m_deps.knownLibraries, &AsyncProviderBase::stateChanged, this,
                &DesktopLifecycleLocalizationSync::knownLibrariesChanged);
        // Comes after the connection, so a list that settles because of this read is not missed.
        m_deps.knownLibraries->read();
    }
    if (m_deps.localization)
        connect(m_deps.localization, &Localization::changed, this, &DesktopLifecycleLocalizationSync::dependenciesChanged);
    // No locale is remembered yet, so this sends the first one.
    dependenciesChanged();

    if (!m_firstFrameCheckScheduled) {
        m_firstFrameCheckScheduled = true;
        // The native side may have missed values settled before the window's first frame.
        m_deps.afterNextFrame(this, [this] { synchronizeLibrariesIfDue(); });
    }
}

std::optional<QStringList> DesktopLifecycleLocalizationSync::loadedLibraries() const
{
    if (!m_deps.knownLibraries)
        return std::nullopt;
    if (const QStringList *libraries = m_deps.knownLibraries->state().valueOrNull())
        return *libraries;
    return std::nullopt;
}

bool DesktopLifecycleLocalizationSync::serverReady() const
{
    return m_deps.serverState && m_deps.serverState->state().has_value();
}

void DesktopLifecycleLocalizationSync::dependenciesChanged()
{
    if (!m_deps.localization)
        return;
    const QString locale = m_deps.localization->localeName();
    if (m_lastLocale == locale)
        return;
    m_lastLocale = locale;
    m_deps.synchronizeTrayLocalization();
}

void DesktopLifecycleLocalizationSync::synchronizeLibrariesIfDue()
{
    // A true answer implies a loaded list, which makes the dereference below valid.
    const std::optional<QStringList> libraries = loadedLibraries();
    if (shouldSynchronizeTrayLibraries(serverReady(), libraries))
        m_deps.synchronizeTrayLibraries(*libraries);
}

void DesktopLifecycleLocalizationSync::knownLibrariesChanged()
{
    dependenciesChanged();
    synchronizeLibrariesIfDue();
}

void DesktopLifecycleLocalizationSync::serverStateChanged()
{
    dependenciesChanged();
    const std::optional<QString> url = m_deps.serverState->state();
    // The state may signal without a new address; resending the list then would tell the native
    // side nothing.
    if (url == m_lastServerUrl)
        return;
    // A stopped server is remembered too: if it returns at the same address, that differs from the
    // stored empty value and the list goes out again.
    m_lastServerUrl = url;
    if (!url)
        return;
    // The native side needs the server's address next to each library.
    if (const std::optional<QStringList> libraries = loadedLibraries())
        m_deps.synchronizeTrayLibraries(*libraries);
}
