// The asset grid's shared slice: the loaded assets and multi-selection that operations bring in
// line, the per-asset image versions, the decoded-image cache and the card label. Window state, a
// child of the AppScope; the grid feature installs its richer notifier and sources here.
#pragma once

#include "core/models/card_label_mode.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class AppScope;
class AssetGridNotifier;
class AsyncProviderBase;
class GridSelectionNotifier;
class ColorVersion;
class ThumbnailVersion;

class GridScope : public QObject {
    Q_OBJECT

public:
    static GridScope &of(const AppScope &scope);
    explicit GridScope(AppScope &scope);

    AssetGridNotifier *assetGridProvider() const { return m_assetGrid; }
    // The grid feature installs its notifier; this scope takes it over.
    void setAssetGrid(AssetGridNotifier *grid);
    GridSelectionNotifier *gridSelectionProvider() const { return m_selection; }

    // Per-asset counters: a thumbnail or a palette that watches an asset reloads when it rises.
    ThumbnailVersion *thumbnailVersionProvider() const { return m_thumbnailVersion; }
    ColorVersion *colorVersionProvider() const { return m_colorVersion; }
    // Empties the process's decoded-image cache, pictures on screen included (they read their files
    // again); the composition root installs the cache's clearer.
    void clearDecodedImageCache();
    void setDecodedImageCacheClearer(std::function<void()> clearer) { m_clearImageCache = std::move(clearer); }
    AsyncProviderBase *recentFoldersObjectsProvider() const { return m_recentFoldersObjects; }
    void setRecentFoldersObjectsProvider(AsyncProviderBase *provider) { m_recentFoldersObjects = provider; }

    // The card label while the card settings are loaded; nothing before.
    std::optional<CardLabelMode> cardLabelMode() const { return m_cardLabelMode ? m_cardLabelMode() : std::nullopt; }
    void setCardLabelModeSource(std::function<std::optional<CardLabelMode>()> source) { m_cardLabelMode = std::move(source); }

private:
    AssetGridNotifier *m_assetGrid = nullptr;
    GridSelectionNotifier *m_selection = nullptr;
    ThumbnailVersion *m_thumbnailVersion = nullptr;
    ColorVersion *m_colorVersion = nullptr;
    std::function<void()> m_clearImageCache;
    std::function<std::optional<CardLabelMode>()> m_cardLabelMode;
    QPointer<AsyncProviderBase> m_recentFoldersObjects;
};
