// The folder operations of drops: dragged assets put into a folder, moved when they were
// dragged out of another folder's view, each with a toast whose Undo takes the change back.
// One per window, made in QML.
#pragma once

#include "core/utils/property_notifier.h"
#include "draggable_asset_data.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "widgets/quonta_snack_bar.h"

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class DragDropNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The last operation's failure; empty after a success.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit DragDropNotifier(QObject *parent = nullptr);

    AppScope *scope() const;
    void setScope(AppScope *scope);
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    void setToasts(QuontaSnackBar *toasts) { m_toasts = toasts; }

    // A text that names no folder: "", "all", "root", "null", "undefined" (trimmed).
    static bool namesNoFolder(const QString &folderId);

    // Nothing for no ids or a folder id that names no folder; the failure goes on to the caller.
    QCoro::Task<void> addAssetsToFolder(QStringList ids, QString folderId);
    // Nothing for no ids or the same two folders; from no folder it adds.
    QCoro::Task<void> moveAssetsToFolder(QStringList ids, QString fromFolderId, QString toFolderId);

    // Dragged assets dropped on the folder row of `folderId`: moved out of their source folder or
    // added, then a toast with Undo; a failure is toasted.
    QCoro::Task<void> dropOnFolder(QString folderId, DraggableAssetData data);
    Q_INVOKABLE void dropAssetsOnFolder(const QString &folderId, const QStringList &ids, const QString &sourceFolderId);

signals:
    void busyChanged();
    void errorChanged();
    void scopeChanged();

private:
    QCoro::Task<void> run(std::function<QCoro::Task<void>(AppScope &)> operation);
    QuontaSnackBar *toasts() const;

    QPointer<AppScope> m_scope;
    QPointer<QuontaSnackBar> m_toasts;
    bool m_busy = false;
    QString m_error;
    PropertyNotifier m_notifier;
};
