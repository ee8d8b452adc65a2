#include "waveform_painter.h"

#include "waveform_geometry.h"
#include "widgets/scene_graph_nodes.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSGVertexColorMaterial>
#include <QVector>
#include <cmath>

namespace {

using Vertex = QSGGeometry::ColoredPoint2D;

// Triangles of a mesh in one colour each, premultiplied as the vertex-colour material wants.
class Mesh {
public:
    void fan(QPointF centre, double radius, double from, double to, QColor colour, int steps)
    {
        for (int i = 0; i < steps; ++i) {
            const double a = from + (to - from) * i / steps, b = from + (to - from) * (i + 1) / steps;
            triangle(centre, centre + QPointF(std::cos(a), std::sin(a)) * radius,
                     centre + QPointF(std::cos(b), std::sin(b)) * radius, colour);
        }
    }
    void rect(const QRectF &r, QColor colour)
    {
        triangle(r.topLeft(), r.topRight(), r.bottomRight(), colour);
        triangle(r.topLeft(), r.bottomRight(), r.bottomLeft(), colour);
    }
    // A rectangle whose corners are rounded by at most half its shorter side.
    void roundedRect(const QRectF &r, double radius, QColor colour)
    {
        const double k = std::min({radius, r.width() / 2, r.height() / 2});
        if (k <= 0) {
            rect(r, colour);
            return;
        }
        rect(r.adjusted(k, 0, -k, 0), colour);
        rect(QRectF(r.left(), r.top() + k, k, r.height() - 2 * k), colour);
        rect(QRectF(r.right() - k, r.top() + k, k, r.height() - 2 * k), colour);
        constexpr double q = M_PI / 2;
        fan({r.left() + k, r.top() + k}, k, 2 * q, 3 * q, colour, 4);
        fan({r.right() - k, r.top() + k}, k, 3 * q, 4 * q, colour, 4);
        fan({r.right() - k, r.bottom() - k}, k, 0, q, colour, 4);
        fan({r.left() + k, r.bottom() - k}, k, q, 2 * q, colour, 4);
    }
    // A vertical stroke of `width` with round ends.
    void roundStroke(const QLineF &line, double width, QColor colour)
    {
        const double r = width / 2;
        const double top = std::min(line.y1(), line.y2()), bottom = std::max(line.y1(), line.y2());
        rect(QRectF(line.x1() - r, top, width, bottom - top), colour);
        fan({line.x1(), top}, r, M_PI, 2 * M_PI, colour, 6);
        fan({line.x1(), bottom}, r, 0, M_PI, colour, 6);
    }
    const QVector<Vertex> &vertices() const { return m_vertices; }

private:
    void triangle(QPointF a, QPointF b, QPointF c, QColor colour)
    {
        const float alpha = float(colour.alphaF());
        const auto channel = [alpha](double v) { return uchar(std::lround(v * alpha * 255)); };
        const uchar red = channel(colour.redF()), green = channel(colour.greenF()), blue = channel(colour.blueF());
        const uchar a8 = uchar(std::lround(alpha * 255));
        for (QPointF p : {a, b, c}) {
            Vertex v;
            v.set(float(p.x()), float(p.y()), red, green, blue, a8);
            m_vertices.append(v);
        }
    }
    QVector<Vertex> m_vertices;
};

// The software renderer draws no custom geometry: there the same shapes go through a painter
// into an image node.
QImage paintedWaveform(const WaveformGeometry &g, QSizeF size, qreal dpr)
{
    using namespace WaveformStyle;
    QImage image((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kTrack);
    p.drawRoundedRect(g.track, kTrackRadius, kTrackRadius);
    if (g.playedTrack) {
        p.setBrush(kPlayed);
        p.drawRoundedRect(*g.playedTrack, kTrackRadius, kTrackRadius);
    }
    for (const WaveformBar &bar : g.bars) {
        p.setPen(QPen(bar.played ? kPlayed : kUnplayed, g.strokeWidth, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(bar.line);
    }
    if (g.knob) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(*g.knob, kKnobRadius, kKnobRadius);
    }
    return image;
}

} // namespace

WaveformPainter::WaveformPainter(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void WaveformPainter::setWaveform(const QByteArray &waveform)
{
    // Another array (not only other bytes) repaints: a new read always shows.
    if (waveform.isSharedWith(m_waveform) && waveform.size() == m_waveform.size())
        return;
    m_waveform = waveform;
    emit waveformChanged();
    update();
}

void WaveformPainter::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    emit progressChanged();
    update();
}

void WaveformPainter::setKnob(bool knob)
{
    if (knob == m_knob)
        return;
    m_knob = knob;
    emit knobChanged();
    update();
}

void WaveformPainter::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode *WaveformPainter::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    using namespace WaveformStyle;
    const WaveformGeometry g = waveformGeometry(m_waveform, width(), height(), m_progress, m_knob);
    if (window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        QSGImageNode *node = scene_graph_nodes::softwareImage(window(), old);
        if (width() < 1 || height() < 1)
            return node;
        node->setTexture(window()->createTextureFromImage(paintedWaveform(g, size(), window()->effectiveDevicePixelRatio())));
        node->setRect(boundingRect());
        return node;
    }
    Mesh mesh;
    mesh.roundedRect(g.track, kTrackRadius, kTrack);
    if (g.playedTrack)
        mesh.roundedRect(*g.playedTrack, kTrackRadius, kPlayed);
    for (const WaveformBar &bar : g.bars)
        mesh.roundStroke(bar.line, g.strokeWidth, bar.played ? kPlayed : kUnplayed);
    if (g.knob)
        mesh.fan(*g.knob, kKnobRadius, 0, 2 * M_PI, Qt::white, 24);

    QSGGeometryNode *node = scene_graph_nodes::colouredTriangles(old);
    QSGGeometry *geometry = node->geometry();
    const auto &vertices = mesh.vertices();
    geometry->allocate(int(vertices.size()));
    std::copy(vertices.cbegin(), vertices.cend(), geometry->vertexDataAsColoredPoint2D());
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}
