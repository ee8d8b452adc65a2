/*
 * Derives the home page's pane flags from navigation, settings and the two toggles, and turns them
 * into a pane set for the row. A change in these sources runs rebuild, which seeds the width
 * saves, replaces the split controller when the flags differ and emits what changed. Layout
 * results travel the other way: the row's laidOut signal runs panesLaidOut, which publishes
 * geometry to the layout metrics and offers widths to debounced saves that timers later write to
 * the settings. No pane set is built until a scope is attached and the window width is above zero.
 */
#include "home_page_state.h"

#include "core/library/library_utils.h"
#include "app/shell/shell.h"
#include "core/assets/assets_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/library/library_controller.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/settings/settings_scope.h"
#include "features/asset_import/import_scope.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcHome, "quonta.home")

using namespace HomeLayout;

namespace {

enum SaveKind { libraryPanelWidth, detailsPanelWidth, contextRailWidth };

// Width writes are not awaited; a failure is only logged and the page keeps its panes.
QCoro::Task<void> writeQuietly(QCoro::Task<void> write, const char *what)
{
    // The parameters live in the coroutine frame, so the write goes on after the caller drops the
    // returned task. Without the catch, a failure would stay unseen in that dropped task.
    try {
        co_await std::move(write);
    } catch (const std::exception &e) {
        qCWarning(lcHome).noquote() << "[Home] saving the" << what << "failed:" << e.what();
    }
}

// Differences up to kGeometryTolerance count as equal, so rounding in a layout does not set the
// metrics again.
bool differs(double a, double b)
{
    return std::abs(a - b) > kGeometryTolerance;
}

} // namespace

HomePageState::HomePageState(QObject *parent) : HomePageState(Dependencies{}, parent) {}

HomePageState::HomePageState(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_scope(dependencies.scope), m_libraries(dependencies.libraries)
{
    m_clock.start();
    // The lambda captures the pointers and the kind by value, since the tuple list is gone after
    // the loop; the pointers name members of this object.
    for (auto [timer, save, kind] : {std::tuple{&m_libraryPanelTimer, &m_libraryPanelSave, libraryPanelWidth},
                                     std::tuple{&m_detailsTimer, &m_detailsSave, detailsPanelWidth},
                                     std::tuple{&m_railTimer, &m_railSave, contextRailWidth}}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this, save, kind] { writeDue(*save, kind); });
    }
    // A scope handed in attaches at once; an object made by QML gets its scope in classBegin and
    // attaches in componentComplete.
    if (m_scope)
        attach();
}

// The timers stop with the page: a pending save is dropped.
HomePageState::~HomePageState() = default;

void HomePageState::classBegin()
{
    if (m_scope)
        return;
    if (Shell *shell = Shell::of(this)) {
        m_scope = shell->scope();
        m_libraries = shell->libraryController();
    }
}

void HomePageState::componentComplete()
{
    if (m_scope)
        attach();
}

void HomePageState::attach()
{
    // With a scope given to the constructor, componentComplete can arrive here a second time;
    // attaching again would double the connections and so the rebuilds.
    if (m_attached)
        return;
    m_attached = true;
    NavigationScope &navigation = NavigationScope::of(*m_scope);
    connect(navigation.filterProvider(), &CurrentFilterNotifier::stateChanged, this, &HomePageState::rebuild);
    connect(navigation.filterHistoryProvider(), &FilterHistory::changed, this, &HomePageState::rebuild);
    SettingsScope &settings = SettingsScope::of(*m_scope);
    connect(settings.libraryPanelSettingsProvider(), &AsyncProviderBase::stateChanged, this, &HomePageState::rebuild);
    connect(settings.previewSettingsProvider(), &AsyncProviderBase::stateChanged, this, &HomePageState::rebuild);
    // Every import that completes (the window's own jobs and those reaching the engine from
    // outside) lands in the grid, through the event feed's ids when it heard them, and checks
    // the missing files again.
    ImportQueueNotifier *imports = ImportScope::of(*m_scope).importQueueProvider();
    connect(imports, &ImportQueueNotifier::stateChanged, this, [this, imports] {
        const auto &jobs = imports->state();
        importQueueUpdated(int(std::count_if(jobs.begin(), jobs.end(),
                                             [](const ImportJob &job) { return job.status == ImportJobStatus::completed; })));
    });
    if (m_libraries) {
        connect(m_libraries, &LibraryController::stateChanged, this, &HomePageState::readSwitch);
        connect(m_libraries, &LibraryController::pendingSwitchPathChanged, this, &HomePageState::readSwitch);
        // The signals report only later changes, so a switch already under way is read here once.
        readSwitch();
    }
    rebuild();
}

void HomePageState::setWorkspace(DesktopWorkspace workspace)
{
    if (workspace == m_workspace)
        return;
    m_workspace = workspace;
    emit workspaceChanged();
}

void HomePageState::setWindowWidth(double width)
{
    if (width == m_windowWidth)
        return;
    // A step from 0 to 1280 reaches rebuild; a later one from 1280 to 1400 only emits
    // windowWidthChanged.
    const bool first = m_windowWidth <= 0;
    m_windowWidth = width;
    emit windowWidthChanged();
    // The limits follow the width only when a pane set is built; the first one waits for it.
    if (first)
        rebuild();
}

void HomePageState::setRow(HomePaneRow *row)
{
    if (row == m_row)
        return;
    if (m_row)
        disconnect(m_row, nullptr, this, nullptr);
    m_row = row;
    if (m_row) {
        connect(m_row, &HomePaneRow::laidOut, this, &HomePageState::panesLaidOut);
        m_row->setController(m_split);
    }
    emit rowChanged();
}

bool HomePageState::readShowMediaViewRail() const
{
    const auto &preview = SettingsScope::of(*m_scope).previewSettingsProvider()->state();
    return preview.hasValue() ? preview.value().showMediaViewRail : true;
}

double HomePageState::readContextRailWidth() const
{
    const auto &preview = SettingsScope::of(*m_scope).previewSettingsProvider()->state();
    return preview.hasValue() ? preview.value().mediaContextRailWidth : kStartContextRailWidth;
}

bool HomePageState::canToggleLeftPanel() const
{
    return m_canToggleLeft;
}

void HomePageState::rebuild()
{
    // Calls can come in before the page is ready; attach and setWindowWidth each call here again
    // once their half is present.
    if (!m_scope || m_windowWidth <= 0)
        return;
    NavigationScope &navigation = NavigationScope::of(*m_scope);
    const bool tagsView = std::holds_alternative<AssetFilter_AllTags>(navigation.filterProvider()->state().variant());
    // Kept as a local copy because `detail` points into it for the rest of the method.
    const NavigationState current = navigation.filterHistoryProvider()->currentState();
    const auto *detail = std::get_if<DetailViewState>(&current);

    const auto &panel = SettingsScope::of(*m_scope).libraryPanelSettingsProvider()->state();
    const double libraryWidth = panel.hasValue() ? panel.value().libraryPanelWidth : kStartLibraryPanelWidth;
    const double detailsWidth = panel.hasValue() ? panel.value().detailsPanelWidth : kStartDetailsPanelWidth;
    // Seeded before paneSetFor, so in this pass a width cut to its pane's limits is accepted after
    // the stored one.
    m_libraryPanelSave.seed(libraryWidth);
    m_detailsSave.seed(detailsWidth);

    const bool showRail = readShowMediaViewRail();
    const double railWidth = readContextRailWidth();
    PageInputs inputs;
    inputs.tagsView = tagsView;
    inputs.hasDetailAsset = detail != nullptr;
    inputs.leftPanelVisible = m_leftPanelVisible;
    inputs.rightPanelVisible = m_rightPanelVisible;
    inputs.showMediaViewRail = showRail;
    // The media tools are not part of this window yet: the regions tool is never open.
    inputs.regionsActive = false;
    const PaneFlags flags = derivePaneFlags(inputs);
    // Taken from the settings only the first time the rail appears; afterwards panesLaidOut and
    // toggleContextRailWidth keep it current.
    if (flags.railMode && !m_compactRailWidth)
        m_compactRailWidth = compactContextRailWidth(railWidth);
    m_railSave.seed(railWidth);
    const double leftWidth = flags.railMode ? railWidth : libraryWidth;

    // Panes built before the stored widths arrived take them once, after this frame.
    if (panel.hasValue() && !m_sizesApplied && m_split) {
        // Set before the timer is queued, so further rebuilds in the same frame queue no second
        // one. The toggles clear it; when they also change the flags, this pass replaces m_split
        // below, `armed` no longer matches and the callback does nothing.
        m_sizesApplied = true;
        // A pane set built after this one took its widths from newer answers already.
        QTimer::singleShot(0, this, [this, armed = QPointer<HomeSplitController>(m_split), leftWidth, detailsWidth] {
            if (armed && armed == m_split)
                applySavedSizes(leftWidth, detailsWidth);
        });
    }

    // paneSetFor overwrites m_flags, so the old flags are kept for the comparisons below.
    const PaneFlags before = m_flags;
    if (!m_split || flags != m_flags)
        paneSetFor(flags, leftWidth, detailsWidth);

    const QString detailId = detail ? detail->assetId : QString();
    if (detailId != m_detailAssetId) {
        m_detailAssetId = detailId;
        emit detailAssetIdChanged();
    }
    const bool canToggleLeft = !detail || showRail;
    if (canToggleLeft != m_canToggleLeft) {
        m_canToggleLeft = canToggleLeft;
        emit canToggleLeftPanelChanged();
    }
    // tagsView and canToggleRightPanel both read m_flags.tagsView, so one comparison covers both.
    // On the first pass m_hasFlags is false and the flags are announced even where they equal
    // their defaults.
    if (!m_hasFlags || before.tagsView != flags.tagsView)
        m_notifier.publish(*this);
    if (!m_hasFlags || before.leftShown != flags.leftShown)
        emit leftShownChanged();
    if (!m_hasFlags || before.rightShown != flags.rightShown)
        emit rightShownChanged();
    if (!m_hasFlags || before.railMode != flags.railMode)
        emit railModeChanged();
    m_hasFlags = true;
}

void HomePageState::paneSetFor(const PaneFlags &flags, double leftWidth, double detailsWidth)
{
    const QList<PaneArea> areas = buildPaneSet(flags, m_windowWidth, leftWidth, detailsWidth);
    // A stored width beyond its pane's limits was cut to them; the cut width counts as saved,
    // so laying the pane out writes nothing back.
    for (const PaneArea &area : areas) {
        if (area.slot == PaneSlot::primarySidebar && area.size != leftWidth)
            (flags.railMode ? m_railSave : m_libraryPanelSave).acceptAsSaved(area.size);
        if (area.slot == PaneSlot::details && area.size != detailsWidth)
            m_detailsSave.acceptAsSaved(area.size);
    }
    HomeSplitController *old = m_split;
    // m_split and m_flags are both replaced before splitControllerChanged, so its handlers read a
    // matching pair.
    m_split = new HomeSplitController(areas, this);
    m_flags = flags;
    if (m_row)
        m_row->setController(m_split);
    emit splitControllerChanged();
    // Deferred, because a handler of the old controller may still be on the call stack.
    if (old)
        old->deleteLater();
}

void HomePageState::applySavedSizes(double leftWidth, double detailsWidth)
{
    if (m_workspace == DesktopWorkspace::automations || !m_split)
        return;
    const auto apply = [this](int index, PaneSlot slot, double width, DebouncedWidthSave &save) {
        // The index is worked out from the flags, so it is checked against the real list and slot
        // before a size is written.
        if (index < 0 || index >= m_split->areas().size())
            return;
        const PaneArea &area = m_split->areas()[index];
        if (area.flexible || area.slot != slot)
            return;
        // setSize clamps to the pane's limits and only schedules a layout, so a cut width is
        // accepted as saved before panesLaidOut can offer it. The size is read back by index
        // because writing to an implicitly shared list may detach it and leave `area` on old data.
        m_split->setSize(index, width);
        if (m_split->areas()[index].size != width)
            save.acceptAsSaved(m_split->areas()[index].size);
    };
    if (m_flags.leftShown)
        apply(0, PaneSlot::primarySidebar, leftWidth, m_flags.railMode ? m_railSave : m_libraryPanelSave);
    // Areas run sidebar, center, details: details sits at 2 with the left pane shown and at 1
    // without it.
    if (m_flags.rightShown)
        apply(m_flags.leftShown ? 2 : 1, PaneSlot::details, detailsWidth, m_detailsSave);
}

void HomePageState::panesLaidOut()
{
    // In the automations workspace publishWholePage sets the metrics, and a layout of the covered
    // row must not overwrite them.
    if (!m_scope || !m_row || m_workspace == DesktopWorkspace::automations)
        return;
    LayoutMetrics *metrics = RuntimeScope::of(*m_scope).layoutMetricsProvider();
    bool left = false;
    for (const HomePaneRow::PaneGeometry &pane : m_row->geometry()) {
        switch (pane.slot) {
        case PaneSlot::primarySidebar:
            left = true;
            // The pane's own size is what the user chose; a narrow window that squeezes it
            // does not overwrite the stored width.
            if (m_flags.railMode) {
                // Only widths under the wide threshold are remembered, so a widened rail does not
                // replace the compact width used by the next toggle.
                if (pane.size < kWideContextRailFrom)
                    m_compactRailWidth = compactContextRailWidth(pane.size);
                offer(m_railSave, m_railTimer, pane.size);
            } else {
                offer(m_libraryPanelSave, m_libraryPanelTimer, pane.size);
            }
            publishSidebarWidth(pane.width);
            break;
        case PaneSlot::center:
            if (m_flags.tagsView)
                break; // the Tags page publishes its own content geometry
            if (differs(metrics->contentAreaOffset(), pane.x))
                metrics->setContentAreaOffset(pane.x);
            if (differs(metrics->contentAreaWidth(), pane.width))
                metrics->setContentAreaWidth(pane.width);
            break;
        case PaneSlot::details:
            offer(m_detailsSave, m_detailsTimer, pane.size);
            break;
        }
    }
    // Without a sidebar in this layout the published width has to drop to zero, or readers would
    // keep the last one.
    if (!left)
        publishSidebarWidth(0);
}

void HomePageState::publishSidebarWidth(double width)
{
    LayoutMetrics *metrics = RuntimeScope::of(*m_scope).layoutMetricsProvider();
    // Zero is compared exactly: a leftover width within the tolerance would count as equal and
    // stay above zero.
    if (width == 0 ? metrics->primarySidebarWidth() != 0 : differs(metrics->primarySidebarWidth(), width))
        metrics->setPrimarySidebarWidth(width);
}

void HomePageState::publishWholePage(double pageWidth)
{
    if (!m_scope)
        return;
    LayoutMetrics *metrics = RuntimeScope::of(*m_scope).layoutMetricsProvider();
    if (metrics->contentAreaOffset() != 0)
        metrics->setContentAreaOffset(0);
    if (differs(metrics->contentAreaWidth(), pageWidth))
        metrics->setContentAreaWidth(pageWidth);
    if (metrics->primarySidebarWidth() != 0)
        metrics->setPrimarySidebarWidth(0);
}

void HomePageState::offer(DebouncedWidthSave &save, QTimer &timer, double width)
{
    // Starting a running single-shot timer restarts it, so a drag that keeps offering new widths
    // is written once, kWidthSaveDelayMs after the last accepted offer.
    if (save.offer(width, m_clock.elapsed()))
        timer.start(kWidthSaveDelayMs);
}

void HomePageState::writeDue(DebouncedWidthSave &save, int which)
{
    // The save's own due time is handed back to takeDue instead of the clock's, so the exact
    // moment the timer fires plays no part.
    const auto due = save.dueAt();
    if (!m_scope || !due)
        return;
    const auto width = save.takeDue(*due);
    if (!width)
        return;
    SettingsScope &settings = SettingsScope::of(*m_scope);
    switch (which) {
    case libraryPanelWidth:
        writeQuietly(settings.libraryPanelSettingsProvider()->setLibraryPanelWidth(*width), "library panel width");
        break;
    case detailsPanelWidth:
        writeQuietly(settings.libraryPanelSettingsProvider()->setDetailsPanelWidth(*width), "details panel width");
        break;
    default:
        // A widened rail is a moment's choice, never the stored width.
        if (*width < kWideContextRailFrom)
            writeQuietly(settings.previewSettingsProvider()->setMediaContextRailWidth(*width), "context rail width");
        break;
    }
}

void HomePageState::toggleLeftPanel()
{
    m_leftPanelVisible = !m_leftPanelVisible;
    // Lets the next rebuild bring the stored widths in again if it keeps the same pane set.
    m_sizesApplied = false;
    emit leftPanelVisibleChanged();
    // Published at once, ahead of the queued laidOut, so readers of the metrics do not hold the
    // old width until then.
    if (!m_leftPanelVisible && m_scope)
        publishSidebarWidth(0);
    rebuild();
}

void HomePageState::toggleRightPanel()
{
    m_rightPanelVisible = !m_rightPanelVisible;
    m_sizesApplied = false;
    emit rightPanelVisibleChanged();
    rebuild();
}

void HomePageState::toggleContextRailWidth()
{
    if (!m_split || m_split->areas().isEmpty() || !m_scope)
        return;
    // A flexible first area has no fixed size of its own to toggle from, so the published sidebar
    // width is used as the current one.
    const PaneArea &first = m_split->areas().first();
    const double current = first.flexible ? RuntimeScope::of(*m_scope).layoutMetricsProvider()->primarySidebarWidth() : first.size;
    const RailToggle toggled = HomeLayout::toggleContextRailWidth(current, m_compactRailWidth, m_windowWidth);
    m_compactRailWidth = toggled.compact;
    m_split->setSize(0, toggled.width);
    // Readers get the width now; the layout that a size change schedules publishes the laid-out
    // width after it.
    publishSidebarWidth(toggled.width);
}

void HomePageState::importQueueUpdated(int completedJobs)
{
    // The count is a total for the current list, not a number of new jobs. update runs first, so
    // the watch sees the count even while there is no scope.
    if (!m_imports.update(completedJobs) || !m_scope)
        return;
    GridScope::of(*m_scope).assetGridProvider()->importsLanded();
    // The missing-file check asks the engine again.
    auto *missing = AssetsScope::of(*m_scope).missingAssetsProvider();
    missing->invalidate();
    missing->read();
}

void HomePageState::readSwitch()
{
    // m_libraries is a QPointer: a controller that has been destroyed reads as null, which gives
    // no switch and an empty name.
    const bool switching = m_libraries && m_libraries->status() == LibraryController::Status::Loading;
    const QString path = m_libraries ? m_libraries->pendingSwitchPath() : QString();
    // Status and path arrive through separate signals, so a name is shown only while both agree
    // that a switch is running.
    const QString name = switching && !path.isEmpty() ? LibraryUtils::beautifyName(path) : QString();
    if (switching != m_switching) {
        m_switching = switching;
        emit switchingLibraryChanged();
    }
    if (name != m_switchingName) {
        m_switchingName = name;
        emit switchingLibraryNameChanged();
    }
}
