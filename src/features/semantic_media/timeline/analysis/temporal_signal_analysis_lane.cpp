/*
 * Feeds the analysis lane: the lane state loads an asset's signals and events, a row state loads
 * the samples of one signal, and the curve item turns a row's samples into points and paints them.
 * Scope, asset, signal and duration setters drop the old provider, watch a new one and start its
 * read. Provider changes then come back through signalsArrived, publish or providerChanged, which
 * refresh the properties. The properties are computed on demand from what the providers hold, so
 * little is stored besides the user's choice of signals. A curve listens to its row's
 * samplesChanged and rebuilds its points before asking for a repaint.
 */
#include "temporal_signal_analysis_lane.h"

#include "core/providers/app_scope.h"
#include "features/semantic_media/logic/semantic_media_providers.h"
#include "features/semantic_media/timeline/semantic_timeline_layout.h"
#include "features/semantic_media/timeline/temporal_signal_timeline.h"
#include "widgets/scene_graph_nodes.h"

#include <QPainter>
#include <QSGFlatColorMaterial>
#include <QSGRendererInterface>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace L = SemanticTimelineLayout;

namespace AnalysisLaneLayout {

double laneHeight(int visibleSignals)
{
    // Without rows the header goes too.
    if (visibleSignals <= 0)
        return 0;
    return std::min(kMaxHeight, kRowHeight * visibleSignals + kHeaderHeight);
}

qint64 visibleEndUs(qint64 playerDurationUs, const QList<TemporalEventAggregate> &events)
{
    return L::visibleDurationUs(playerDurationUs, events, {});
}

QList<QPointF> curvePoints(const QList<TemporalSignalSample> &samples, const TimelineGeometry &geometry, double height)
{
    if (samples.isEmpty() || geometry.width() <= 0 || height <= 0)
        return {};
    // The range is taken from all samples, before decimation, so the vertical scale does not
    // depend on which samples are kept.
    const auto range = VisibleSignalRange::fromSamples(samples);
    if (!range)
        return {};
    // In a row 52 high, 38 are usable: the largest value lands at y 7 and the smallest at 45.
    // Below a height of 14 nothing is usable and the points all sit at y 7.
    const double usable = std::clamp(height - 14, 0.0, height);
    QList<QPointF> out;
    const QList<TemporalSignalSample> kept = decimateTemporalSignalSamples(samples, geometry.width());
    out.reserve(kept.size());
    for (const TemporalSignalSample &s : kept)
        out.append(QPointF(temporalSignalSampleX(geometry, s), (1 - range->normalize(s.value)) * usable + 7));
    return out;
}

} // namespace AnalysisLaneLayout

// ---- the lane

TemporalSignalAnalysisLaneState::TemporalSignalAnalysisLaneState(QObject *parent)
    : QObject(parent), m_player(new DetailPlayerTimes([this] { publish(); }, this))
{
    m_notifier.prime(*this);
}

TemporalSignalAnalysisLaneState::~TemporalSignalAnalysisLaneState() = default;

AppScope *TemporalSignalAnalysisLaneState::scope() const
{
    return m_scope;
}

void TemporalSignalAnalysisLaneState::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    rebuildProviders();
    m_player->follow(m_scope);
    emit scopeChanged();
    // Needed although rebuildProviders can publish: without a scope or an asset it returns early,
    // and the player followed since then may report other times.
    publish();
}

void TemporalSignalAnalysisLaneState::setAssetId(const QString &id)
{
    if (m_assetId == id)
        return;
    m_assetId = id;
    // Another asset starts with its first signal alone.
    m_visibleIds.clear();
    m_seenIds.clear();
    // Both lists must be empty by now, because the new provider may already hold its signals. An
    // empty m_seenIds makes a non-empty list count as new, so the choice is reconciled at once.
    rebuildProviders();
    emit assetIdChanged();
    publish();
}

void TemporalSignalAnalysisLaneState::setAvailableWidth(double width)
{
    // qFuzzyCompare is relative and of no use near zero; adding 1 to both sides makes tiny
    // differences around a width of 0 count as equal.
    if (qFuzzyCompare(m_availableWidth + 1, width + 1))
        return;
    m_availableWidth = width;
    emit availableWidthChanged();
    publish();
}

void TemporalSignalAnalysisLaneState::rebuildProviders()
{
    // The old providers are disconnected before they are released, so a late answer for another
    // asset cannot reach this lane.
    disconnect(m_signalsWatch);
    disconnect(m_eventsWatch);
    m_signals.reset();
    m_events.reset();
    if (!m_scope || m_assetId.isEmpty())
        return;
    auto &media = SemanticMediaScope::of(*m_scope);
    m_signals = media.temporalSignalsProvider().get(m_assetId);
    m_events = media.temporalEventAggregatesProvider().get(m_assetId);
    m_signalsWatch = connect(m_signals.get(), &AsyncProviderBase::stateChanged, this, &TemporalSignalAnalysisLaneState::signalsArrived);
    m_eventsWatch = connect(m_events.get(), &AsyncProviderBase::stateChanged, this, &TemporalSignalAnalysisLaneState::publish);
    // Read only once both providers are stored and watched, so that a change announced during
    // read() is heard and finds both in place.
    m_signals->read();
    m_events->read();
    // Called by hand for a provider that already has its value and may announce no change.
    signalsArrived();
}

void TemporalSignalAnalysisLaneState::signalsArrived()
{
    const QList<TemporalSignal> list = signalList();
    // An empty list means "no signals" only once loading is over; until then the choice is kept,
    // so a reload does not lose it.
    if (list.isEmpty() && content() != Content::Loading) {
        m_visibleIds.clear();
        m_seenIds.clear();
    } else if (!list.isEmpty()) {
        QList<QString> ids;
        for (const TemporalSignal &s : list)
            ids.append(s.id);
        // The same ids in the same order leave the choice untouched: with b alone chosen from a,
        // b, c, a refresh that brings a, b, c again keeps b alone.
        if (ids != m_seenIds) {
            m_visibleIds = reconcileVisibleTemporalSignalIds(list, m_visibleIds);
            m_seenIds = ids;
        }
    }
    publish();
}

// Empty both when there is no value and when the asset has no signals; content() tells the two
// apart.
QList<TemporalSignal> TemporalSignalAnalysisLaneState::signalList() const
{
    const auto *value = m_signals ? m_signals->peek().valueOrNull() : nullptr;
    return value ? *value : QList<TemporalSignal>();
}

// Reconciled on each read without writing back, since m_visibleIds may be empty after a toggle or
// hold ids the list no longer has.
QList<QString> TemporalSignalAnalysisLaneState::shownIds() const
{
    return reconcileVisibleTemporalSignalIds(signalList(), m_visibleIds);
}

TemporalSignalAnalysisLaneState::Content TemporalSignalAnalysisLaneState::content() const
{
    // Without a scope or an asset there is no provider, which counts as loading. The error test
    // has to precede the empty test, because a failed read can leave the list empty as well.
    if (!m_signals || m_signals->peek().isLoading())
        return Content::Loading;
    if (m_signals->peek().hasError())
        return Content::Unavailable;
    return signalList().isEmpty() ? Content::NoSignals : Content::Ready;
}

QString TemporalSignalAnalysisLaneState::statusText() const
{
    switch (content()) {
    case Content::Loading:
        return QStringLiteral("Loading signals…");
    case Content::Unavailable:
        return QStringLiteral("Analysis unavailable");
    default:
        return QString();
    }
}

QString TemporalSignalAnalysisLaneState::statusTooltip() const
{
    // m_signals needs no null test: content() gives Unavailable only when a provider exists.
    return content() == Content::Unavailable ? m_signals->peek().errorMessage() : QString();
}

double TemporalSignalAnalysisLaneState::laneHeight() const
{
    switch (content()) {
    case Content::Loading:
    case Content::Unavailable:
        // A status takes the height of one row without the header: 52, against 84 once a single
        // signal is shown.
        return AnalysisLaneLayout::kRowHeight;
    case Content::NoSignals:
        return 0;
    case Content::Ready:
        break;
    }
    return AnalysisLaneLayout::laneHeight(int(shownIds().size()));
}

double TemporalSignalAnalysisLaneState::trackWidth() const
{
    return L::trackWidth(m_availableWidth);
}

qint64 TemporalSignalAnalysisLaneState::durationUs() const
{
    // While the events load or after they failed, no event stretches the axis.
    const auto *events = m_events ? m_events->peek().valueOrNull() : nullptr;
    return AnalysisLaneLayout::visibleEndUs(m_player->durationUs(), events ? *events : QList<TemporalEventAggregate>());
}

QList<AnalysisSignalEntry> TemporalSignalAnalysisLaneState::entries() const
{
    const QList<QString> shown = shownIds();
    QList<AnalysisSignalEntry> out;
    // Built in the order of the signal list, so the order in which signals were toggled does not
    // show.
    for (const TemporalSignal &s : signalList())
        out.append({s.id, temporalSignalDisplayLabel(s), shown.contains(s.id)});
    return out;
}

QList<AnalysisSignalEntry> TemporalSignalAnalysisLaneState::rows() const
{
    QList<AnalysisSignalEntry> out;
    // Filtered from entries(), so the menu's checks and the visible rows cannot disagree.
    for (const AnalysisSignalEntry &e : entries())
        if (e.checked)
            out.append(e);
    return out;
}

void TemporalSignalAnalysisLaneState::toggleSignal(const QString &signalId)
{
    QList<QString> next = m_visibleIds;
    if (next.contains(signalId))
        next.removeAll(signalId);
    else
        next.append(signalId);
    // May become empty; shownIds() then falls back to the first signal.
    m_visibleIds = next;
    publish();
}

// ---- a row's samples

TemporalSignalRowState::TemporalSignalRowState(QObject *parent) : QObject(parent)
{
    m_notifier.prime(*this);
}

TemporalSignalRowState::~TemporalSignalRowState() = default;

AppScope *TemporalSignalRowState::scope() const
{
    return m_scope;
}

void TemporalSignalRowState::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    // Publishes on each path through providerChanged(), so this setter, unlike the lane's, needs
    // no publish of its own.
    rebuildProvider();
    emit scopeChanged();
}

void TemporalSignalRowState::setSignalId(const QString &id)
{
    if (m_signalId == id)
        return;
    m_signalId = id;
    rebuildProvider();
    emit signalIdChanged();
}

void TemporalSignalRowState::setDurationUs(double value)
{
    // Rounded before comparing, so a change below half a microsecond need not start another read;
    // NaN and infinity, which llround cannot convert, become 0.
    const qint64 us = std::isfinite(value) ? qint64(std::llround(value)) : 0;
    if (m_durationUs == us)
        return;
    m_durationUs = us;
    rebuildProvider();
    emit durationUsChanged();
}

void TemporalSignalRowState::rebuildProvider()
{
    disconnect(m_samplesWatch);
    m_samples.reset();
    if (m_scope && !m_signalId.isEmpty()) {
        // The duration is part of the window asked for, so each new end of the axis needs its own
        // provider.
        m_samples = SemanticMediaScope::of(*m_scope).temporalSignalSamplesProvider().get(
            TemporalSignalSampleWindow{m_signalId, 0, m_durationUs, AnalysisLaneLayout::kMaxSamples});
        m_samplesWatch = connect(m_samples.get(), &AsyncProviderBase::stateChanged, this, &TemporalSignalRowState::providerChanged);
        m_samples->read();
    }
    // Also run without a provider, so that the samples of the previous signal disappear.
    providerChanged();
}

void TemporalSignalRowState::providerChanged()
{
    const QList<TemporalSignalSample> next = samples();
    // Compared with the last list because a state change such as an error need not change the
    // samples, and the curve should not be rebuilt for it. The new list is stored and the status
    // published before samplesChanged, so listeners see both up to date.
    const bool changed = next != m_shown;
    m_shown = next;
    publish();
    if (changed)
        emit samplesChanged();
}

TemporalSignalRowState::Content TemporalSignalRowState::content() const
{
    if (!m_samples || m_samples->peek().isLoading())
        return Content::Loading;
    if (m_samples->peek().hasError())
        return Content::Unavailable;
    return samples().isEmpty() ? Content::NoSamples : Content::Ready;
}

QString TemporalSignalRowState::statusText() const
{
    switch (content()) {
    case Content::Loading:
        return QStringLiteral("Loading samples…");
    case Content::Unavailable:
        return QStringLiteral("Samples unavailable");
    case Content::NoSamples:
        return QStringLiteral("No samples in view");
    case Content::Ready:
        break;
    }
    return QString();
}

QString TemporalSignalRowState::statusTooltip() const
{
    return content() == Content::Unavailable ? m_samples->peek().errorMessage() : QString();
}

QList<TemporalSignalSample> TemporalSignalRowState::samples() const
{
    const auto *value = m_samples ? m_samples->peek().valueOrNull() : nullptr;
    return value ? *value : QList<TemporalSignalSample>();
}

// ---- the curve

TemporalSignalCurve::TemporalSignalCurve(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag the scene graph does not call updatePaintNode.
    setFlag(ItemHasContents);
    setClip(true);
}

void TemporalSignalCurve::setRow(TemporalSignalRowState *row)
{
    if (m_row == row)
        return;
    // Done before the new row is stored, or the old row would go on triggering rebuilds.
    disconnect(m_rowWatch);
    m_row = row;
    if (m_row)
        m_rowWatch = connect(m_row, &TemporalSignalRowState::samplesChanged, this, &TemporalSignalCurve::rebuild);
    emit rowChanged();
    rebuild();
}

void TemporalSignalCurve::setDurationUs(double value)
{
    const qint64 us = std::isfinite(value) ? qint64(std::llround(value)) : 0;
    if (m_durationUs == us)
        return;
    m_durationUs = us;
    emit durationUsChanged();
    rebuild();
}

void TemporalSignalCurve::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    // The points do not depend on the colour, so a repaint is enough and m_buildCount stays as it
    // is.
    update();
}

void TemporalSignalCurve::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The points are relative to the item, so a mere change of position keeps them valid.
    if (newGeometry.size() != oldGeometry.size())
        rebuild();
}

void TemporalSignalCurve::rebuild()
{
    const QList<TemporalSignalSample> samples = m_row ? m_row->samples() : QList<TemporalSignalSample>();
    // The axis is at least 1 µs long, which avoids a zero-length scale before a duration is known.
    // An item without width or height gets no points.
    m_points = AnalysisLaneLayout::curvePoints(samples, TimelineGeometry(std::max<qint64>(1, m_durationUs), width()), height());
    ++m_buildCount;
    emit buildCountChanged();
    update();
}

namespace {

// The line width and dot radius are shared by both drawing paths, so the curve looks alike in
// each.
constexpr double kLineWidth = 1.5;
constexpr double kDotRadius = 2.5;
constexpr int kDotSegments = 16;

QSGGeometryNode *lineStripNode(QSGNode *old)
{
    // The cast holds because this function made the node on an earlier pass. The ownership flags
    // below let the node delete its geometry and material with itself.
    if (auto *node = static_cast<QSGGeometryNode *>(old))
        return node;
    auto *node = new QSGGeometryNode;
    auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 0);
    node->setGeometry(geometry);
    node->setFlag(QSGNode::OwnsGeometry);
    node->setMaterial(new QSGFlatColorMaterial);
    node->setFlag(QSGNode::OwnsMaterial);
    return node;
}

} // namespace

QSGNode *TemporalSignalCurve::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    if (window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        // The software renderer draws no custom geometry: the same path through a painter.
        QSGImageNode *node = scene_graph_nodes::softwareImage(window(), old);
        const QSize size = boundingRect().size().toSize();
        // At least 1 by 1, since a painter cannot open on an empty image. With no points the image
        // stays transparent, which wipes the earlier curve.
        QImage image(size.isEmpty() ? QSize(1, 1) : size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_points.size() == 1) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_color);
            p.drawEllipse(m_points.first(), kDotRadius, kDotRadius);
        } else if (m_points.size() > 1) {
            p.setPen(QPen(m_color, kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(m_points.constData(), int(m_points.size()));
        }
        p.end();
        node->setTexture(window()->createTextureFromImage(image));
        node->setRect(QRectF(QPointF(0, 0), image.size()));
        return node;
    }
    QSGGeometryNode *node = lineStripNode(old);
    QSGGeometry *geometry = node->geometry();
    static_cast<QSGFlatColorMaterial *>(node->material())->setColor(m_color);
    if (m_points.size() == 1) {
        // One sample: a filled dot.
        geometry->setDrawingMode(QSGGeometry::DrawTriangleFan);
        // A centre and 17 rim points: the loop runs to i = 16 inclusive, where the angle is a full
        // turn, so the last point repeats the first and closes the circle. At i = 4 the angle is a
        // quarter turn and the point lies 2.5 below the centre.
        geometry->allocate(kDotSegments + 2);
        QSGGeometry::Point2D *v = geometry->vertexDataAsPoint2D();
        const QPointF c = m_points.first();
        v[0].set(float(c.x()), float(c.y()));
        for (int i = 0; i <= kDotSegments; ++i) {
            const double a = 2 * std::numbers::pi * i / kDotSegments;
            v[i + 1].set(float(c.x() + kDotRadius * std::cos(a)), float(c.y() + kDotRadius * std::sin(a)));
        }
    } else {
        // The mode is set in both branches because a reused node may have drawn the other form
        // last time. With no points zero vertices are allocated and nothing is drawn.
        geometry->setDrawingMode(QSGGeometry::DrawLineStrip);
        geometry->setLineWidth(float(kLineWidth));
        geometry->allocate(int(m_points.size()));
        QSGGeometry::Point2D *v = geometry->vertexDataAsPoint2D();
        for (const QPointF &p : m_points)
            (v++)->set(float(p.x()), float(p.y()));
    }
    // The scene graph does not notice vertices or a colour changed in place; without these flags
    // it could keep drawing the old curve.
    node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    return node;
}
