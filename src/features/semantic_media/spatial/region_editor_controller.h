// The region editor of one image: the tool mode, the shape drawn or edited, the polygon's vertices
// placed so far, the saved region selected, its name, and the save or delete in flight. The one
// writer of that state; the canvas, the draft controls and the navigation guard read it and call
// its operations. A save makes the region once (a request id kept across failed attempts of one
// draft, so a retry never makes a second) and updates it afterwards.
#pragma once

#include "core/selection/selection_providers.h"
#include "core/utils/property_notifier.h"
#include "engine_types_assets.h"
#include "engine_types_semantic_media.h"
#include "features/semantic_media/data/semantic_media_repository.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QRectF>

#include <functional>
#include <optional>

class RegionEditorMode : public QObject {
    Q_OBJECT
public:
    enum Value { Select, Rectangle, Polygon };
    Q_ENUM(Value)
};

struct RegionEditorState {
    RegionEditorMode::Value mode = RegionEditorMode::Select;
    std::optional<SpatialSelectionGeometry> geometry;
    QList<QPointF> vertices;
    std::optional<SpatialSelection> selection;
    std::optional<Asset> region;
    QString name;
    bool editing = false;
    bool saving = false;
    std::optional<QString> error;
    int nameFocusRequest = 0;

    // Work that leaving would lose.
    bool hasDraft() const { return editing || !vertices.isEmpty(); }
    bool operator==(const RegionEditorState &) const = default;
};

// A region's label: its title, else its file name.
QString regionLabel(const Asset &region);

class RegionEditorController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString assetId READ assetId CONSTANT)
    Q_PROPERTY(int mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(bool hasDraft READ hasDraft NOTIFY hasDraftChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY editingChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(bool hasGeometry READ hasGeometry NOTIFY hasGeometryChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY hasSelectionChanged)
    Q_PROPERTY(bool hasRegion READ hasRegion NOTIFY hasRegionChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    Q_PROPERTY(int nameFocusRequest READ nameFocusRequest NOTIFY nameFocusRequestChanged)
    // The outer bounds of the current shape in normalised source coordinates (empty without one).
    Q_PROPERTY(QRectF shapeBounds READ shapeBounds NOTIFY shapeBoundsChanged)

public:
    // Undo and redo keep this many steps each; older ones fall off.
    static constexpr qsizetype kHistoryLimit = 200;

    struct Dependencies {
        // The library's semantic-media calls, read at every use.
        std::function<const SemanticMediaRepository &()> repository;
        // The image's saved regions and its region assets by selection are stale.
        std::function<void(const QString &sourceId)> regionsChanged;
        // What shows one asset (its record, its derived presentation, palette, relationships) is stale.
        std::function<void(const QString &assetId)> assetChanged;
        // The copy of an asset the library holds now, if it holds one.
        std::function<std::optional<Asset>(const QString &assetId)> cachedAsset;
        // The details panel's contextual selection (none clears it).
        std::function<void(std::optional<ContextualSelection>)> setContextual;
        std::function<std::optional<ContextualSelection>()> contextual;
        // Deletes a region asset for good (the engine's call unless a test scripts it).
        std::function<QCoro::Task<void>(QString assetId)> deleteAsset;
    };

    RegionEditorController(QString assetId, Dependencies deps, QObject *parent = nullptr);

    const RegionEditorState &state() const { return m_state; }
    QString assetId() const { return m_assetId; }
    int mode() const { return m_state.mode; }
    bool hasDraft() const { return m_state.hasDraft(); }
    bool editing() const { return m_state.editing; }
    bool saving() const { return m_state.saving; }
    bool hasGeometry() const { return m_state.geometry.has_value(); }
    bool hasSelection() const { return m_state.selection.has_value(); }
    bool hasRegion() const { return m_state.region.has_value(); }
    QString name() const { return m_state.name; }
    bool failed() const { return m_state.error.has_value(); }
    int nameFocusRequest() const { return m_state.nameFocusRequest; }
    QRectF shapeBounds() const;

    Q_INVOKABLE bool chooseMode(int mode);
    void beginRectangle(QPointF normalized, const QString &defaultName);
    void setGeometry(const SpatialSelectionGeometry &shape);
    void finishRectangle();
    void addVertex(QPointF normalized, const QString &defaultName);
    Q_INVOKABLE void removeVertex();
    bool closePolygon(QSizeF sourceSize);
    void checkpoint();
    Q_INVOKABLE void undo(bool redo = false);
    Q_INVOKABLE void setName(const QString &name);
    Q_INVOKABLE void focusName();
    // Hands the keys to the image's canvas (a view outside the viewer, done with its field).
    Q_INVOKABLE void focusCanvas() { emit canvasFocusRequested(); }
    void select(const SpatialSelection &selection, const std::optional<Asset> &region);
    Q_INVOKABLE void edit();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void clearSelection();
    bool canSave(QSizeF sourceSize) const;
    Q_INVOKABLE bool canSaveAt(QSizeF sourceSize) const { return canSave(sourceSize); }
    QCoro::Task<bool> save(QSizeF sourceSize);
    Q_INVOKABLE void saveAt(QSizeF sourceSize);
    QCoro::Task<bool> deleteSelection(SpatialSelection selection, std::optional<Asset> region);
    void syncRegionMetadata(const Asset &region);
    // The regions tool on this image ended: the draft goes, and an inspector on one of its
    // regions returns to the image.
    void sessionEnded();

signals:
    void modeChanged();
    void hasDraftChanged();
    void editingChanged();
    void savingChanged();
    void hasGeometryChanged();
    void hasSelectionChanged();
    void hasRegionChanged();
    void nameChanged();
    void failedChanged();
    void nameFocusRequestChanged();
    void shapeBoundsChanged();
    // Any change of the state, for the canvas's painter.
    void stateChanged();
    void canvasFocusRequested();

private:
    void setState(RegionEditorState next);
    void resetHistory();
    static RegionEditorState initial() { return {}; }
    static void push(QList<SpatialSelectionGeometry> &stack, const SpatialSelectionGeometry &shape);
    static void push(QList<QList<QPointF>> &stack, const QList<QPointF> &vertices);
    // The stored region asset of a selection, failing with `sharedMessage` when several share it.
    QCoro::Task<std::optional<Asset>> onlyRegionOf(QString selectionId, QString sharedMessage);

    QString m_assetId;
    Dependencies m_deps;
    RegionEditorState m_state;
    QList<SpatialSelectionGeometry> m_geometryUndo, m_geometryRedo;
    QList<QList<QPointF>> m_vertexUndo, m_vertexRedo;
    std::optional<QString> m_pendingRequestId;
    std::optional<QString> m_pendingRegionId;
    std::optional<SpatialSelectionGeometry> m_pendingGeometry;
    std::optional<QString> m_pendingName;
    PropertyNotifier m_notifier;
};
