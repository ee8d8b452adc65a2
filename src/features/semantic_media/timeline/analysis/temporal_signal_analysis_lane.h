// The analysis lane under the time line: one row per visible signal of an asset, each with its
// curve on the dock's time axis and the detail player's playhead. The lane remembers which
// signals the user chose, reconciled only when the set or order of signals changes, and always
// shows at least the first. Each row reads its own window of samples; each curve redraws only
// when its samples, its size or its colour change. English only.
#pragma once

#include "features/semantic_media/timeline/dock/detail_player_times.h"
#include "features/semantic_media/timeline/timeline_geometry.h"
#include "core/utils/property_notifier.h"
#include "engine_types_semantic_media.h"

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AppScope;
template<class T> class AsyncProvider;
Q_MOC_INCLUDE("core/providers/app_scope.h")

namespace AnalysisLaneLayout {

inline constexpr double kHeaderHeight = 32;
inline constexpr double kRowHeight = 52;
inline constexpr double kMaxHeight = 188;
inline constexpr quint32 kMaxSamples = 10000;

// The header and a row per visible signal, at most 188: one gives 84, two 136, three or more 188.
double laneHeight(int visibleSignals);
// The axis of the lane: at least 1 µs, the player's media and every event (clips do not count).
qint64 visibleEndUs(qint64 playerDurationUs, const QList<TemporalEventAggregate> &events);
// The curve's points in an area of `height`: the decimated samples, larger values higher, 7 px
// left free at the top and the bottom; a flat range sits at mid-height.
QList<QPointF> curvePoints(const QList<TemporalSignalSample> &samples, const TimelineGeometry &geometry, double height);

} // namespace AnalysisLaneLayout

// A signal of the menu (checked: visible) or a visible row.
struct AnalysisSignalEntry {
    Q_GADGET
    QML_VALUE_TYPE(analysisSignalEntry)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(bool checked MEMBER checked)
public:
    QString id;
    QString label;
    bool checked = false;
    bool operator==(const AnalysisSignalEntry &) const = default;
};

class TemporalSignalAnalysisLaneState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString assetId READ assetId WRITE setAssetId NOTIFY assetIdChanged)
    // The region's whole width; the curves get what the label column leaves.
    Q_PROPERTY(double availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY availableWidthChanged)

    Q_PROPERTY(Content content READ content NOTIFY contentChanged)
    // Loading, failed or with at least one signal: the region stands under the dock.
    Q_PROPERTY(bool present READ present NOTIFY presentChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(QString statusTooltip READ statusTooltip NOTIFY statusTooltipChanged)
    Q_PROPERTY(double laneHeight READ laneHeight NOTIFY laneHeightChanged)
    Q_PROPERTY(double trackWidth READ trackWidth NOTIFY trackWidthChanged)
    // The axis's end in microseconds (a number for QML, which has no 64-bit integers).
    Q_PROPERTY(double axisEndUs READ axisEndUs NOTIFY durationUsChanged)
    Q_PROPERTY(double playheadX READ playheadX NOTIFY playheadXChanged)
    // Every signal in the engine's order, checked when visible.
    Q_PROPERTY(QList<AnalysisSignalEntry> entries READ entries NOTIFY entriesChanged)
    // The visible signals in the engine's order.
    Q_PROPERTY(QList<AnalysisSignalEntry> rows READ rows NOTIFY rowsChanged)

public:
    enum class Content { Loading, Unavailable, NoSignals, Ready };
    Q_ENUM(Content)

    explicit TemporalSignalAnalysisLaneState(QObject *parent = nullptr);
    ~TemporalSignalAnalysisLaneState() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    QString assetId() const { return m_assetId; }
    void setAssetId(const QString &id);
    double availableWidth() const { return m_availableWidth; }
    void setAvailableWidth(double width);
    // What the followed player reports, in microseconds.
    void setPlayerTimes(qint64 durationUs, qint64 positionUs) { m_player->setTimes(durationUs, positionUs); }

    Content content() const;
    bool present() const { return content() != Content::NoSignals; }
    QString statusText() const;
    QString statusTooltip() const;
    double laneHeight() const;
    double trackWidth() const;
    qint64 durationUs() const;
    double axisEndUs() const { return double(durationUs()); }
    TimelineGeometry geometry() const { return TimelineGeometry(durationUs(), trackWidth()); }
    double playheadX() const { return geometry().microsecondsToX(m_player->positionUs()); }
    QList<AnalysisSignalEntry> entries() const;
    QList<AnalysisSignalEntry> rows() const;

    // Shows a hidden signal, hides a shown one; hiding the only one shows the first again.
    Q_INVOKABLE void toggleSignal(const QString &signalId);

signals:
    void scopeChanged();
    void assetIdChanged();
    void availableWidthChanged();
    void contentChanged();
    void presentChanged();
    void statusTextChanged();
    void statusTooltipChanged();
    void laneHeightChanged();
    void trackWidthChanged();
    void durationUsChanged();
    void playheadXChanged();
    void entriesChanged();
    void rowsChanged();

private:
    void rebuildProviders();
    void signalsArrived();
    void publish() { m_notifier.publish(*this); }
    QList<TemporalSignal> signalList() const;
    QList<QString> shownIds() const;

    QPointer<AppScope> m_scope;
    QString m_assetId;
    double m_availableWidth = 0;
    std::shared_ptr<AsyncProvider<QList<TemporalSignal>>> m_signals;
    std::shared_ptr<AsyncProvider<QList<TemporalEventAggregate>>> m_events;
    QMetaObject::Connection m_signalsWatch, m_eventsWatch;
    DetailPlayerTimes *m_player;
    // The user's choice, and the signals' ids as last seen, in order.
    QList<QString> m_visibleIds;
    QList<QString> m_seenIds;
    PropertyNotifier m_notifier;
};

// One row's samples: the window of its signal from 0 to the lane's end, at most 10,000 samples,
// read again when the end moves (windows seen before stay cached).
class TemporalSignalRowState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString signalId READ signalId WRITE setSignalId NOTIFY signalIdChanged)
    // The window's end in microseconds.
    Q_PROPERTY(double durationUs READ durationUsValue WRITE setDurationUs NOTIFY durationUsChanged)
    Q_PROPERTY(Content content READ content NOTIFY contentChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(QString statusTooltip READ statusTooltip NOTIFY statusTooltipChanged)

public:
    enum class Content { Loading, Unavailable, NoSamples, Ready };
    Q_ENUM(Content)

    explicit TemporalSignalRowState(QObject *parent = nullptr);
    ~TemporalSignalRowState() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    QString signalId() const { return m_signalId; }
    void setSignalId(const QString &id);
    qint64 durationUs() const { return m_durationUs; }
    double durationUsValue() const { return double(m_durationUs); }
    void setDurationUs(double us);
    Content content() const;
    QString statusText() const;
    QString statusTooltip() const;
    // The samples read, empty until they are.
    QList<TemporalSignalSample> samples() const;

signals:
    void scopeChanged();
    void signalIdChanged();
    void durationUsChanged();
    void contentChanged();
    void statusTextChanged();
    void statusTooltipChanged();
    // The sample list changed (read, or another window).
    void samplesChanged();

private:
    void rebuildProvider();
    void providerChanged();
    void publish() { m_notifier.publish(*this); }

    QPointer<AppScope> m_scope;
    QString m_signalId;
    qint64 m_durationUs = 0;
    std::shared_ptr<AsyncProvider<QList<TemporalSignalSample>>> m_samples;
    QMetaObject::Connection m_samplesWatch;
    QList<TemporalSignalSample> m_shown;
    PropertyNotifier m_notifier;
};

// A row's curve in the scene graph: one line strip through the decimated samples (a dot for a
// single sample), rebuilt only when the samples, the axis's duration, the item's size or the
// colour change; the playhead is a line of its own above it.
class TemporalSignalCurve : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TemporalSignalRowState *row READ row WRITE setRow NOTIFY rowChanged)
    Q_PROPERTY(double durationUs READ durationUsValue WRITE setDurationUs NOTIFY durationUsChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // How many times the path was built: the benchmark's count of redraws.
    Q_PROPERTY(int buildCount READ buildCount NOTIFY buildCountChanged)

public:
    explicit TemporalSignalCurve(QQuickItem *parent = nullptr);

    TemporalSignalRowState *row() const { return m_row; }
    void setRow(TemporalSignalRowState *row);
    qint64 durationUs() const { return m_durationUs; }
    double durationUsValue() const { return double(m_durationUs); }
    void setDurationUs(double us);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    int buildCount() const { return m_buildCount; }
    // The points drawn, in the item's coordinates.
    QList<QPointF> points() const { return m_points; }

signals:
    void rowChanged();
    void durationUsChanged();
    void colorChanged();
    void buildCountChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void rebuild();

    QPointer<TemporalSignalRowState> m_row;
    QMetaObject::Connection m_rowWatch;
    qint64 m_durationUs = 0;
    QColor m_color;
    QList<QPointF> m_points;
    int m_buildCount = 0;
};
