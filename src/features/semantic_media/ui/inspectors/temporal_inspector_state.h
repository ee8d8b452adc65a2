// What the inspectors of the time line's moments (events, landmarks, clips) share: the window's
// scope and dialog host, following the contextual selection, the busy flag that spans one engine
// call, the delete question and the messages on the window's queued bar.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppScope;
class DialogHost;
Q_MOC_INCLUDE("core/providers/app_scope.h")
Q_MOC_INCLUDE("widgets/qml_dialog.h")

class TemporalInspectorState : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(DialogHost *dialogs READ dialogs WRITE setDialogs NOTIFY dialogsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    AppScope *scope() const;
    void setScope(AppScope *scope);
    DialogHost *dialogs() const;
    void setDialogs(DialogHost *dialogs);
    bool busy() const { return m_busy; }

signals:
    void scopeChanged();
    void dialogsChanged();
    void busyChanged();
    // A result or failure, as the message bar shows it.
    void messageShown(const QString &message);

protected:
    TemporalInspectorState(const char *logPrefix, QObject *parent);

    // Reads the contextual selection again; runs on every change of it and of the scope.
    virtual void followSelection() {}
    // Emits the NOTIFY of every property that changed, these three included.
    virtual void publish() {}
    void setBusy(bool busy);
    void showMessage(const QString &message);
    // "Cancel" and "Delete" under `title`: true only for Delete.
    QCoro::Task<bool> confirmDelete(QString title, QString message);

    QPointer<AppScope> m_scope;

private:
    const char *m_logPrefix;
    QPointer<DialogHost> m_dialogs;
    QMetaObject::Connection m_selectionWatch;
    bool m_busy = false;
};
