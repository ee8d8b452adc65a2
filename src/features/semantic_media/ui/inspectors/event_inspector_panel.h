// The event inspector's state: the event of the contextual selection with its landmarks, shown
// read-only or in the editor (label and timing), saved or deleted through the semantic actions.
// Only manual events can be edited or deleted. Results go to the window's queued message bar;
// an answer that comes after the inspector moved on is dropped. English only.
#pragma once

#include "event_inspector_presentation.h"
#include "temporal_inspector_state.h"

#include "core/utils/property_notifier.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>


class EventInspectorPanelState : public TemporalInspectorState {
    Q_OBJECT
    QML_ELEMENT
    // The contextual selection is an event.
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    // The shown event and its asset, for the tags scoped to it.
    Q_PROPERTY(QString assetId READ assetId NOTIFY assetIdChanged)
    Q_PROPERTY(QString eventId READ eventId NOTIFY eventIdChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY subtitleChanged)
    Q_PROPERTY(QList<InspectorRow> timingRows READ timingRows NOTIFY timingRowsChanged)
    Q_PROPERTY(QList<InspectorRow> semanticsRows READ semanticsRows NOTIFY semanticsRowsChanged)
    Q_PROPERTY(QList<InspectorRow> landmarkRows READ landmarkRows NOTIFY landmarkRowsChanged)
    Q_PROPERTY(QString landmarksTitle READ landmarksTitle NOTIFY landmarksTitleChanged)
    Q_PROPERTY(bool manual READ manual NOTIFY manualChanged)
    Q_PROPERTY(bool point READ point NOTIFY pointChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY editingChanged)
    Q_PROPERTY(QString labelText READ labelText WRITE setLabelText NOTIFY labelTextChanged)
    Q_PROPERTY(QString pointText READ pointText WRITE setPointText NOTIFY pointTextChanged)
    Q_PROPERTY(QString startText READ startText WRITE setStartText NOTIFY startTextChanged)
    Q_PROPERTY(QString endText READ endText WRITE setEndText NOTIFY endTextChanged)

public:
    explicit EventInspectorPanelState(QObject *parent = nullptr);
    ~EventInspectorPanelState() override;


    bool shown() const { return m_aggregate.has_value(); }
    QString assetId() const { return m_aggregate ? m_aggregate->event.assetId : QString(); }
    QString eventId() const { return m_aggregate ? m_aggregate->event.id : QString(); }
    QString title() const { return presentation().title; }
    QString subtitle() const { return presentation().subtitle; }
    QList<InspectorRow> timingRows() const { return presentation().timingRows; }
    QList<InspectorRow> semanticsRows() const;
    QList<InspectorRow> landmarkRows() const { return presentation().landmarkRows(); }
    QString landmarksTitle() const;
    bool manual() const { return m_aggregate && m_aggregate->event.authority == SemanticAuthority::manual; }
    bool point() const { return m_aggregate && m_aggregate->event.extent.is<TemporalExtent_Point>(); }
    bool editing() const { return m_editing; }
    QString labelText() const { return m_label; }
    void setLabelText(const QString &text);
    QString pointText() const { return m_point; }
    void setPointText(const QString &text);
    QString startText() const { return m_start; }
    void setStartText(const QString &text);
    QString endText() const { return m_end; }
    void setEndText(const QString &text);

    Q_INVOKABLE void edit();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void save();
    // Asks "Delete Event?" first.
    Q_INVOKABLE void deleteEvent();

signals:
    void shownChanged();
    void assetIdChanged();
    void eventIdChanged();
    void titleChanged();
    void subtitleChanged();
    void timingRowsChanged();
    void semanticsRowsChanged();
    void landmarkRowsChanged();
    void landmarksTitleChanged();
    void manualChanged();
    void pointChanged();
    void editingChanged();
    void labelTextChanged();
    void pointTextChanged();
    void startTextChanged();
    void endTextChanged();

private:
    void followSelection() override;
    void loadControllers();
    EventInspectorPresentation presentation() const;
    // The aggregate shown, checked again after an answer: the inspector still shows that event.
    bool stillShows(const QString &eventId) const;
    QCoro::Task<void> saveEvent(TemporalEventAggregate aggregate, TemporalExtent extent, QString label);
    QCoro::Task<void> confirmAndDelete(TemporalEventAggregate aggregate);
    void publish() override { m_notifier.publish(*this); }

    std::optional<TemporalEventAggregate> m_aggregate;
    bool m_editing = false;
    QString m_label, m_point, m_start, m_end;
    PropertyNotifier m_notifier;
};
