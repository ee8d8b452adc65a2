// The grid view's frame, the parts of it that are decisions rather than drawing: which body
// shows (progress, error, locked folder, empty state or the assets) and the Ctrl + wheel zoom.
#pragma once

#include "core/center_panel/center_control.h"
#include "engine_types_filters.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>


enum class AssetGridBody { Progress, Error, Locked, Empty, Content };

struct AssetGridBodyInputs {
    bool isLoading = false;
    bool hasAssetList = false;   // the state holds a list, even an empty one
    bool hasError = false;
    bool stateForCurrentView = true;
    bool folderLocked = false;   // the shown folder is locked and not unlocked
    bool hasSubfolders = false;
    bool hasAssets = false;
};

// The first case that applies wins: a first load without assets, an error (even with assets
// still held), a state that belongs to the previous view, a locked folder, nothing to show.
AssetGridBody chooseAssetGridBody(const AssetGridBodyInputs &in);

// Whether the grid state was loaded for what the window shows now. A state without a filter
// (smart-folder and tag-group results) always is. An empty query counts as no query: the search
// field and the state spell "nothing typed" differently.
bool isGridStateForCurrentView(const std::optional<AssetFilter> &stateFilter, const std::optional<QString> &stateQuery,
                               const AssetFilter &expandedCurrentFilter, const std::optional<QString> &currentQuery);

// The buttons of the header above the assets: Clear History in the recently viewed views,
// Reshuffle in the Random view or under the random sort (never a custom field), each only while
// the view holds at least one asset.
struct AssetsHeaderButtons {
    bool clearHistory = false;
    bool reshuffle = false;
    bool operator==(const AssetsHeaderButtons &) const = default;
};
AssetsHeaderButtons assetsHeaderButtons(const AssetFilter &filter, const SortField &sortField, qint64 count);

// Ctrl + wheel zoom. Notches within 80 ms replace each other, each measured from the committed
// zoom, so a quick burst moves the zoom one step; the zoom is committed 80 ms after the last
// notch, and the interaction flag drops 400 ms after the commit.
class GridWheelZoom : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CenterControl *centerControl READ centerControl WRITE setCenterControl NOTIFY centerControlChanged)
    Q_PROPERTY(GridZoomInteraction *interaction READ interaction WRITE setInteraction NOTIFY interactionChanged)

public:
    static constexpr double kStep = 0.05;
    static constexpr int kCommitDelayMs = 80;
    static constexpr int kInteractionEndMs = 400;

    explicit GridWheelZoom(QObject *parent = nullptr);
    // For tests and other owners: where the committed zoom comes from and where a step goes.
    GridWheelZoom(std::function<double()> committed, std::function<void(double)> commit,
                  std::function<void(bool)> setInteracting, QObject *parent = nullptr);

    CenterControl *centerControl() const { return m_control; }
    void setCenterControl(CenterControl *control);
    GridZoomInteraction *interaction() const { return m_interaction; }
    void setInteraction(GridZoomInteraction *interaction);

    // A vertical wheel angle delta, as Qt gives it, while Ctrl or Meta is held: away from the
    // user (positive) makes tiles larger, towards the user smaller. A zero delta does nothing.
    Q_INVOKABLE void wheel(double deltaY);
    std::optional<double> pending() const { return m_pending; }

signals:
    void centerControlChanged();
    void interactionChanged();

private:
    double committedZoom() const;
    void commitPending();
    void setInteracting(bool interacting);

    QPointer<CenterControl> m_control;
    QPointer<GridZoomInteraction> m_interaction;
    std::function<double()> m_committed;
    std::function<void(double)> m_commit;
    std::function<void(bool)> m_setInteracting;
    std::optional<double> m_pending;
    QTimer m_commitTimer;
    QTimer m_interactionTimer;
};
