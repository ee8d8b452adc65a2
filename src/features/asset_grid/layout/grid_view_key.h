// The grid shows many views in one scroll view: each folder, tag, smart folder, filter set and
// search. A view key names one of them; the scroll memory keeps where the user left each view,
// puts it back when the view returns, and asks for the next page while the user nears the end.
#pragma once

#include "core/center_panel/center_control_state.h"
#include "core/models/center_filter.h"
#include "engine_types_filters.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

// "standard:dateAdded" for a standard field, "custom:" + the property's id for a custom one.
QString sortFieldKey(const SortField &field);

struct AssetGridViewKeyInputs {
    std::optional<QString> smartFolderId;
    // Set only on a tag group page that shows its assets.
    std::optional<QString> tagGroupId;
    // The grid's load key of the filter view (center filters, main filter, include-subfolders,
    // library path, search text and folderUnlockGeneration, never a reshuffle): locking or
    // unlocking any folder changes every filter view's key.
    QString filterLoadKey;
    SortField sortField;
    bool sortAscending = false;
};

// "smart:<id>" (sort and filters do not count), else "tag-group:<id>:<sort>:<ascending>"
// (filters do not count), else "filter:<load key>:<sort>:<ascending>".
QString assetGridViewKey(const AssetGridViewKeyInputs &inputs);

// What the grid view reads on each build to name the view on screen.
struct AssetGridViewInputs {
    std::optional<QString> smartFolderId;
    std::optional<QString> tagGroupId;
    QList<ActiveCenterFilter> centerFilters;
    AssetFilter filter;
    bool includeSubfolders = false;
    QString libraryPath; // empty without a library
    std::optional<QString> searchQuery;
    // Rises with each lock or unlock of any folder.
    int folderUnlockGeneration = 0;
    SortField sortField;
    bool sortAscending = false;
};
// The same key, the filter view's part being the grid's load key of these inputs.
QString assetGridViewKey(const AssetGridViewInputs &inputs);

// Below this many pixels of content under the viewport, the grid asks for its next page.
inline constexpr double kNextPageTriggerExtent = 1800;

// The scroll memory of one grid view, for as long as that view lives. Offsets above 0 are kept
// only for views the user scrolled since they were last at the top, so a view only the program
// moved (a restore, a jump, the rubber band's edge scrolling) opens at the top again.
class GridScrollMemory : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool restoring READ isRestoring NOTIFY restoringChanged)
    Q_PROPERTY(bool hasUserScrolled READ hasUserScrolled NOTIFY hasUserScrolledChanged)

public:
    struct ScrollPosition {
        double offset = 0;
        double maxExtent = 0;
        double extentAfter = 0; // content below the viewport's lower edge
    };
    struct Dependencies {
        // The scroll view's position; none while no scroll view is attached.
        std::function<std::optional<ScrollPosition>()> position;
        std::function<void(double offset)> jumpTo;
        // Runs `work` once the current frame has been drawn.
        std::function<void(std::function<void()> work)> afterFrame;
        // Asks the grid for its next page; the grid itself decides whether there is one and
        // whether a load already runs.
        std::function<void()> loadMore;
        // Tells the grid how much content lies above the viewport: a window that starts after the
        // result's first asset puts the page before it in front when that is little.
        std::function<void(double pixelsAbove)> loadPrevious;
    };
    // What moved the scroll view, as its notifications tell.
    enum class ScrollCause {
        userDirection, // the user started or changed a scroll direction (wheel, gesture)
        drag,          // an update caused by a drag
        other,
    };

    GridScrollMemory(Dependencies dependencies, QObject *parent = nullptr);

    // Every content build calls this with its view key: the old view's offset is saved and the
    // new one's restored after one frame (the content stays transparent meanwhile) or reset to 0.
    void syncScrollKey(const QString &key);
    // Every change of the scroll position, whoever made it.
    void handleScroll();
    // A notification of the grid's own scroll view (depth 0); nested scroll views are ignored.
    void handleScrollNotification(ScrollCause cause, double offset, int depth = 0);
    // A wheel scroll without modifier, or a jump the user asked for (the 3D gallery's).
    void markActiveScrollAsUserDriven();

    bool isRestoring() const { return m_restoring; }
    bool hasUserScrolled() const { return m_hasUserScrolled; }
    std::optional<QString> activeKey() const { return m_activeKey; }
    std::optional<double> rememberedOffset(const QString &key) const;
    bool isUserScrolled(const QString &key) const { return m_userScrolledKeys.contains(key); }

signals:
    void restoringChanged();
    void hasUserScrolledChanged();

private:
    void saveScrollOffset(const QString &key);
    void setRestoring(bool restoring);

    Dependencies m_deps;
    QHash<QString, double> m_scrollOffsets;
    QSet<QString> m_userScrolledKeys;
    std::optional<QString> m_activeKey;
    bool m_restoring = false;
    bool m_hasUserScrolled = false;
};
