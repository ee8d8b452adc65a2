// What every menu object of a window holds (its scope, dialogs and toasts) and the context its
// actions are handed, the menu object standing for the view that opened the menu.
#pragma once

#include "menu_context.h"
#include "widgets/qml_dialog.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class MenuHost : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(DialogHost *dialogs READ dialogs WRITE setDialogs NOTIFY dialogsChanged)

public:
    explicit MenuHost(QObject *parent = nullptr) : QObject(parent) {}

    AppScope *scope() const;
    void setScope(AppScope *scope);
    DialogHost *dialogs() const { return m_dialogs; }
    void setDialogs(DialogHost *dialogs);
    // The toasts when this object was not made by a window's QML (tests).
    void setToasts(QuontaSnackBar *toasts) { m_toasts = toasts; }

signals:
    void scopeChanged();
    void dialogsChanged();

protected:
    MenuContext hostContext() const;

    QPointer<AppScope> m_scope;
    QPointer<DialogHost> m_dialogs;
    QPointer<QuontaSnackBar> m_toasts;
};
