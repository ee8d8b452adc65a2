// The transparent layer over the picture while the regions tool runs on it: draws the image's
// saved regions, the region selected or drafted with its handles and the polygon being placed,
// in the scene graph; turns the pointer and keys into the editor's operations (through
// RegionCanvasState) and sets the cursor. It lies inside the viewer's zoomed, turned content,
// so it works in the unzoomed layout box; `viewScale` keeps strokes and tolerances at their
// screen size. Its own key map keeps Escape, Backspace, Space and the arrows from the detail
// view's map, and Delete acts only when a region is selected and nothing is drafted.
#pragma once

#include "core/shortcuts/actions.h"
#include "features/semantic_media/spatial/region_canvas_state.h"
#include "region_tool_host.h"

#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>

template<class T> class AsyncProvider;
class RegionEditorCanvas;

// The canvas's answer to an intent of its own key map: the keys bound to going back (Escape,
// Backspace) and to the detail view's steps (Space, the arrows) are declined, so they reach
// the canvas itself; Delete deletes the selected region, after asking, when nothing is drafted.
class RegionCanvasKeyAction : public ShortcutAction {
    Q_OBJECT

public:
    RegionCanvasKeyAction(IntentType type, RegionEditorCanvas *canvas);
    IntentType intentType() const override { return m_type; }
    bool accepts(const Intent &intent) const override;
    void invoke(const Intent &intent) override;

private:
    IntentType m_type;
    RegionEditorCanvas *m_canvas;
};

class RegionEditorCanvas : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RegionToolHost *host READ host WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(double viewScale READ viewScale WRITE setViewScale NOTIFY viewScaleChanged)
    Q_PROPERTY(QColor accent READ accent WRITE setAccent NOTIFY accentChanged)
    // Space held: the viewer pans.
    Q_PROPERTY(bool panning READ panning NOTIFY panningChanged)
    Q_PROPERTY(bool choosing READ choosing NOTIFY choosingChanged)

public:
    explicit RegionEditorCanvas(QQuickItem *parent = nullptr);
    ~RegionEditorCanvas() override;

    RegionToolHost *host() const { return m_host; }
    void setHost(RegionToolHost *host);
    double viewScale() const { return m_viewScale; }
    void setViewScale(double scale);
    QColor accent() const { return m_accent; }
    void setAccent(const QColor &color);
    bool panning() const { return m_state && m_state->panning(); }
    bool choosing() const { return m_state && m_state->choosing(); }

    // The chooser's answer: the index of the row picked, or -1 when it closed without one.
    Q_INVOKABLE void choose(int index);
    // Delete on the canvas's layer: whether it acts now.
    bool deleteWanted() const;
    // The saved regions' outlines as RegionSavedOutlines draws them (on the render thread,
    // while the window waits).
    QSGNode *drawSavedOutlines(QSGNode *old) const;

signals:
    void hostChanged();
    void viewScaleChanged();
    void accentChanged();
    void panningChanged();
    void choosingChanged();
    // Several regions under a click: the menu of `labels` at (x, y) in the canvas.
    void chooserRequested(const QStringList &labels, double x, double y);
    // What the saved regions' outlines are drawn from changed.
    void savedOutlinesChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void rebuild();
    // A frame, and the saved outlines redrawn when what they are drawn from changed.
    void changed();
    void readRegions();
    void relayout();
    void applyCursor();

    QPointer<RegionToolHost> m_host;
    QPointer<RegionEditorController> m_editor;
    std::unique_ptr<RegionCanvasState> m_state;
    std::shared_ptr<AsyncProvider<QList<SpatialSelection>>> m_selections;
    std::shared_ptr<AsyncProvider<RegionAssetsBySelection>> m_regionAssets;
    QList<QMetaObject::Connection> m_watches;
    double m_viewScale = 1;
    QColor m_accent = QColor(0x7c, 0x9c, 0xff);
    bool m_dragging = false;
    QPointF m_pressAt;
    QTimer m_clickWait;
    // What the saved regions' outlines are drawn from: every region but the one being edited,
    // through the projection's box at the zoom.
    struct SavedOutlines {
        QList<SpatialSelection> selections;
        QString excludedId;
        PlainRect content;
        double scale = 1;
        bool operator==(const SavedOutlines &) const = default;
    };
    std::optional<SavedOutlines> savedOutlines() const;
    std::optional<SavedOutlines> m_savedOutlines;
    QPointF m_clickAt;
};

// The saved regions beneath the canvas, drawn only when they change: its layer keeps them as a
// picture, so a drag or a hover draws the picture and the edited region, not the triangles of
// every saved outline again.
class RegionSavedOutlines : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RegionEditorCanvas *canvas READ canvas WRITE setCanvas NOTIFY canvasChanged)

public:
    explicit RegionSavedOutlines(QQuickItem *parent = nullptr);
    RegionEditorCanvas *canvas() const { return m_canvas; }
    void setCanvas(RegionEditorCanvas *canvas);

signals:
    void canvasChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    QPointer<RegionEditorCanvas> m_canvas;
};
