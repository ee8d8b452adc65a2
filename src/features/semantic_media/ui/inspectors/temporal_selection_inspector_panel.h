// The clip inspector's state: the time range of the contextual selection (a clip of a video or
// a sound), its texts, and keeping it as an asset of its own through the semantic actions.
// Results go to the window's queued message bar; an answer that comes after the inspector moved
// on is dropped. English only.
#pragma once

#include "event_inspector_presentation.h"
#include "temporal_inspector_state.h"

#include "core/utils/property_notifier.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>


// Seconds with two decimals: 1,500,000 µs is "1.50".
QString clipSecondsText(qint64 us);
// "1.50-3.25 s".
QString clipTimeSummary(qint64 startUs, qint64 endUs);

class TemporalSelectionInspectorPanelState : public TemporalInspectorState {
    Q_OBJECT
    QML_ELEMENT
    // The contextual selection is a clip.
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(QString assetId READ assetId NOTIFY assetIdChanged)
    Q_PROPERTY(QString selectionId READ selectionId NOTIFY selectionIdChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY subtitleChanged)
    Q_PROPERTY(QList<InspectorRow> rows READ rows NOTIFY rowsChanged)

public:
    explicit TemporalSelectionInspectorPanelState(QObject *parent = nullptr);
    ~TemporalSelectionInspectorPanelState() override;

    bool shown() const { return m_selection.has_value(); }
    QString assetId() const { return m_selection ? m_selection->assetId : QString(); }
    QString selectionId() const { return m_selection ? m_selection->id : QString(); }
    QString subtitle() const;
    // Start, End, Duration and Revision.
    QList<InspectorRow> rows() const;

    // Makes the range an asset of its own; each press while not busy makes another.
    Q_INVOKABLE void keepAsAsset();

signals:
    void shownChanged();
    void assetIdChanged();
    void selectionIdChanged();
    void subtitleChanged();
    void rowsChanged();

private:
    void followSelection() override;
    QCoro::Task<void> promote(TemporalSelection selection);
    bool stillShows(const QString &selectionId) const { return m_selection && m_selection->id == selectionId; }
    void publish() override { m_notifier.publish(*this); }

    std::optional<TemporalSelection> m_selection;
    PropertyNotifier m_notifier;
};
