#include "app/shell/shell.h"

#include "app/shell/library_utils.h"
#include "core/providers/app_scope.h"
#include "core/utils/app_exception.h"

#include <QJSEngine>

Shell::Shell(QObject *parent)
    : QObject(parent)
    , m_actions(new ShellActions(this))
{
}

Shell *Shell::instance()
{
    static QPointer<Shell> shared;
    if (!shared)
        shared = new Shell(nullptr);
    return shared;
}

Shell *Shell::create(QQmlEngine *, QJSEngine *)
{
    Shell *shell = instance();
    QJSEngine::setObjectOwnership(shell, QJSEngine::CppOwnership);
    return shell;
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
