// The asset grid's shared slice: the loaded assets and multi-selection that operations bring in
// line, the per-asset image versions and the decoded-image cache. Window state, a child of the
// AppScope; the composition hands in the grid feature's richer notifier and the cache.
#pragma once

#include <QObject>
#include <functional>

class AppScope;
class AssetGridNotifier;
class GridSelectionNotifier;
class ColorVersion;
class ThumbnailVersion;

class GridScope : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        // The grid's notifier (the grid feature's, which loads from the engine); the core's own,
        // which only holds what is published to it, when not given. Made with `owner` as parent.
        std::function<AssetGridNotifier *(AppScope &scope, QObject *owner)> makeAssetGrid;
        // Empties the process's decoded-image cache.
        std::function<void()> clearDecodedImages;
    };

    static GridScope &of(const AppScope &scope);
    GridScope(AppScope &scope, Dependencies deps = {});

    AssetGridNotifier *assetGridProvider() const { return m_assetGrid; }
    GridSelectionNotifier *gridSelectionProvider() const { return m_selection; }

    // Per-asset counters: a thumbnail or a palette that watches an asset reloads when it rises.
    ThumbnailVersion *thumbnailVersionProvider() const { return m_thumbnailVersion; }
    ColorVersion *colorVersionProvider() const { return m_colorVersion; }
    // Empties the process's decoded-image cache, pictures on screen included (they read their files
    // again).
    void clearDecodedImageCache();

private:
    friend class AppScope;
    // The notifier follows domains built after this one: the composition makes it once all are.
    void buildAssetGrid(AppScope &scope);

    Dependencies m_deps;
    AssetGridNotifier *m_assetGrid = nullptr;
    GridSelectionNotifier *m_selection = nullptr;
    ThumbnailVersion *m_thumbnailVersion = nullptr;
    ColorVersion *m_colorVersion = nullptr;
};
