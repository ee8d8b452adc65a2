// The state of the semantic time line under a video or a sound: one asset's events, clips and
// the selected event's landmarks on one axis with the detail player's playhead, and what clicks
// and drags on it do. It follows the detail player (attached whenever the player service makes
// one) and never creates, seeks or controls it. What it shows is always the providers' current
// value; it keeps only the gestures in progress, the busy flag and the landmark composer. All
// its texts are English only.
#pragma once

#include "detail_player_times.h"
#include "features/semantic_media/timeline/semantic_timeline_layout.h"
#include "features/semantic_media/timeline/temporal_event_mutation.h"
#include "core/utils/property_notifier.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class AppScope;
class DialogHost;
template<class T> class AsyncProvider;
Q_MOC_INCLUDE("core/providers/app_scope.h")
Q_MOC_INCLUDE("widgets/qml_dialog.h")

struct TimelineEventBand {
    Q_GADGET
    QML_VALUE_TYPE(timelineEventBand)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QRectF box MEMBER box)
    Q_PROPERTY(bool point MEMBER point)
    Q_PROPERTY(bool selected MEMBER selected)
public:
    QString id;
    QString label;
    QRectF box;
    bool point = false;
    bool selected = false;
    bool operator==(const TimelineEventBand &) const = default;
};

struct TimelineClipBand {
    Q_GADGET
    QML_VALUE_TYPE(timelineClipBand)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QRectF box MEMBER box)
    Q_PROPERTY(bool selected MEMBER selected)
public:
    QString id;
    QString text;
    QRectF box;
    bool selected = false;
    bool operator==(const TimelineClipBand &) const = default;
};

struct TimelineLandmarkBand {
    Q_GADGET
    QML_VALUE_TYPE(timelineLandmarkBand)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString tooltip MEMBER tooltip)
    Q_PROPERTY(QRectF box MEMBER box)
    Q_PROPERTY(bool preferred MEMBER preferred)
    Q_PROPERTY(bool selected MEMBER selected)
public:
    QString id;
    QString tooltip;
    QRectF box;
    bool preferred = false;
    bool selected = false;
    bool operator==(const TimelineLandmarkBand &) const = default;
};

struct TimelineRulerTick {
    Q_GADGET
    QML_VALUE_TYPE(timelineRulerTick)
    Q_PROPERTY(double x MEMBER x)
    Q_PROPERTY(QString label MEMBER label)
public:
    double x = 0;
    QString label;
    bool operator==(const TimelineRulerTick &) const = default;
};

class SemanticTimelineDockState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(DialogHost *dialogs READ dialogs WRITE setDialogs NOTIFY dialogsChanged)
    Q_PROPERTY(QString assetId READ assetId WRITE setAssetId NOTIFY assetIdChanged)
    // The dock's whole width; the track is what the label column leaves.
    Q_PROPERTY(double availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY availableWidthChanged)

    Q_PROPERTY(Content content READ content NOTIFY contentChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(QString statusTooltip READ statusTooltip NOTIFY statusTooltipChanged)
    Q_PROPERTY(double trackWidth READ trackWidth NOTIFY trackWidthChanged)
    Q_PROPERTY(qint64 durationUs READ durationUs NOTIFY durationUsChanged)
    Q_PROPERTY(double playheadX READ playheadX NOTIFY playheadXChanged)
    Q_PROPERTY(QList<TimelineRulerTick> rulerTicks READ rulerTicks NOTIFY rulerTicksChanged)
    Q_PROPERTY(QList<TimelineEventBand> events READ events NOTIFY eventsChanged)
    Q_PROPERTY(QList<TimelineClipBand> clips READ clips NOTIFY clipsChanged)
    Q_PROPERTY(QList<TimelineLandmarkBand> landmarks READ landmarks NOTIFY landmarksChanged)
    Q_PROPERTY(bool hasClips READ hasClips NOTIFY hasClipsChanged)
    // Nothing on the track and no interval being drawn: "No semantic timeline items".
    Q_PROPERTY(bool showsEmptyStatus READ showsEmptyStatus NOTIFY showsEmptyStatusChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
    Q_PROPERTY(QRectF dragBox READ dragBox NOTIFY dragBoxChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool canAddLandmark READ canAddLandmark NOTIFY canAddLandmarkChanged)
    Q_PROPERTY(bool composerOpen READ composerOpen NOTIFY composerOpenChanged)
    Q_PROPERTY(QString composerTitle READ composerTitle NOTIFY composerTitleChanged)
    Q_PROPERTY(QString landmarkRole READ landmarkRole WRITE setLandmarkRole NOTIFY landmarkRoleChanged)
    Q_PROPERTY(QString landmarkLabel READ landmarkLabel WRITE setLandmarkLabel NOTIFY landmarkLabelChanged)

public:
    enum class Content { LoadingEvents, EventsUnavailable, LoadingClips, ClipsUnavailable, Ready };
    Q_ENUM(Content)

    explicit SemanticTimelineDockState(QObject *parent = nullptr);
    ~SemanticTimelineDockState() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    DialogHost *dialogs() const;
    void setDialogs(DialogHost *dialogs);
    QString assetId() const { return m_assetId; }
    void setAssetId(const QString &id);
    double availableWidth() const { return m_availableWidth; }
    void setAvailableWidth(double width);

    // What the followed player reports, in microseconds (0 while it reports nothing).
    void setPlayerTimes(qint64 durationUs, qint64 positionUs);
    qint64 playerDurationUs() const { return m_player->durationUs(); }
    qint64 positionUs() const { return m_player->positionUs(); }

    Content content() const;
    QString statusText() const;
    QString statusTooltip() const;
    double trackWidth() const { return SemanticTimelineLayout::trackWidth(m_availableWidth); }
    qint64 durationUs() const;
    TimelineGeometry geometry() const { return TimelineGeometry(durationUs(), trackWidth()); }
    double playheadX() const;
    QList<TimelineRulerTick> rulerTicks() const;
    QList<TimelineEventBand> events() const;
    QList<TimelineClipBand> clips() const;
    QList<TimelineLandmarkBand> landmarks() const;
    bool hasClips() const { return !clipList().isEmpty(); }
    bool showsEmptyStatus() const { return eventList().isEmpty() && clipList().isEmpty() && !dragging(); }
    bool dragging() const { return m_dragStartX.has_value() && m_dragEndX.has_value(); }
    QRectF dragBox() const;
    bool busy() const { return m_busy; }
    bool canAddLandmark() const;
    bool composerOpen() const { return m_draft.has_value(); }
    QString composerTitle() const;
    QString landmarkRole() const { return m_landmarkRole; }
    void setLandmarkRole(const QString &role);
    QString landmarkLabel() const { return m_landmarkLabel; }
    void setLandmarkLabel(const QString &label);
    // A ruler label's left edge on the track.
    Q_INVOKABLE double rulerLabelLeft(double tickX, double labelWidth) const
    {
        return SemanticTimelineLayout::rulerLabelLeft(tickX, labelWidth, trackWidth());
    }

    // Clicks: the item becomes the contextual selection.
    Q_INVOKABLE void selectEvent(const QString &eventId);
    Q_INVOKABLE void selectClip(const QString &clipId);
    Q_INVOKABLE void selectLandmark(const QString &landmarkId);

    // A drag on the empty track draws an interval; released, it asks for a label and creates it.
    Q_INVOKABLE void beginIntervalDrag(double x);
    Q_INVOKABLE void moveIntervalDrag(double x);
    Q_INVOKABLE void cancelIntervalDrag();
    Q_INVOKABLE void finishIntervalDrag();

    // A drag on a landmark of the selected event moves it; `dx` is the movement since the last update.
    Q_INVOKABLE void beginLandmarkDrag(const QString &landmarkId);
    Q_INVOKABLE void moveLandmarkDrag(double dx);
    Q_INVOKABLE void cancelLandmarkDrag();
    Q_INVOKABLE void finishLandmarkDrag();

    // "Event": a point event at the playhead, after the label prompt.
    Q_INVOKABLE void createPointAtPlayhead();
    // "Landmark": the composer for the selected event at the playhead; "Cancel" and "Add" in it.
    Q_INVOKABLE void beginLandmarkDraft();
    Q_INVOKABLE void cancelLandmarkDraft();
    Q_INVOKABLE void addLandmark();

signals:
    void scopeChanged();
    void dialogsChanged();
    void assetIdChanged();
    void availableWidthChanged();
    void contentChanged();
    void statusTextChanged();
    void statusTooltipChanged();
    void trackWidthChanged();
    void durationUsChanged();
    void playheadXChanged();
    void rulerTicksChanged();
    void eventsChanged();
    void clipsChanged();
    void landmarksChanged();
    void hasClipsChanged();
    void showsEmptyStatusChanged();
    void draggingChanged();
    void dragBoxChanged();
    void busyChanged();
    void canAddLandmarkChanged();
    void composerOpenChanged();
    void composerTitleChanged();
    void landmarkRoleChanged();
    void landmarkLabelChanged();
    // A failed engine call; the dock's view puts it on the window's queued message bar.
    void errorShown(const QString &message);

private:
    struct Draft {
        TemporalEventAggregate aggregate;
        qint64 timestampUs = 0;
    };

    void rebuildProviders();
    void publish();

    QList<TemporalEventAggregate> eventList() const;
    QList<TemporalSelection> clipList() const;
    template<class T> const T *contextual() const;
    // The aggregate of the contextual selection when it is an event or a landmark selection.
    std::optional<TemporalEventAggregate> selectionAggregate() const;
    std::optional<QString> selectedEventId() const;
    std::optional<QString> selectedClipId() const;
    std::optional<QString> selectedLandmarkId() const;
    std::optional<TemporalEventAggregate> selectedAggregate() const;
    // The aggregate of the contextual selection when it is an event or landmark selection of this asset.
    std::optional<TemporalEventAggregate> selectionAggregateOfThisAsset() const;
    qint64 bound() const;

    QCoro::Task<std::optional<QString>> promptForEventLabel(QString title);
    QCoro::Task<void> createPoint(qint64 positionUs, qint64 durationUs);
    QCoro::Task<void> createInterval(TimelineIntervalDraft draft);
    QCoro::Task<void> persistNewEvent(TemporalExtent extent, QString label);
    QCoro::Task<void> persistLandmarkDraft(Draft draft);
    QCoro::Task<void> moveLandmark(TemporalEventAggregate aggregate, TemporalLandmark landmark, qint64 timestampUs);
    void setBusy(bool busy);
    void showError(const QString &operation, const std::exception &error);

    QPointer<AppScope> m_scope;
    QPointer<DialogHost> m_dialogs;
    QString m_assetId;
    double m_availableWidth = 0;
    std::shared_ptr<AsyncProvider<QList<TemporalEventAggregate>>> m_events;
    std::shared_ptr<AsyncProvider<QList<TemporalSelection>>> m_clips;
    QMetaObject::Connection m_eventsWatch, m_clipsWatch, m_selectionWatch;
    DetailPlayerTimes *m_player;

    bool m_busy = false;
    std::optional<double> m_dragStartX, m_dragEndX;
    std::optional<QString> m_draggedLandmarkId;
    std::optional<double> m_draggedLandmarkX;
    std::optional<Draft> m_draft;
    QString m_landmarkRole = QStringLiteral("marker");
    QString m_landmarkLabel;
    PropertyNotifier m_notifier;
};
