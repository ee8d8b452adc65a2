/*
 * Draws a waveform with its track, played part and knob as a scene graph item. The setters and a
 * change of size only schedule a repaint; updatePaintNode then computes the geometry and draws it
 * in one of two ways. With the software renderer, softwareFrame composes an image, from two cached
 * layers when there are bars; otherwise Mesh collects coloured triangles that are copied into one
 * geometry node. Both ways draw the same geometry and styles, so a change to a shape has to be
 * made in both.
 */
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
#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

using Vertex = QSGGeometry::ColoredPoint2D;

// Triangles of a mesh in one colour each, premultiplied as the vertex-colour material wants.
class Mesh {
public:
    void reserve(qsizetype triangles) { m_vertices.reserve(m_vertices.size() + 3 * triangles); }
    // Angles are in radians and y grows downwards, so 0 to pi sweeps the lower half. The arc
    // becomes `steps` triangles that share the centre.
    void fan(QPointF centre, double radius, double from, double to, QColor colour, int steps)
    {
        QPointF previous = centre + QPointF(std::cos(from), std::sin(from)) * radius;
        for (int i = 1; i <= steps; ++i) {
            const double b = from + (to - from) * i / steps;
            const QPointF next = centre + QPointF(std::cos(b), std::sin(b)) * radius;
            triangle(centre, previous, next, colour);
            previous = next;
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
        // A 200 by 4 rectangle with radius 8 gets k = min(8, 100, 2) = 2.
        const double k = std::min({radius, r.width() / 2, r.height() / 2});
        if (k <= 0) {
            rect(r, colour);
            return;
        }
        // One full-height middle, two side strips and four quarter fans cover the shape without
        // overlapping, so a translucent colour is not blended twice.
        rect(r.adjusted(k, 0, -k, 0), colour);
        rect(QRectF(r.left(), r.top() + k, k, r.height() - 2 * k), colour);
        rect(QRectF(r.right() - k, r.top() + k, k, r.height() - 2 * k), colour);
        constexpr double q = M_PI / 2;
        fan({r.left() + k, r.top() + k}, k, 2 * q, 3 * q, colour, 4);
        fan({r.right() - k, r.top() + k}, k, 3 * q, 4 * q, colour, 4);
        fan({r.right() - k, r.bottom() - k}, k, 0, q, colour, 4);
        fan({r.left() + k, r.bottom() - k}, k, q, 2 * q, colour, 4);
    }
    // The mesh, its reserve and paintedWaveform all test this width, so both renderers switch to
    // plain rectangles together.
    static constexpr double kThinStroke = 2;
    // The steps of a stroke's round end: fewer for a thin stroke, where more would not show.
    static int capSteps(double width) { return std::clamp(int(std::ceil(width * 1.5)), 2, 6); }
    // A vertical stroke of `width` with round ends.
    void roundStroke(const QLineF &line, double width, QColor colour)
    {
        const double r = width / 2;
        // Width 2 gives 3 steps, width 3 gives ceil(4.5) = 5, and width 4 or more gives 6.
        const int steps = capSteps(width);
        const double top = std::min(line.y1(), line.y2()), bottom = std::max(line.y1(), line.y2());
        // The rectangle reaches half a width past both ends, as round caps would: width 1 from y
        // 10 to 20 starts at 9.5 and is 11 high.
        if (width < kThinStroke) {
            // Ends under a pixel across: a rounded end and a square one draw the same pixels.
            rect(QRectF(line.x1() - r, top - r, width, bottom - top + width), colour);
            return;
        }
        rect(QRectF(line.x1() - r, top, width, bottom - top), colour);
        fan({line.x1(), top}, r, M_PI, 2 * M_PI, colour, steps);
        fan({line.x1(), bottom}, r, 0, M_PI, colour, steps);
    }
    const QVector<Vertex> &vertices() const { return m_vertices; }

private:
    void triangle(QPointF a, QPointF b, QPointF c, QColor colour)
    {
        const float alpha = float(colour.alphaF());
        // Full red at alpha 0.5 is stored as red 128 and alpha 128 (127.5 rounded).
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
    // The image is sized in device pixels, and the ratio set next lets the painter work in item
    // units: 300 by 40 at ratio 2 makes 600 by 80.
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
    // One pen for each colour; bars under a pixel across are plain rectangles, as in the mesh.
    const bool thin = g.strokeWidth < Mesh::kThinStroke;
    // Sorted by colour so that each colour takes one drawRects and one drawLines call.
    QVector<QLineF> played, unplayed;
    QVector<QRectF> playedRects, unplayedRects;
    for (const WaveformBar &bar : g.bars) {
        if (thin) {
            const double r = g.strokeWidth / 2;
            const double top = std::min(bar.line.y1(), bar.line.y2()), bottom = std::max(bar.line.y1(), bar.line.y2());
            (bar.played ? playedRects : unplayedRects) << QRectF(bar.line.x1() - r, top - r, g.strokeWidth, bottom - top + g.strokeWidth);
        } else {
            (bar.played ? played : unplayed) << bar.line;
        }
    }
    for (const auto &[colour, lines, rects] : {std::tuple{kPlayed, &played, &playedRects}, std::tuple{kUnplayed, &unplayed, &unplayedRects}}) {
        // The pen is cleared for the rectangles, which it would outline and widen; the previous
        // colour's pass leaves one set.
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRects(rects->constData(), int(rects->size()));
        p.setPen(QPen(colour, g.strokeWidth, Qt::SolidLine, Qt::RoundCap));
        p.drawLines(lines->constData(), int(lines->size()));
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
    // Without this flag the scene graph would not call updatePaintNode.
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

QImage WaveformPainter::softwareFrame(const WaveformGeometry &g)
{
    const qreal dpr = window()->effectiveDevicePixelRatio();
    if (g.bars.isEmpty())
        return paintedWaveform(g, size(), dpr);
    // The bars all unplayed and all played, drawn once per waveform and size; a frame is the first
    // with the second over it up to the last played bar.
    const QSize pixels = (size() * dpr).toSize();
    // Progress and knob are not part of this test, so a change of either reuses both layers and
    // only composes them anew.
    if (!m_layerWaveform.isSharedWith(m_waveform) || m_layerWaveform.size() != m_waveform.size() || m_layerSize != pixels) {
        WaveformGeometry layer = g;
        layer.knob.reset();
        for (WaveformBar &bar : layer.bars)
            bar.played = false;
        m_unplayedLayer = paintedWaveform(layer, size(), dpr);
        for (WaveformBar &bar : layer.bars)
            bar.played = true;
        m_playedLayer = paintedWaveform(layer, size(), dpr);
        // Keeping the array shared also keeps its bytes alive, so a later array cannot match by
        // landing at the same address.
        m_layerWaveform = m_waveform;
        m_layerSize = pixels;
    }
    QImage frame = m_unplayedLayer.copy();
    QPainter p(&frame);
    // Searched from the end. The played bars are taken to be one run from the left, as the clip
    // below uncovers everything up to the last of them.
    const auto last = std::find_if(g.bars.crbegin(), g.bars.crend(), [](const WaveformBar &bar) { return bar.played; });
    if (last != g.bars.crend()) {
        // A bar ends half a stroke right of its x, and the clip goes a full stroke so its edge is
        // not cut: x 100 with width 3 ends at 101.5, the clip at 103.
        p.setClipRect(QRectF(0, 0, last->line.x1() + g.strokeWidth, height()));
        p.drawImage(QPointF(0, 0), m_playedLayer);
        p.setClipping(false);
    }
    if (g.knob) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(*g.knob, WaveformStyle::kKnobRadius, WaveformStyle::kKnobRadius);
    }
    return frame;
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
    // A move alone keeps the picture, as the geometry is computed from the size and not the
    // position.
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
        node->setTexture(window()->createTextureFromImage(softwareFrame(g)));
        node->setRect(boundingRect());
        return node;
    }
    Mesh mesh;
    // Later triangles are drawn over earlier ones, so the order is track, played track, bars,
    // knob.
    mesh.roundedRect(g.track, kTrackRadius, kTrack);
    if (g.playedTrack)
        mesh.roundedRect(*g.playedTrack, kTrackRadius, kPlayed);
    // Room for two triangles per thin bar, otherwise two plus two caps: width 3 has 5 steps a cap,
    // so 12 triangles or 36 vertices each.
    mesh.reserve(g.bars.size() * (g.strokeWidth < Mesh::kThinStroke ? 2 : 2 + 2 * Mesh::capSteps(g.strokeWidth)));
    for (const WaveformBar &bar : g.bars)
        mesh.roundStroke(bar.line, g.strokeWidth, bar.played ? kPlayed : kUnplayed);
    if (g.knob)
        mesh.fan(*g.knob, kKnobRadius, 0, 2 * M_PI, Qt::white, 24);

    QSGGeometryNode *node = scene_graph_nodes::colouredTriangles(old);
    QSGGeometry *geometry = node->geometry();
    const auto &vertices = mesh.vertices();
    geometry->allocate(int(vertices.size()));
    std::copy(vertices.cbegin(), vertices.cend(), geometry->vertexDataAsColoredPoint2D());
    // Tells the renderer that the vertices changed; without it the earlier ones could stay on
    // screen.
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}
