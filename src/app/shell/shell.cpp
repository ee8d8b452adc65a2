/*
 * Holds one window's shared objects through weak pointers and publishes property changes after the
 * scope, root or library start is set.
 */
#include "app/shell/shell.h"

#include "app/shell/library_actions.h"
#include "core/library/library_utils.h"
#include "core/providers/app_scope.h"

#include <QJSEngine>
#include <QQmlEngine>

Shell::Shell(QObject *parent)
    : QObject(parent)
{
    m_notifier.prime(*this);
}

Shell *Shell::of(const QObject *object)
{
    return object ? quonta::providedToQml<Shell>(qmlEngine(object)) : nullptr;
}

void Shell::setScope(AppScope *scope)
{
    m_scope = scope;
    publish();
}

void Shell::setRoot(AppInitializationController *root)
{
    m_root = root;
    publish();
}

void Shell::setLibraryStart(LibraryStart *start)
{
    m_libraryStart = start;
    publish();
}

QString Shell::displayName(const QString &libraryPath) const
{
    return LibraryUtils::beautifyName(libraryPath);
}

QObject *Shell::libraryActionsObject() const
{
    return m_libraryActions;
}

// Defined here because the header only forward-declares AppScope, and QPointer needs the complete
// type to convert to a plain pointer.
AppScope *Shell::scope() const { return m_scope; }
