// The media rail while the regions tool runs on an image: the image's regions to pick for the
// editor (each after the unsaved-region question), the draft's Cancel and save, and the button
// that starts a new region.
#pragma once

#include "core/models/list_model.h"
#include "core/utils/property_notifier.h"
#include "widgets/asset_view_state.h"
#include "features/semantic_media/data/semantic_media_repository.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class AppScope;
class AssetThumbnailSources;
class DialogHost;
class RegionEditorController;
class RegionThumbnailGeometry;
template<class T> class AsyncProvider;
Q_MOC_INCLUDE("core/providers/app_scope.h")
Q_MOC_INCLUDE("widgets/qml_dialog.h")
Q_MOC_INCLUDE("widgets/thumbnails/asset_thumbnail_sources.h")
Q_MOC_INCLUDE("widgets/thumbnails/region_thumbnail_layout.h")

// One row: a saved region without a region asset ("Region " and its place), or one region asset
// of a saved region.
struct RegionRailRow {
    QString key;
    QString selectionId;
    QString regionId; // empty for a region without a region asset
    QString title;
    bool selected = false;
    bool operator==(const RegionRailRow &) const = default;
};

class RegionRailRows : public ListModel<RegionRailRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the region navigation rail")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit RegionRailRows(QObject *parent = nullptr);
};

namespace regionrail {
// The rows of `selections` in their order: first those without a region asset (only once the
// region assets are read), numbered by their place in the list, then a row per region asset.
QList<RegionRailRow> rowsFor(const QList<SpatialSelection> &selections, const std::optional<RegionAssetsBySelection> &regionAssets,
                             const QString &chosenRegionId, const QString &prefix);
} // namespace regionrail

class RegionNavigationRailState : public AssetViewState {
    Q_OBJECT
    QML_ELEMENT
    // The regions tool runs on this image: the rail shows in place of the media rail's body.
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    // Loading, Failed or Ready: the saved regions.
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    // The region assets are (re)read: the list closes with a spinner.
    Q_PROPERTY(bool mapLoading READ mapLoading NOTIFY mapLoadingChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)
    Q_PROPERTY(RegionRailRows *rows READ rows CONSTANT)
    Q_PROPERTY(QString sourceLabel READ sourceLabel NOTIFY sourceLabelChanged)
    Q_PROPERTY(bool hasDraft READ hasDraft NOTIFY hasDraftChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    Q_PROPERTY(bool hasRegion READ hasRegion NOTIFY hasRegionChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY canSaveChanged)
    // The source's pictures the rows' thumbnails cut their regions from; `sourceKnown` once its
    // record is read (before, the thumbnails are empty boxes).
    Q_PROPERTY(AssetThumbnailSources *pictures READ pictures CONSTANT)
    Q_PROPERTY(bool sourceKnown READ sourceKnown NOTIFY sourceKnownChanged)

public:
    enum class Status { Loading, Failed, Ready };
    Q_ENUM(Status)

    explicit RegionNavigationRailState(QObject *parent = nullptr);
    ~RegionNavigationRailState() override;

    bool running() const { return m_running; }
    Status status() const { return m_status; }
    bool mapLoading() const { return m_mapLoading; }
    bool empty() const { return m_selections.isEmpty(); }
    RegionRailRows *rows() const { return m_rows; }
    QString sourceLabel() const { return m_sourceLabel; }
    bool hasDraft() const { return m_hasDraft; }
    bool saving() const { return m_saving; }
    bool failed() const { return m_failed; }
    bool hasRegion() const { return m_hasRegion; }
    bool canSave() const { return m_canSave; }
    AssetThumbnailSources *pictures() const { return m_pictures; }
    bool sourceKnown() const { return m_sourceKnown; }
    // The thumbnail layout of a saved region's row (null for a region not listed).
    Q_INVOKABLE RegionThumbnailGeometry *thumbnailGeometry(const QString &selectionId) const;

    // A row chosen: after the unsaved-region question, the editor selects it.
    Q_INVOKABLE void pick(const QString &key);
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void save();
    // After the unsaved-region question: rectangle mode.
    Q_INVOKABLE void newRegion();

signals:
    void runningChanged();
    void statusChanged();
    void mapLoadingChanged();
    void emptyChanged();
    void sourceLabelChanged();
    void hasDraftChanged();
    void savingChanged();
    void failedChanged();
    void hasRegionChanged();
    void canSaveChanged();
    void sourceKnownChanged();

private:
    void follow() override;
    void rebuild();
    void syncThumbnails();
    std::optional<QSizeF> sourceSize() const;

    QPointer<RegionEditorController> m_editor;
    std::shared_ptr<AsyncProvider<std::optional<Asset>>> m_source;
    std::shared_ptr<AsyncProvider<QList<SpatialSelection>>> m_selectionsProvider;
    std::shared_ptr<AsyncProvider<RegionAssetsBySelection>> m_regionAssets;
    QList<SpatialSelection> m_selections;
    std::optional<RegionAssetsBySelection> m_map;
    bool m_running = false;
    Status m_status = Status::Loading;
    bool m_mapLoading = true;
    QString m_sourceLabel;
    bool m_hasDraft = false;
    bool m_saving = false;
    bool m_failed = false;
    bool m_hasRegion = false;
    bool m_canSave = false;
    bool m_sourceKnown = false;
    RegionRailRows *m_rows;
    AssetThumbnailSources *m_pictures;
    QHash<QString, RegionThumbnailGeometry *> m_thumbnails; // by selection id
    PropertyNotifier m_notifier;
};
