/*
 * Moves the window's geometry between the library's settings and the screen. readStored loads it,
 * apply fits it to the displays and sets the maximised state aside for the next show, and
 * startTracking then lets events cause saves. Moves, resizes and state changes restart one timer,
 * whose timeout runs save; flushPendingSave runs the same save without waiting. The state last
 * seen while the window was visible is shared between eventFilter and save.
 */
#include "core/services/window_geometry.h"

#include "api/init.h"
#include "api/settings.h"
#include "core/services/window_watch.h"
#include "core/utils/app_exception.h"

#include <QColor>
#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>
#include <QWindow>

Q_LOGGING_CATEGORY(lcWindowGeometry, "quonta.lifecycle.window")

namespace {
class LibraryWindowSettings : public WindowSettingsStore {
public:
    QCoro::Task<std::optional<QString>> getSetting(QString key) override { return api::getSetting(std::move(key)); }
    QCoro::Task<void> setSetting(QString key, QString value) override { return api::setSetting({.key = std::move(key), .value = std::move(value)}); }
};
} // namespace

std::shared_ptr<WindowSettingsStore> librarySettingsWindowStore()
{
    return std::make_shared<LibraryWindowSettings>();
}

WindowGeometry::WindowGeometry(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_saveTimer(new QTimer(this))
{
    if (!m_deps.settings)
        m_deps.settings = librarySettingsWindowStore();
    // An empty id and an exception both mean that no library is open, so callers get a plain false
    // and need no handler.
    if (!m_deps.hasLibrary)
        m_deps.hasLibrary = [] {
            try {
                return !api::getCurrentLibraryId().isEmpty();
            } catch (const std::exception &) {
                return false; // "NoLibraryConfigured"
            }
        };
    // Restarting a running single-shot timer begins the interval again, so a drag ends in one
    // save: moves at 0, 200 and 400 ms lead to a single write at 900 ms.
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(kSaveDebounceMs);
    connect(m_saveTimer, &QTimer::timeout, this, [this] { save(); });
}

WindowGeometry::~WindowGeometry()
{
    watchWindow(this, m_window, nullptr);
}

void WindowGeometry::setWindow(QWindow *window)
{
    watchWindow(this, m_window, window);
}

QList<QRect> WindowGeometry::screens() const
{
    if (m_deps.availableScreens)
        return m_deps.availableScreens();
    QList<QRect> out;
    for (QScreen *screen : QGuiApplication::screens())
        out.append(screen->availableGeometry());
    return out;
}

QCoro::Task<StoredWindowGeometry> WindowGeometry::readStored()
{
    using namespace WindowSettingKeys;
    StoredWindowGeometry g;
    // The coroutine keeps its own share of the store, and nothing after this line reads a member,
    // so the reads can finish even if this object goes away during a wait.
    auto settings = m_deps.settings;
    // One try covers all five reads. A failure part way keeps what was already read and leaves the
    // rest at the defaults: if the height fails, the stored width still counts.
    try {
        g.width = readWindowDimension(co_await settings->getSetting(QString::fromLatin1(width)), StoredWindowGeometry::kDefaultWidth,
                                      StoredWindowGeometry::kMinimumWidth);
        g.height = readWindowDimension(co_await settings->getSetting(QString::fromLatin1(height)), StoredWindowGeometry::kDefaultHeight,
                                       StoredWindowGeometry::kMinimumHeight);
        g.x = readWindowCoordinate(co_await settings->getSetting(QString::fromLatin1(x)));
        g.y = readWindowCoordinate(co_await settings->getSetting(QString::fromLatin1(y)));
        g.maximized = co_await settings->getSetting(QString::fromLatin1(maximized)) == QStringLiteral("true");
    } catch (const std::exception &e) {
        qCWarning(lcWindowGeometry).noquote() << "Failed to load window settings from DB:" << errorText(e);
    }
    co_return g;
}

void WindowGeometry::apply(const StoredWindowGeometry &geometry, bool firstSetup)
{
    // Recorded before the window check, so applied() reports this geometry even when there is no
    // window to place.
    m_applied = geometry;
    QWindow *w = m_window;
    if (!w)
        return;
    if (firstSetup) {
        w->setFlags(w->flags() | Qt::Window | Qt::FramelessWindowHint);
        w->setWindowState(Qt::WindowNoState);
        // The property is set by name, which avoids depending on a Qt Quick window type; a plain
        // QWindow would merely store it as a dynamic property.
        w->setProperty("color", QColor::fromRgba(kBackgroundColor));
    }
    w->setMinimumSize(QSize(int(StoredWindowGeometry::kMinimumWidth), int(StoredWindowGeometry::kMinimumHeight)));
    // A stored geometry from another arrangement of displays may lie off every display or be
    // larger than the one left, and without a system title bar there would be nothing to drag
    // the window back with.
    const QList<QRect> available = screens();
    // The window's own display is the fallback only if it is among the available ones; otherwise
    // the first of them is used. An empty list leaves the window's own display in place.
    QRect fallback = w->screen() ? w->screen()->availableGeometry() : QRect();
    if (!available.isEmpty() && !available.contains(fallback))
        fallback = available.first();
    const QRect rect = restoredWindowRect(geometry, available, fallback, m_deps.openerPosition);
    w->resize(rect.size());
    // With no display known there is nothing to place the window against, so only its size is set.
    if (!fallback.isEmpty())
        w->setPosition(rect.topLeft());
    // The window gets its normal size first and is maximised later, when takeMaximizeOnShow is
    // asked, so leaving the maximised state can return to the stored size.
    m_maximizeOnShow = geometry.maximized;
    if (firstSetup)
        w->hide();
}

bool WindowGeometry::hasPendingSave() const
{
    return m_saveTimer->isActive();
}

QCoro::Task<void> WindowGeometry::flushPendingSave()
{
    // Stopping the timer first keeps its timeout from starting a second save beside this one. The
    // save runs even when none was pending.
    m_saveTimer->stop();
    co_await save();
}

QCoro::Task<void> WindowGeometry::save()
{
    // Before a library exists (onboarding) there is nowhere to keep the geometry.
    if (!m_window || !m_deps.hasLibrary())
        co_return;
    using namespace WindowSettingKeys;
    // A hidden window's state is the window manager's leftover (it drops the maximised state of
    // a window it no longer shows): the last state the window was shown in is kept instead.
    const Qt::WindowStates states = m_window->isVisible() ? m_window->windowStates() : m_shownStates;
    const bool isMaximized = states & Qt::WindowMaximized;
    // Size and position are both read before the first wait, so the values written belong to one
    // moment even if the window moves or disappears during the writes. The store is held locally
    // for the same reason.
    const QSize size = m_window->size();
    const QPoint position = m_window->position();
    auto settings = m_deps.settings;
    try {
        co_await settings->setSetting(QString::fromLatin1(maximized), isMaximized ? QStringLiteral("true") : QStringLiteral("false"));
        // A maximised window writes only the flag. One that was 1200x800 before filling a
        // 1920x1080 display keeps 1200x800 in the settings, ready for when it is restored.
        if (!isMaximized) {
            co_await settings->setSetting(QString::fromLatin1(width), writeWindowNumber(size.width()));
            co_await settings->setSetting(QString::fromLatin1(height), writeWindowNumber(size.height()));
            co_await settings->setSetting(QString::fromLatin1(x), writeWindowNumber(position.x()));
            co_await settings->setSetting(QString::fromLatin1(y), writeWindowNumber(position.y()));
        }
    } catch (const std::exception &e) {
        qCWarning(lcWindowGeometry).noquote() << "Failed to save window state to DB:" << errorText(e);
    }
}

bool WindowGeometry::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || !m_tracking)
        return false;
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
        // Only what the user does to a shown window is worth remembering.
        if (m_window->isVisible())
            m_saveTimer->start();
        break;
    case QEvent::WindowStateChange:
        if (m_window->isVisible()) {
            // Recorded only while visible, because save falls back on this value once the window
            // is hidden.
            m_shownStates = m_window->windowStates();
            m_saveTimer->start();
        }
        break;
    default:
        break;
    }
    // The filter only observes: false lets the window handle its events as usual.
    return false;
}
