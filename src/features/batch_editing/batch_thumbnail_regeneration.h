// The thumbnails and palettes of many assets made again, one asset after the other, with the
// run's progress as one state of the window that its import strip shows (retry of the failed
// assets, close). A fully successful run hides itself a moment after it ends; a library
// switch cancels the run and hides it, so no id of the old library reaches the new one.
#pragma once

#include "engine_types_assets.h"
#include "features/asset_import/import_progress_strip.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

class AppScope;
class DecodedImageCache;

struct BatchThumbnailRegenerationState {
    bool isVisible = false;
    bool isActive = false;
    int total = 0;
    int completed = 0;
    int failed = 0;
    std::optional<QString> currentFile;
    QList<Asset> failedAssets;
    double progress() const { return total == 0 ? 0.0 : double(completed + failed) / total; }
    bool operator==(const BatchThumbnailRegenerationState &) const = default;
};

class BatchThumbnailRegenerationController : public QObject {
    Q_OBJECT

public:
    // The engine and the window's views; tests script every one of them.
    struct Calls {
        std::function<QCoro::Task<void>(QString assetId)> regenerateThumbnail;
        std::function<QCoro::Task<void>(QString assetId)> regenerateColors;
        std::function<QCoro::Task<std::optional<Asset>>(QString assetId)> getAssetById;
        std::function<QCoro::Task<QString>()> currentLibrary;
        // The decoded picture of a file, dropped.
        std::function<void(QString path)> evict;
        // The grid's copy of the asset replaced.
        std::function<void(Asset asset)> updateAsset;
        // Every thumbnail and palette view of the asset reads it again.
        std::function<void(QString assetId)> bumpVersions;
        int autoHideMs = 3000;
    };

    // The window's controller (made by the composition with the window's decoded pictures).
    static BatchThumbnailRegenerationController &of(AppScope &scope);
    // Makes the window's controller and puts its run in the window's import strip.
    static void install(AppScope &scope, DecodedImageCache *images);
    BatchThumbnailRegenerationController(AppScope &scope, DecodedImageCache *images, QObject *parent);
    void setCalls(Calls calls);

    const BatchThumbnailRegenerationState &state() const { return m_state; }

    // Ignored while a run is active or for an empty list; ends when the run ends.
    QCoro::Task<void> start(QList<Asset> assets);
    QCoro::Task<void> retryFailed();
    // Hides the run; a running one stops before its next asset.
    void dismiss();
    void cancelAndDismiss();

signals:
    void stateChanged();

private:
    void publish(BatchThumbnailRegenerationState next);

    Calls m_calls;
    BatchThumbnailRegenerationState m_state;
    bool m_cancelRequested = false;
    quint64 m_run = 0;
    QTimer m_autoHide;
};

// The run as the import strip shows it.
class BatchThumbnailStripSource : public ImportStripSource {
    Q_OBJECT
public:
    BatchThumbnailStripSource(BatchThumbnailRegenerationController *controller, QObject *parent);
    static std::optional<ImportStripState> stateOf(const BatchThumbnailRegenerationState &state, const AppLocalizations &texts);
    std::optional<ImportStripState> state(const AppLocalizations &texts) const override;
    void retry() override;
    void close() override;

private:
    QPointer<BatchThumbnailRegenerationController> m_controller;
};
