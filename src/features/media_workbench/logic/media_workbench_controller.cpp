/*
 * Holds the layout in memory and mirrors it to the preferences with a delay. The public changes
 * edit a copy of m_state and pass it to update(), which swaps it in, marks it pending, restarts
 * the timer and signals; flush() does the write. The stored layout is read by a queued call after
 * construction and gives way to any update() made before it.
 */
#include "media_workbench_controller.h"

#include "core/app_settings/app_settings_scope.h"
#include "core/providers/app_scope.h"
#include "core/utils/preferences_store.h"

#include <cmath>

namespace {
using Mode = MediaWorkbenchVerticalMode;
using Extent = MediaWorkbenchHorizontalExtent;
} // namespace

MediaWorkbenchState MediaWorkbenchPreferences::load() const
{
    if (!m_store)
        return {};
    return decodeMediaWorkbenchLayout(m_store->getString(QString::fromLatin1(kKey)));
}

void MediaWorkbenchPreferences::save(const MediaWorkbenchState &state) const
{
    if (m_store)
        m_store->setString(QString::fromLatin1(kKey), encodeMediaWorkbenchLayout(state));
}

MediaWorkbenchController &MediaWorkbenchController::of(AppScope &scope)
{
    // The scope itself serves as the registry: the controller is found by type among its direct
    // children, and as their parent the scope also deletes it, which triggers the last write.
    if (auto *existing = scope.findChild<MediaWorkbenchController *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new MediaWorkbenchController(
        MediaWorkbenchPreferences(AppSettingsScope::of(scope).globalSettingsRepositoryProvider().preferences()), &scope);
}

MediaWorkbenchController::MediaWorkbenchController(MediaWorkbenchPreferences store, QObject *parent)
    : QObject(parent), m_store(std::move(store))
{
    setObjectName(QStringLiteral("mediaWorkbenchProvider"));
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kSaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &MediaWorkbenchController::flush);
    // The stored layout comes after the first frame; a change made before it wins.
    QMetaObject::invokeMethod(this, &MediaWorkbenchController::applyStored, Qt::QueuedConnection);
}

MediaWorkbenchController::~MediaWorkbenchController()
{
    // The destructor writes directly, since the timer can no longer fire for a pending change.
    m_saveTimer.stop();
    flush();
}

void MediaWorkbenchController::applyStored()
{
    if (m_touched)
        return;
    MediaWorkbenchState stored;
    try {
        stored = m_store.load();
    } catch (...) {
        return; // an unreadable store leaves the default layout
    }
    if (m_touched || stored == m_state)
        return;
    // Set without update(), which would mark the layout touched and schedule a write of what was
    // just read.
    m_state = std::move(stored);
    emit stateChanged();
}

void MediaWorkbenchController::update(MediaWorkbenchState next)
{
    // Set even when next equals the current state, so such a call also keeps the stored layout
    // from replacing it.
    m_touched = true;
    const bool changed = !(next == m_state);
    m_state = next;
    m_pending = std::move(next);
    // Restarts a running timer: changes at 0, 100 and 200 ms give one write at about 380 ms.
    m_saveTimer.start();
    if (changed)
        emit stateChanged();
}

void MediaWorkbenchController::flush()
{
    if (!m_pending)
        return;
    // The exchange empties m_pending; a plain move would leave it engaged and the next flush would
    // write a moved-from state.
    const MediaWorkbenchState state = *std::exchange(m_pending, std::nullopt);
    // The store writes synchronously, so saves land in the order they were asked for. A failed
    // write is dropped: the layout shown stays, and the next change writes again.
    try {
        m_store.save(state);
    } catch (...) {
    }
}

void MediaWorkbenchController::selectPanel(const QString &panelId)
{
    if (panelId == m_state.activePanelId)
        return;
    MediaWorkbenchState next = m_state;
    next.activePanelId = panelId;
    update(std::move(next));
}

void MediaWorkbenchController::setVerticalMode(MediaWorkbenchVerticalMode mode)
{
    MediaWorkbenchState next = m_state;
    next.verticalMode = mode;
    // Skipping collapsed here gives toggleCollapsed() an open mode to return to: compact,
    // collapsed, then compact again.
    if (mode != Mode::collapsed)
        next.lastOpenMode = mode;
    update(std::move(next));
}

void MediaWorkbenchController::toggleCollapsed()
{
    setVerticalMode(m_state.verticalMode == Mode::collapsed ? m_state.lastOpenMode : Mode::collapsed);
}

void MediaWorkbenchController::toggleMaximized()
{
    // Leaving maximized leads to expanded, even when the panel was compact before.
    setVerticalMode(m_state.verticalMode == Mode::maximized ? Mode::expanded : Mode::maximized);
}

void MediaWorkbenchController::toggleHorizontalExtent(const MediaWorkbenchPanelDescriptor &panel)
{
    const WorkbenchPanelPreference current = m_state.preference(panel);
    const Extent extent = current.extent == Extent::mediaOnly ? Extent::fullWidth : Extent::mediaOnly;
    if (!panel.supportsExtent(extent))
        return;
    MediaWorkbenchState next = m_state;
    // A panel without a preference gets its default height stored along with the extent, so a
    // first toggle of the timeline stores 280 and fullWidth.
    next.panelPreferences.insert(panel.id, {current.height, extent});
    update(std::move(next));
}

void MediaWorkbenchController::resizeBy(const MediaWorkbenchPanelDescriptor &panel, double delta, double maxHeight)
{
    // std::clamp would let a NaN through into the stored height.
    if (!std::isfinite(delta) || !std::isfinite(maxHeight))
        return;
    // The lower bound shrinks with the room, keeping lower <= upper for the clamp: a minimum of
    // 148 with maxHeight 100 gives 100 for both.
    const double lower = std::min(panel.minHeight, std::max(maxHeight, 0.0));
    // Starts from the height shown in the present mode, not the stored one: a collapsed timeline
    // dragged by 30 goes from 40 to 70 and is then raised to 148.
    const double current = m_state.resolvedHeight(panel, maxHeight);
    const double upper = std::max(maxHeight, lower);
    MediaWorkbenchState next = m_state;
    next.panelPreferences.insert(panel.id, {std::clamp(current + delta, lower, upper), m_state.preference(panel).extent});
    next.verticalMode = Mode::expanded;
    next.lastOpenMode = Mode::expanded;
    update(std::move(next));
}
