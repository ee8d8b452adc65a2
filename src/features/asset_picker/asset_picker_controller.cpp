/*
 * Turns the loaded list and the user's actions into rows, properties and signals for the grid. A
 * change of the source runs through sourceChanged(), which refreshes the selection's copies,
 * filters the list into m_visible and then sets the body. Taps, clearing and confirming are
 * decided by the selection, and selectionTouched() publishes what follows from them. Indexes
 * coming from the view are positions in m_visible, not in the source's full list.
 */
#include "asset_picker_controller.h"

#include "core/center_panel/center_control_state.h"
#include "features/asset_grid/layout/grid_geometry.h"
#include "core/providers/app_scope.h"

#include <cmath>

AssetPickerController::AssetPickerController(Dependencies dependencies, Options options, QObject *parent)
    : QAbstractListModel(parent)
    , m_scope(dependencies.scope)
    , m_options(std::move(options))
    , m_source(std::move(dependencies.engine))
    , m_selection({.excludedAssetIds = m_options.excludedAssetIds,
                   .multiSelect = m_options.multiSelect,
                   .initialSelectedIds = m_options.initialSelectedIds,
                   .initialSelectedAssets = m_options.initialSelectedAssets,
                   .assetFilter = m_options.assetFilter,
                   .maxSelection = m_options.maxSelection})
    , m_busy(m_options.isBusy)
    , m_layoutMode(int(LayoutMode::grid))
{
    // Initial ids can make the selection confirmable from the start; the cached value has to
    // match, or the first change would be compared with a wrong one.
    m_canConfirm = canConfirm();
    // Connected before the first search, because the source emits `changed` as soon as a load
    // begins and the controller has to hear it.
    connect(&m_source, &AssetPickerSource::changed, this, &AssetPickerController::sourceChanged);
    // Every picker starts from the whole library.
    search(QString());
}

int AssetPickerController::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_visible.size());
}

QVariant AssetPickerController::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_visible.size())
        return {};
    return CardAssetRows::data(m_visible.at(index.row()), role);
}

QHash<int, QByteArray> AssetPickerController::roleNames() const
{
    return CardAssetRows::roleNames();
}

void AssetPickerController::search(const QString &query)
{
    // Not awaited: the load publishes through the source's `changed`.
    m_source.search(query);
}

void AssetPickerController::sourceChanged()
{
    // While a load runs or after it failed only the body changes: m_visible, count() and the
    // revision keep describing the last list that arrived.
    if (m_source.isLoading()) {
        setBody(Body::Loading);
        return;
    }
    if (m_source.hasError()) {
        setBody(Body::Error);
        return;
    }
    // Fresh copies of selected assets replace the remembered ones.
    m_selection.refresh(m_source.assets());
    // Taken before the reset to tell whether the count changed. A search that swaps 12 rows for 12
    // others raises the revision but emits no countChanged.
    const int before = count();
    beginResetModel();
    m_visible = m_selection.visible(m_source.assets());
    endResetModel();
    ++m_revision;
    emit revisionChanged();
    if (count() != before)
        emit countChanged();
    // Set last, so whoever reacts to Content finds the new rows in place.
    setBody(m_visible.isEmpty() ? Body::Empty : Body::Content);
}

void AssetPickerController::setBody(Body body)
{
    if (m_body == body)
        return;
    // The source holds an error exactly while the body shows it: a load clears it as it begins
    // and only a failed one sets it, so the text changes as the body enters or leaves Error.
    const bool errorChanges = m_body == Body::Error || body == Body::Error;
    m_body = body;
    if (errorChanges)
        emit errorTextChanged();
    emit bodyChanged();
}

void AssetPickerController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
    // Being busy decides canConfirm, but the selection itself is unchanged, so its revision and
    // the host's callback are left alone.
    selectionTouched(false);
}

void AssetPickerController::setLayoutMode(int mode)
{
    // A mode out of range is ignored, not clamped; the test needs masonry and list to stay the two
    // ends of the enum.
    if (mode < int(LayoutMode::masonry) || mode > int(LayoutMode::list) || mode == m_layoutMode)
        return;
    m_layoutMode = mode;
    emit layoutModeChanged();
}

void AssetPickerController::setSize(double size)
{
    // Kept on the slider's steps, so repeated wheel steps never drift off them.
    size = std::round(qBound(0.0, size, 1.0) / kSizeStep) * kSizeStep;
    // The 1 is added because qFuzzyCompare is of no use against 0. From 0.3, a request for 0.32
    // rounds to step 6, which is 0.3 again, and nothing is emitted.
    if (qFuzzyCompare(1 + size, 1 + m_size))
        return;
    m_size = size;
    emit sizeChanged();
    emit tileExtentChanged();
    emit rowHeightChanged();
}

double AssetPickerController::tileExtent() const
{
    return gridTileExtent(m_size);
}

double AssetPickerController::rowHeight() const
{
    return listRowHeight(m_size);
}

CardAsset AssetPickerController::assetAt(int index) const
{
    if (index < 0 || index >= m_visible.size())
        return {};
    return CardAsset(m_visible.at(index));
}

void AssetPickerController::tap(int index)
{
    if (index < 0 || index >= m_visible.size())
        return;
    const Asset asset = m_visible.at(index);
    switch (m_selection.tap(asset, m_busy)) {
    case AssetPickerSelection::Tap::Ignored:
        return;
    case AssetPickerSelection::Tap::Picked:
        // Stored before the signal, since its listeners read picked().
        m_picked = asset;
        emit assetPicked();
        return;
    case AssetPickerSelection::Tap::Toggled:
        selectionTouched(true);
        return;
    }
}

void AssetPickerController::clearSelection()
{
    if (!m_selection.canClear(m_busy))
        return;
    m_selection.clear();
    selectionTouched(true);
}

void AssetPickerController::confirmSelection()
{
    if (!m_selection.canConfirm(m_busy))
        return;
    // The list shown now, or nothing while a load runs or failed.
    const QList<Asset> current = m_source.isLoading() || m_source.hasError() ? QList<Asset>() : m_source.assets();
    // Nothing comes back when no selected asset with a known copy passes the filter; the picker
    // then stays as it is.
    const std::optional<QList<Asset>> chosen = m_selection.confirm(current);
    if (!chosen)
        return;
    // A host callback takes the list instead of the signal, and confirmed() stays empty.
    if (m_options.onConfirm) {
        m_options.onConfirm(*chosen);
        return;
    }
    m_confirmed = chosen;
    emit selectionConfirmed();
}

void AssetPickerController::zoomByWheel(double angleDeltaY)
{
    if (angleDeltaY == 0)
        return;
    // Only the sign of the delta counts: 15 and 120 both lead from 0.3 to 0.35. At 1 a further
    // step up is clamped by setSize() and emits nothing.
    setSize(m_size + (angleDeltaY > 0 ? kSizeStep : -kSizeStep));
}

void AssetPickerController::selectionTouched(bool tellHost)
{
    if (tellHost) {
        ++m_selectionRevision;
        emit selectionRevisionChanged();
        emit selectionCountChanged();
    }
    // Compared with the last published value, so ticking a second asset emits no
    // canConfirmChanged.
    const bool can = canConfirm();
    if (can != m_canConfirm) {
        m_canConfirm = can;
        emit canConfirmChanged();
    }
    // The host is called last, when the revision and canConfirm are already up to date. Its list
    // leaves out selected ids that have no copy yet.
    if (tellHost && m_options.onSelectionChanged)
        m_options.onSelectionChanged(m_selection.remembered());
}

AppScope *AssetPickerController::scope() const { return m_scope; }
