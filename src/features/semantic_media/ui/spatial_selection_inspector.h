// The details panel's face of the region editor: which region of which image it shows (a region
// picked outside the tool, or the tool's selection that no region asset was chosen for), what
// the panel reads of it (its name, source, preview, shape and what may be done) and the steps
// its controls run, all through the image's `RegionEditorController`, never the engine.
#pragma once

#include "core/utils/property_notifier.h"
#include "features/semantic_media/data/semantic_media_repository.h"
#include "features/semantic_media/spatial/region_editor_controller.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class AppScope;
class AssetThumbnailSources;
class DialogHost;
class RegionThumbnailGeometry;
template<class T> class AsyncProvider;
Q_MOC_INCLUDE("core/providers/app_scope.h")
Q_MOC_INCLUDE("widgets/qml_dialog.h")
Q_MOC_INCLUDE("widgets/thumbnails/asset_thumbnail_sources.h")
Q_MOC_INCLUDE("widgets/thumbnails/region_thumbnail_layout.h")

namespace regioninspector {

// What the panel shows of one region; the rules of the inspector over the editor's state and
// what the library holds, without a view.
struct Inputs {
    RegionEditorState editor;
    bool editorMode = false;
    bool toolRunning = false;
    std::optional<SpatialSelection> selection; // the panel's own (outside the tool)
    std::optional<Asset> source;
    int selectionCount = 0;
    std::optional<RegionAssetsBySelection> regionAssets; // none until read
    QString defaultPrefix; // "Region "
};

struct Facts {
    std::optional<SpatialSelection> selection;
    QList<Asset> regionAssets;
    std::optional<Asset> region;
    std::optional<SpatialSelectionGeometry> geometry;
    std::optional<QSizeF> sourceSize;
    QString defaultName;
    QString shownName;
    bool mapLoaded = false;
    bool shared = false;        // several region assets share the selection
    bool canSave = false;
    bool ready = false;         // editing a finished shape
    bool nameEnabled = false;
    bool beginEditEnabled = false;
    bool deleteEnabled = false;
};

Facts factsOf(const Inputs &in, const RegionEditorController *controller);
// "W × H px" of a rectangle on a source of that size, each side rounded.
QSize rectanglePixels(const SpatialSelectionGeometry &rectangle, QSizeF sourceSize);

} // namespace regioninspector

class SpatialSelectionInspectorState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(DialogHost *dialogs READ dialogs WRITE setDialogs NOTIFY dialogsChanged)
    // The details panel shows the inspector (instead of the asset's own details).
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    // The regions tool runs on the image: the compact form, the draft bar does the editing.
    Q_PROPERTY(bool editorMode READ editorMode NOTIFY editorModeChanged)
    Q_PROPERTY(QString assetId READ assetId NOTIFY assetIdChanged)
    Q_PROPERTY(RegionEditorController *editor READ editor NOTIFY editorChanged)
    Q_PROPERTY(bool toolRunning READ toolRunning NOTIFY toolRunningChanged)
    Q_PROPERTY(bool hasDraft READ hasDraft NOTIFY hasDraftChanged)
    Q_PROPERTY(bool pendingPolygon READ pendingPolygon NOTIFY pendingPolygonChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY hasSelectionChanged)
    Q_PROPERTY(QString selectionId READ selectionId NOTIFY selectionIdChanged)
    Q_PROPERTY(bool hasRegion READ hasRegion NOTIFY hasRegionChanged)
    Q_PROPERTY(QString regionId READ regionId NOTIFY regionIdChanged)
    // Several region assets share the selection: the chooser lists them.
    Q_PROPERTY(bool shared READ shared NOTIFY sharedChanged)
    Q_PROPERTY(QStringList regionChoiceIds READ regionChoiceIds NOTIFY regionChoiceIdsChanged)
    Q_PROPERTY(QStringList regionChoiceLabels READ regionChoiceLabels NOTIFY regionChoiceLabelsChanged)
    Q_PROPERTY(QString chosenRegionId READ chosenRegionId NOTIFY chosenRegionIdChanged)
    // The chosen one's place in the chooser, -1 when none is chosen.
    Q_PROPERTY(int chosenRegionIndex READ chosenRegionIndex NOTIFY chosenRegionIndexChanged)
    Q_PROPERTY(QString shownName READ shownName NOTIFY shownNameChanged)
    // Changes with the draft flag, the selection or the region asset: the name field refills.
    Q_PROPERTY(QString nameKey READ nameKey NOTIFY nameKeyChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY canSaveChanged)
    Q_PROPERTY(bool nameEnabled READ nameEnabled NOTIFY nameEnabledChanged)
    Q_PROPERTY(bool beginEditEnabled READ beginEditEnabled NOTIFY beginEditEnabledChanged)
    Q_PROPERTY(bool deleteEnabled READ deleteEnabled NOTIFY deleteEnabledChanged)
    Q_PROPERTY(bool sourceKnown READ sourceKnown NOTIFY sourceKnownChanged)
    Q_PROPERTY(bool sourceSizeKnown READ sourceSizeKnown NOTIFY sourceSizeKnownChanged)
    // The source's title, else its file name; empty when it is unknown.
    Q_PROPERTY(QString sourceLabel READ sourceLabel NOTIFY sourceLabelChanged)
    // None, Point, Polygon or Rectangle; the polygon's points; the rectangle's pixels (0 unknown).
    Q_PROPERTY(Shape shape READ shape NOTIFY shapeChanged)
    Q_PROPERTY(int pointCount READ pointCount NOTIFY pointCountChanged)
    Q_PROPERTY(QSize pixelSize READ pixelSize NOTIFY pixelSizeChanged)
    Q_PROPERTY(Preview preview READ preview NOTIFY previewChanged)
    // The tool's chosen region asset, whose own details the panel shows under the region header.
    Q_PROPERTY(QString regionBodyId READ regionBodyId NOTIFY regionBodyIdChanged)
    // The header's Source button (not while a shape is drawn, edited or saved).
    Q_PROPERTY(bool headerSourceEnabled READ headerSourceEnabled NOTIFY headerSourceEnabledChanged)
    Q_PROPERTY(AssetThumbnailSources *sourcePictures READ sourcePictures CONSTANT)
    Q_PROPERTY(AssetThumbnailSources *previewPictures READ previewPictures CONSTANT)
    Q_PROPERTY(RegionThumbnailGeometry *previewGeometry READ previewGeometry CONSTANT)

public:
    enum class Shape { None, Point, Polygon, Rectangle };
    Q_ENUM(Shape)
    enum class Preview { Loading, Unavailable, Ready };
    Q_ENUM(Preview)

    explicit SpatialSelectionInspectorState(QObject *parent = nullptr);
    ~SpatialSelectionInspectorState() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    DialogHost *dialogs() const;
    void setDialogs(DialogHost *dialogs);
    bool shown() const { return m_shown; }
    bool editorMode() const { return m_editorMode; }
    QString assetId() const { return m_assetId; }
    RegionEditorController *editor() const { return m_editor; }
    bool toolRunning() const { return m_toolRunning; }
    bool hasDraft() const { return m_inputs.editor.hasDraft(); }
    bool pendingPolygon() const { return !m_inputs.editor.vertices.isEmpty(); }
    bool ready() const { return m_facts.ready; }
    bool saving() const { return m_inputs.editor.saving; }
    bool failed() const { return m_inputs.editor.error.has_value(); }
    bool deleting() const { return m_deleting; }
    bool hasSelection() const { return m_facts.selection.has_value(); }
    QString selectionId() const { return m_facts.selection ? m_facts.selection->id : QString(); }
    bool hasRegion() const { return m_facts.region.has_value(); }
    QString regionId() const { return m_facts.region ? m_facts.region->id : QString(); }
    bool shared() const { return m_facts.shared; }
    QStringList regionChoiceIds() const;
    QStringList regionChoiceLabels() const;
    QString chosenRegionId() const { return m_inputs.editor.region ? m_inputs.editor.region->id : QString(); }
    int chosenRegionIndex() const { return int(regionChoiceIds().indexOf(chosenRegionId())); }
    QString shownName() const { return m_facts.shownName; }
    QString nameKey() const;
    bool canSave() const { return m_facts.canSave; }
    bool nameEnabled() const { return m_facts.nameEnabled && !m_deleting; }
    bool beginEditEnabled() const { return m_facts.beginEditEnabled; }
    bool deleteEnabled() const { return m_facts.deleteEnabled && !m_deleting; }
    bool sourceKnown() const { return m_inputs.source.has_value(); }
    bool sourceSizeKnown() const { return m_facts.sourceSize.has_value(); }
    QString sourceLabel() const { return m_inputs.source ? regionLabel(*m_inputs.source) : QString(); }
    Shape shape() const;
    int pointCount() const;
    QSize pixelSize() const;
    Preview preview() const { return m_preview; }
    QString regionBodyId() const { return m_regionBodyId; }
    bool headerSourceEnabled() const
    {
        return !m_inputs.editor.editing && m_inputs.editor.vertices.isEmpty() && !m_inputs.editor.saving;
    }
    AssetThumbnailSources *sourcePictures() const { return m_sourcePictures; }
    AssetThumbnailSources *previewPictures() const { return m_previewPictures; }
    RegionThumbnailGeometry *previewGeometry() const { return m_previewGeometry; }
    const regioninspector::Facts &facts() const { return m_facts; }

    // The name field's edit: a saved region's rename starts an edit of it.
    Q_INVOKABLE void editName(const QString &text);
    // Enter in the name field (with Ctrl or Meta: only when the region can be saved).
    Q_INVOKABLE void submitName(bool withModifier);
    Q_INVOKABLE void save();
    Q_INVOKABLE void cancel();
    // "Create region" / "Edit shape": the regions tool on the image, the region drafted.
    Q_INVOKABLE void beginEdit();
    // Back to the source image's own details (and its detail view, if one shows).
    Q_INVOKABLE void openSource();
    // Asks first; the region asset goes for good only on Delete.
    Q_INVOKABLE void deleteRegion();
    Q_INVOKABLE void chooseRegion(const QString &regionId);
    // The region header: Source returns to the image's own details; Edit shape edits the region
    // and puts the keys in its name.
    Q_INVOKABLE void headerSource();
    Q_INVOKABLE void headerEditShape();

signals:
    void scopeChanged();
    void dialogsChanged();
    void shownChanged();
    void editorModeChanged();
    void assetIdChanged();
    void editorChanged();
    void toolRunningChanged();
    void hasDraftChanged();
    void pendingPolygonChanged();
    void readyChanged();
    void savingChanged();
    void failedChanged();
    void deletingChanged();
    void hasSelectionChanged();
    void selectionIdChanged();
    void hasRegionChanged();
    void regionIdChanged();
    void sharedChanged();
    void regionChoiceIdsChanged();
    void regionChoiceLabelsChanged();
    void chosenRegionIdChanged();
    void chosenRegionIndexChanged();
    void shownNameChanged();
    void nameKeyChanged();
    void canSaveChanged();
    void nameEnabledChanged();
    void beginEditEnabledChanged();
    void deleteEnabledChanged();
    void sourceKnownChanged();
    void sourceSizeKnownChanged();
    void sourceLabelChanged();
    void shapeChanged();
    void pointCountChanged();
    void pixelSizeChanged();
    void previewChanged();
    void regionBodyIdChanged();
    void headerSourceEnabledChanged();
    // Every message the inspector shows, also without a window.
    void messageShown(const QString &message);

private:
    void follow();
    void followAsset();
    void followRegionBody(const QString &regionId);
    void syncRegionMetadata();
    void rebuild();

    QPointer<AppScope> m_scope;
    QPointer<DialogHost> m_dialogs;
    bool m_shown = false;
    bool m_editorMode = false;
    bool m_toolRunning = false;
    bool m_deleting = false;
    QString m_assetId;
    QString m_regionBodyId;
    std::shared_ptr<AsyncProvider<std::optional<Asset>>> m_regionRecord;
    QMetaObject::Connection m_regionLink;
    QPointer<RegionEditorController> m_editor;
    regioninspector::Inputs m_inputs;
    regioninspector::Facts m_facts;
    Preview m_preview = Preview::Loading;
    std::shared_ptr<AsyncProvider<std::optional<Asset>>> m_sourceRecord;
    std::shared_ptr<AsyncProvider<QList<SpatialSelection>>> m_selections;
    std::shared_ptr<AsyncProvider<RegionAssetsBySelection>> m_regionAssets;
    QList<QMetaObject::Connection> m_links, m_assetLinks;
    AssetThumbnailSources *m_sourcePictures;
    AssetThumbnailSources *m_previewPictures;
    RegionThumbnailGeometry *m_previewGeometry;
    PropertyNotifier m_notifier;
};
