// The event inspector's state: the event of the contextual selection with its landmarks, shown
// read-only or in the editor (label and timing), saved or deleted through the semantic actions.
// Only manual events can be edited or deleted. Results go to the window's queued message bar;
// an answer that comes after the inspector moved on is dropped. English only.
#pragma once

#include "event_inspector_presentation.h"

#include "core/utils/property_notifier.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppScope;
class DialogHost;
Q_MOC_INCLUDE("core/providers/app_scope.h")
Q_MOC_INCLUDE("widgets/qml_dialog.h")

class EventInspectorPanelState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(DialogHost *dialogs READ dialogs WRITE setDialogs NOTIFY dialogsChanged)
    // The contextual selection is an event.
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY subtitleChanged)
    Q_PROPERTY(QList<InspectorRow> timingRows READ timingRows NOTIFY timingRowsChanged)
    Q_PROPERTY(QList<InspectorRow> semanticsRows READ semanticsRows NOTIFY semanticsRowsChanged)
    Q_PROPERTY(QList<InspectorRow> landmarkRows READ landmarkRows NOTIFY landmarkRowsChanged)
    Q_PROPERTY(QString landmarksTitle READ landmarksTitle NOTIFY landmarksTitleChanged)
    Q_PROPERTY(bool manual READ manual NOTIFY manualChanged)
    Q_PROPERTY(bool point READ point NOTIFY pointChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY editingChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString labelText READ labelText WRITE setLabelText NOTIFY labelTextChanged)
    Q_PROPERTY(QString pointText READ pointText WRITE setPointText NOTIFY pointTextChanged)
    Q_PROPERTY(QString startText READ startText WRITE setStartText NOTIFY startTextChanged)
    Q_PROPERTY(QString endText READ endText WRITE setEndText NOTIFY endTextChanged)

public:
    explicit EventInspectorPanelState(QObject *parent = nullptr);
    ~EventInspectorPanelState() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    DialogHost *dialogs() const;
    void setDialogs(DialogHost *dialogs);

    bool shown() const { return m_aggregate.has_value(); }
    QString title() const { return presentation().title; }
    QString subtitle() const { return presentation().subtitle; }
    QList<InspectorRow> timingRows() const { return presentation().timingRows; }
    QList<InspectorRow> semanticsRows() const;
    QList<InspectorRow> landmarkRows() const { return presentation().landmarkRows(); }
    QString landmarksTitle() const;
    bool manual() const { return m_aggregate && m_aggregate->event.authority == SemanticAuthority::manual; }
    bool point() const { return m_aggregate && m_aggregate->event.extent.is<TemporalExtent_Point>(); }
    bool editing() const { return m_editing; }
    bool busy() const { return m_busy; }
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
    void scopeChanged();
    void dialogsChanged();
    void shownChanged();
    void titleChanged();
    void subtitleChanged();
    void timingRowsChanged();
    void semanticsRowsChanged();
    void landmarkRowsChanged();
    void landmarksTitleChanged();
    void manualChanged();
    void pointChanged();
    void editingChanged();
    void busyChanged();
    void labelTextChanged();
    void pointTextChanged();
    void startTextChanged();
    void endTextChanged();
    // A result or failure, as the message bar shows it.
    void messageShown(const QString &message);

private:
    void followSelection();
    void loadControllers();
    EventInspectorPresentation presentation() const;
    // The aggregate shown, checked again after an answer: the inspector still shows that event.
    bool stillShows(const QString &eventId) const;
    QCoro::Task<void> saveEvent(TemporalEventAggregate aggregate, TemporalExtent extent, QString label);
    QCoro::Task<void> confirmAndDelete(TemporalEventAggregate aggregate);
    void setBusy(bool busy);
    void showMessage(const QString &message);
    void publish() { m_notifier.publish(*this); }

    QPointer<AppScope> m_scope;
    QPointer<DialogHost> m_dialogs;
    QMetaObject::Connection m_selectionWatch;
    std::optional<TemporalEventAggregate> m_aggregate;
    bool m_editing = false;
    bool m_busy = false;
    QString m_label, m_point, m_start, m_end;
    PropertyNotifier m_notifier;
};
