/*
 * Decides which body, header buttons and zoom the grid view shows. The free functions are pure:
 * they compare the values passed in and touch no state. GridWheelZoom does hold state, a pending
 * zoom and two single-shot timers: wheel() starts the commit timer, whose timeout commits the zoom
 * and starts the timer that ends the interaction. Callbacks given to its constructor take
 * precedence over the objects set as properties.
 */
#include "asset_grid_frame.h"

#include "core/center_panel/center_control.h"

#include <algorithm>

AssetGridBody chooseAssetGridBody(const AssetGridBodyInputs &in)
{
    // A reload that still holds a list, even an empty one, passes this test, so the tiles or the
    // empty state stay in place of the progress body.
    if (in.isLoading && !in.hasAssetList)
        return AssetGridBody::Progress;
    if (in.hasError)
        return AssetGridBody::Error;
    if (!in.stateForCurrentView)
        return AssetGridBody::Progress;
    if (in.folderLocked)
        return AssetGridBody::Locked;
    // A folder with subfolders but no assets of its own is still Content.
    if (!in.hasSubfolders && !in.hasAssets)
        return AssetGridBody::Empty;
    return AssetGridBody::Content;
}

bool isGridStateForCurrentView(const std::optional<AssetFilter> &stateFilter, const std::optional<QString> &stateQuery,
                               const AssetFilter &expandedCurrentFilter, const std::optional<QString> &currentQuery)
{
    if (!stateFilter)
        return true;
    const auto text = [](const std::optional<QString> &q) { return q ? *q : QString(); };
    return *stateFilter == expandedCurrentFilter && text(stateQuery) == text(currentQuery);
}

AssetsHeaderButtons assetsHeaderButtons(const AssetFilter &filter, const SortField &sortField, qint64 count)
{
    if (count <= 0)
        return {};
    return {.clearHistory = filter.is<AssetFilter_RecentlyUsed>() || filter.is<AssetFilter_Recent>(),
            .reshuffle = filter.is<AssetFilter_Random>() || sortField.is(StandardSortField::random)};
}

// Leaves the callbacks empty, so the zoom and the interaction flag go through the two properties.
GridWheelZoom::GridWheelZoom(QObject *parent)
    : GridWheelZoom(nullptr, nullptr, nullptr, parent)
{
}

GridWheelZoom::GridWheelZoom(std::function<double()> committed, std::function<void(double)> commit,
                             std::function<void(bool)> setInteracting, QObject *parent)
    : QObject(parent)
    , m_committed(std::move(committed))
    , m_commit(std::move(commit))
    , m_setInteracting(std::move(setInteracting))
{
    m_commitTimer.setSingleShot(true);
    m_commitTimer.setInterval(kCommitDelayMs);
    m_interactionTimer.setSingleShot(true);
    m_interactionTimer.setInterval(kInteractionEndMs);
    // Timers are members: a view that goes away takes them along, and an uncommitted zoom with it.
    connect(&m_commitTimer, &QTimer::timeout, this, &GridWheelZoom::commitPending);
    connect(&m_interactionTimer, &QTimer::timeout, this, [this] { this->setInteracting(false); });
}

void GridWheelZoom::setCenterControl(CenterControl *control)
{
    if (m_control == control)
        return;
    m_control = control;
    emit centerControlChanged();
}

void GridWheelZoom::setInteraction(GridZoomInteraction *interaction)
{
    if (m_interaction == interaction)
        return;
    m_interaction = interaction;
    emit interactionChanged();
}

double GridWheelZoom::committedZoom() const
{
    if (m_committed)
        return m_committed();
    // The control answers its defaults (0.45, what the view shows) until its settings load.
    return m_control ? m_control->zoomLevel() : CenterControlState().zoomLevel;
}

void GridWheelZoom::wheel(double deltaY)
{
    if (deltaY == 0)
        return;
    const double step = deltaY > 0 ? kStep : -kStep;
    // From a committed 0.45, three quick upward notches each set 0.50, not 0.60. The clamp turns
    // 0.98 plus a step into 1.0.
    m_pending = std::clamp(committedZoom() + step, 0.0, 1.0);
    setInteracting(true);
    // Starting a running timer restarts it, so the commit waits for the last notch of a burst.
    m_commitTimer.start();
}

void GridWheelZoom::commitPending()
{
    // Taken out before it is handed on, so pending() is already empty while the commit runs.
    const auto value = std::exchange(m_pending, std::nullopt);
    if (value) {
        if (m_commit)
            m_commit(*value);
        else if (m_control)
            m_control->setZoomLevel(*value);
    }
    m_interactionTimer.start();
}

void GridWheelZoom::setInteracting(bool interacting)
{
    if (m_setInteracting)
        m_setInteracting(interacting);
    else if (m_interaction)
        m_interaction->setState(interacting);
}
