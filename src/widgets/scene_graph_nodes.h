// The two nodes a painter item that builds its own geometry hands the scene graph: triangles
// coloured per vertex (made once, refilled on every update) and, for the software renderer,
// which draws no custom geometry, an image node showing the same shapes painted into a picture.
#pragma once

#include <QImage>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGImageNode>
#include <QSGVertexColorMaterial>

namespace scene_graph_nodes {

// `old` when it is one, else a new node of coloured triangles owning its geometry and material.
inline QSGGeometryNode *colouredTriangles(QSGNode *old)
{
    if (auto *node = static_cast<QSGGeometryNode *>(old))
        return node;
    auto *node = new QSGGeometryNode;
    auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    node->setGeometry(geometry);
    node->setFlag(QSGNode::OwnsGeometry);
    node->setMaterial(new QSGVertexColorMaterial);
    node->setFlag(QSGNode::OwnsMaterial);
    return node;
}

// `old` when it is one, else a new image node owning its texture.
inline QSGImageNode *softwareImage(QQuickWindow *window, QSGNode *old)
{
    if (auto *node = static_cast<QSGImageNode *>(old))
        return node;
    QSGImageNode *node = window->createImageNode();
    node->setOwnsTexture(true);
    return node;
}

} // namespace scene_graph_nodes
