// The objects of one window that its shell views reach: the window's scope, the root, the
// library start, the library switch and flows, the router and the dialogs.
// The window's composition root (start-up, or a test) makes one and hands it to the window's QML
// engine before the first view loads; the QML singleton is a facade over it.
#pragma once

#include "core/utils/property_notifier.h"
#include "app/shell/app_initialization_controller.h"
#include "app/shell/library_actions.h"
#include "app/shell/library_start.h"
#include "core/library/library_controller.h"
#include "core/utils/qml_facade.h"
#include "routing/app_router.h"
#include "widgets/qml_dialog.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class QJSEngine;
class QQmlEngine;

class Shell : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(AppScope *scope READ scope NOTIFY scopeChanged)
    Q_PROPERTY(AppInitializationController *root READ root NOTIFY rootChanged)
    Q_PROPERTY(LibraryStart *libraryStart READ libraryStart NOTIFY libraryStartChanged)
    // The window's dialogs, for views whose actions ask questions.
    Q_PROPERTY(DialogHost *dialogs READ dialogs NOTIFY dialogsChanged)
    // The window's library flows, for views that start one (the import menu's conversion).
    Q_PROPERTY(QObject *libraryActions READ libraryActionsObject NOTIFY libraryActionsChanged)

public:
    // No default arguments: QML then takes the window's instance from create() instead of
    // making its own.
    explicit Shell(QObject *parent);

    static Shell *create(QQmlEngine *, QJSEngine *engine) { return quonta::qmlFacade<Shell>(engine); }
    // The shell handed to the QML engine that made `object`; null when QML did not make it or
    // its engine was given none.
    static Shell *of(const QObject *object);

    AppScope *scope() const;
    AppInitializationController *root() const { return m_root; }
    LibraryStart *libraryStart() const { return m_libraryStart; }

    void setScope(AppScope *scope);
    void setRoot(AppInitializationController *root);
    void setLibraryStart(LibraryStart *start);
    // The window's in-place library switch (also for re-reading every library view), the only
    // way a library is opened.
    LibraryController *libraryController() const { return m_libraryController; }
    void setLibraryController(LibraryController *controller) { m_libraryController = controller; }
    // The user's library flows of this window.
    LibraryActions *libraryActions() const { return m_libraryActions; }
    QObject *libraryActionsObject() const;
    void setLibraryActions(LibraryActions *actions) { m_libraryActions = actions; }
    // The window's router and dialogs.
    AppRouter *router() const { return m_router; }
    void setRouter(AppRouter *router) { m_router = router; }
    DialogHost *dialogs() const { return m_dialogs; }
    void setDialogs(DialogHost *dialogs) { m_dialogs = dialogs; }

    // The display name of a library path.
    Q_INVOKABLE QString displayName(const QString &libraryPath) const;

signals:
    void scopeChanged();
    void rootChanged();
    void libraryStartChanged();
    void dialogsChanged();
    void libraryActionsChanged();

private:
    // Emits the NOTIFY of each property whose value changed since the last publish.
    void publish() { m_notifier.publish(*this); }
    QPointer<AppScope> m_scope;
    QPointer<AppInitializationController> m_root;
    QPointer<LibraryStart> m_libraryStart;
    QPointer<LibraryController> m_libraryController;
    QPointer<LibraryActions> m_libraryActions;
    QPointer<AppRouter> m_router;
    QPointer<DialogHost> m_dialogs;
    PropertyNotifier m_notifier;
};
