// A part of a frameless window that moves it (no edges) or resizes it (its edges) through the
// window manager. The system move or resize starts only once a press has travelled the
// platform's drag distance, and this item lets go of the pointer at that moment: the window
// manager owns the gesture until the release, and the next click starts from nothing (a
// pointer handler left active after the window manager took the release made the window
// follow the pointer and jump on later clicks). A double click toggles maximised (moves only).
#pragma once

#include <QPointF>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class WindowDragArea : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Qt::Edges edges READ edges WRITE setEdges NOTIFY edgesChanged)
    Q_PROPERTY(bool pressed READ isPressed NOTIFY pressedChanged)

public:
    explicit WindowDragArea(QQuickItem *parent = nullptr);

    Qt::Edges edges() const { return m_edges; }
    void setEdges(Qt::Edges edges);
    bool isPressed() const { return m_pressed; }

signals:
    void edgesChanged();
    void pressedChanged();
    // The window manager was asked to move (no edges) or resize the window; `accepted` is
    // its answer (false where the platform cannot, e.g. offscreen).
    void systemGestureStarted(Qt::Edges edges, bool accepted);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    void setPressed(bool pressed);
    void updateCursor();

    Qt::Edges m_edges;
    bool m_pressed = false;
    QPointF m_pressPosition;
};
