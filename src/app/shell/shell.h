// What the views of the shell reach: the process's scope, the root, the library start and the
// shortcut actions. Start-up (or a test) fills it before the first view loads.
#pragma once

#include "app/shell/app_initialization_controller.h"
#include "app/shell/library_start.h"
#include "app/shell/shell_hooks.h"
#include "core/library/library_controller.h"
#include "core/providers/app_scope.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

class Shell : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(AppScope *scope READ scope NOTIFY changed)
    Q_PROPERTY(AppInitializationController *root READ root NOTIFY changed)
    Q_PROPERTY(LibraryStart *libraryStart READ libraryStart NOTIFY changed)
    Q_PROPERTY(ShellActions *actions READ actions CONSTANT)

public:
    // No default arguments: QML then takes the process's instance from create() instead of
    // making its own.
    explicit Shell(QObject *parent);

    static Shell *instance();
    static Shell *create(QQmlEngine *, QJSEngine *);

    AppScope *scope() const { return m_scope; }
    AppInitializationController *root() const { return m_root; }
    LibraryStart *libraryStart() const { return m_libraryStart; }
    ShellActions *actions() const { return m_actions; }

    void setScope(AppScope *scope);
    void setRoot(AppInitializationController *root);
    void setLibraryStart(LibraryStart *start);
    // The process's in-place library switch (also for re-reading every library view).
    LibraryController *libraryController() const { return m_libraryController; }
    void setLibraryController(LibraryController *controller) { m_libraryController = controller; }
    // Opens or switches the library through that controller, the only way a library is opened.
    QCoro::Task<void> openLibrary(QString path);

    // The display name of a library path.
    Q_INVOKABLE QString displayName(const QString &libraryPath) const;

signals:
    void changed();

private:
    QPointer<AppScope> m_scope;
    QPointer<AppInitializationController> m_root;
    QPointer<LibraryStart> m_libraryStart;
    ShellActions *m_actions;
    QPointer<LibraryController> m_libraryController;
};
