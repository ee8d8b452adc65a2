#include "app/shell/shell.h"

#include "app/shell/library_utils.h"
#include "core/providers/app_scope.h"
#include "core/utils/app_exception.h"

#include <QJSEngine>
#include <QQmlEngine>

Shell::Shell(QObject *parent)
    : QObject(parent)
    , m_actions(new ShellActions(this, this))
{
}

Shell *Shell::instance()
{
    static QPointer<Shell> shared;
    if (!shared)
        shared = new Shell(nullptr);
    return shared;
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

QCoro::Task<void> Shell::openLibrary(QString path)
{
    QPointer<LibraryController> controller = m_libraryController;
    if (!controller)
        throw AppException(QStringLiteral("No library controller"));
    co_await controller->switchLibrary(path);
}

QString Shell::displayName(const QString &libraryPath) const
{
    return LibraryUtils::beautifyName(libraryPath);
}
