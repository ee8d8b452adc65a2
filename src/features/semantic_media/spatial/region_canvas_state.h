// What the region editor canvas does with taps, drags, hovering and keys, without a window:
// positions are in the canvas's unzoomed layout box (the image contained and centred in it),
// lengths and tolerances are divided by the zoom so they keep their size on screen. Every change
// goes through the region editor controller; questions (the region chooser, the draft question
// of the mode keys) go out through the dependencies.
#pragma once

#include "engine_types_assets.h"
#include "engine_types_semantic_media.h"
#include "features/semantic_media/data/semantic_media_repository.h"
#include "spatial_media_projection.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <Qt>

#include <functional>
#include <optional>

class RegionEditorController;

// One entry of the region chooser: a saved region and one of its region assets (none when it has none).
struct RegionCandidate {
    SpatialSelection selection;
    std::optional<Asset> region;
    QString label;
};

class RegionCanvasState {
public:
    struct Dependencies {
        // Several regions under a tap: the chooser at that canvas position; `choose` answers it.
        std::function<void(const QList<RegionCandidate> &, QPointF)> openChooser;
        // A mode key pressed: the draft question first, then `chooseMode` (the canvas asks).
        std::function<void(int mode)> requestMode;
        // Escape with nothing drafted in select mode.
        std::function<void()> closeTool;
        std::function<void(bool)> panningChanged;
        // A tap on no region: the inspector returns to the image.
        std::function<void()> inspectImage;
    };

    RegionCanvasState(QPointer<RegionEditorController> editor, Dependencies deps);

    // What the canvas is laid out over; the projection follows them.
    void setLayout(QSizeF sourceSize, QSizeF viewportSize, double scale);
    // The image's saved regions (none while loading) and their region assets (absent until loaded).
    void setRegions(QList<SpatialSelection> selections, std::optional<RegionAssetsBySelection> regionAssets);

    // 8 screen pixels in canvas units.
    double tolerance() const { return 8 / m_scale; }
    QString defaultName(bool french) const;
    void setFrench(bool french) { m_french = french; }
    std::optional<SpatialMediaProjection> projection() const;
    QSizeF sourceSize() const { return m_sourceSize; }
    double scale() const { return m_scale; }
    const QList<SpatialSelection> &selections() const { return m_selections; }
    bool panning() const { return m_panning; }
    bool choosing() const { return m_choosing; }

    // Pointer input. A press stores where it went down; a tap acts on release (the canvas waits
    // out the double-click interval where double taps are enabled).
    void press(QPointF position);
    void tap(QPointF position, bool edit = false);
    bool doubleTapEnabled() const;
    void doubleTap(QPointF position);
    // A drag counts from the press, whichever point it was recognised at.
    void dragStart(QPointF recognisedAt);
    void dragUpdate(QPointF position);
    void dragEnd();
    void dragCancel();
    Qt::CursorShape cursor() const;
    // True when the hover cursor changed.
    bool hover(QPointF position);
    // The chooser closed: `index` picked, or -1.
    void choose(int index);
    void focusLost();

    // True when consumed.
    bool key(int key, Qt::KeyboardModifiers modifiers, bool release);
    // Delete on the detail view's layer: true when it acts (a region selected, nothing drafted);
    // `deleteSelected` runs the delete. Declines while `textFocused` or `modalOpen`.
    bool canDelete(bool textFocused, bool modalOpen) const;

private:
    std::optional<QPointF> normalized(QPointF position) const;
    QPointF normalizedClamped(QPointF position) const;
    bool hitGeometry(QPointF position, const SpatialSelectionGeometry &shape) const;
    std::optional<int> hitVertex(QPointF position, const QList<QPointF> &points) const;
    QList<Asset> regionAssetsOf(const QString &selectionId) const;
    void nudge(QPointF direction, bool large);
    void clearDrag();

    QPointer<RegionEditorController> m_editor;
    Dependencies m_deps;
    QSizeF m_sourceSize;
    QSizeF m_viewportSize;
    double m_scale = 1;
    bool m_french = false;
    QList<SpatialSelection> m_selections;
    std::optional<RegionAssetsBySelection> m_regionAssets;
    QList<RegionCandidate> m_candidates;
    bool m_chooserEdits = false;

    std::optional<QPointF> m_press;
    std::optional<SpatialSelectionGeometry> m_dragStartGeometry;
    RectHitRegion m_dragHandle = RectHitRegion::none;
    std::optional<int> m_dragVertex;
    bool m_drawingRectangle = false;
    bool m_panning = false;
    Qt::CursorShape m_hoverCursor = Qt::ArrowCursor;
    bool m_choosing = false;
};
