#include "app/shell/shell.h"

#include "app/shell/library_actions.h"
#include "core/library/library_utils.h"
#include "core/providers/app_scope.h"

#include <QJSEngine>
#include <QQmlEngine>

Shell::Shell(QObject *parent)
    : QObject(parent)
{
}

Shell *Shell::of(const QObject *object)
{
    return object ? quonta::providedToQml<Shell>(qmlEngine(object)) : nullptr;
}

void Shell::setScope(AppScope *scope)
{
    m_scope = scope;
    emit changed();
}

void Shell::setRoot(AppInitializationController *root)
{
    m_root = root;
    emit changed();
}

void Shell::setLibraryStart(LibraryStart *start)
{
    m_libraryStart = start;
    emit changed();
}

QString Shell::displayName(const QString &libraryPath) const
{
    return LibraryUtils::beautifyName(libraryPath);
}

QObject *Shell::libraryActionsObject() const
{
    return m_libraryActions;
}
