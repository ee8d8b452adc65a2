// The graph's lines in one scene-graph node under the boxes: each relation a stroke (dashed for
// a derivation) from box to box, with an arrowhead at the target of a child or derivation link.
// The strokes are GraphGeometry's; the colours are the view's (the theme's, at their alphas).
#pragma once

#include "asset_graph_view_state.h"

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class GraphEdgePainter : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<GraphEdge> edges READ edges WRITE setEdges NOTIFY edgesChanged)
    Q_PROPERTY(QColor relatedColor MEMBER m_relatedColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor childColor MEMBER m_childColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor derivationColor MEMBER m_derivationColor NOTIFY colorsChanged)

public:
    explicit GraphEdgePainter(QQuickItem *parent = nullptr);

    QList<GraphEdge> edges() const { return m_edges; }
    void setEdges(const QList<GraphEdge> &edges);

    // Every stroke to draw, with its colour and width (what the node holds; for tests).
    struct Stroke {
        QLineF line;
        QColor color;
        double width = 1.4;
    };
    QList<Stroke> strokes() const;

signals:
    void edgesChanged();
    void colorsChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    QList<GraphEdge> m_edges;
    QColor m_relatedColor;
    QColor m_childColor;
    QColor m_derivationColor;
};
