/*
 * Runs the two ways out of the recovery screen for a library that was not found: pick its folder,
 * or forget it and carry on with another. locate() and forget() are coroutines that share one busy
 * flag and one error text, both changed through setState(), and a press while either runs is
 * ignored. Success leads through openAndGoHome() to the home route, or to the welcome route when
 * forgetting leaves no library. Failures come back as text on the screen.
 */
#include "app/shell/library_missing_controller.h"

#include "app/shell/shell.h"
#include "core/library/library_controller.h"
#include "core/app_settings/settings_repository.h"
#include "core/services/security_scoped_access.h"
#include "core/utils/app_exception.h"
#include "localization/localization.h"
#include "routing/app_router.h"
#include "widgets/qml_dialog.h"

#include <QFontDatabase>
#include <QQmlEngine>
#include <QPointer>

namespace {

// Opens the library at `path`; while the screen is still there the frame then opens the library
// the engine now has as current.
QCoro::Task<void> openAndGoHome(QPointer<LibraryMissingController> self, QPointer<LibraryController> libraries,
                                QPointer<AppRouter> router, QString path)
{
    // Access to the folder is asked for first, so that it is settled before the switch needs to
    // read there.
    co_await SecurityScopedAccessService::ensureAccess(path);
    // Checked after the await, as the window may have closed meanwhile. The throw lands in the
    // caller's catch and becomes the screen's error text.
    if (!libraries)
        throw AppException(QStringLiteral("The recovery screen has no window"));
    co_await libraries->switchLibrary(path);
    if (self && router)
        router->go(AppRouter::kHome);
}

} // namespace

LibraryMissingController::LibraryMissingController(QObject *parent)
    : QObject(parent)
{
    m_notifier.prime(*this);
}

LibraryMissingController::LibraryMissingController(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_libraries(dependencies.libraries)
    , m_router(dependencies.router)
    , m_dialogs(dependencies.dialogs)
    , m_localization(dependencies.localization)
{
    m_notifier.prime(*this);
}

void LibraryMissingController::classBegin()
{
    // Made by QML outside a shell, the object keeps these three null, and locate() then reports an
    // error instead of opening a folder picker.
    if (Shell *shell = Shell::of(this)) {
        m_libraries = shell->libraryController();
        m_router = shell->router();
        m_dialogs = shell->dialogs();
    }
    m_localization = quonta::providedToQml<Localization>(qmlEngine(this));
}

void LibraryMissingController::setLibraryPath(const QString &path)
{
    if (m_libraryPath == path)
        return;
    m_libraryPath = path;
    publish();
}

bool LibraryMissingController::canForget() const
{
    // A blank path or the unknown-path marker names no library, so there is nothing to remove.
    return !m_libraryPath.trimmed().isEmpty() && m_libraryPath != AppRouter::kUnknownPath;
}

QString LibraryMissingController::pathFontFamily()
{
    // Worked out on the first call and kept for the life of the process, so the font list is
    // searched once. Without the preferred family the system's fixed-width font is used.
    static const QString family = [] {
        const QString preferred = QStringLiteral("Consolas");
        if (QFontDatabase::families().contains(preferred))
            return preferred;
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }();
    return family;
}

void LibraryMissingController::setState(bool processing, const QString &error)
{
    if (m_isProcessing == processing && m_error == error)
        return;
    // Both fields change before the single publish, so a binding does not see the new flag beside
    // the old error.
    m_isProcessing = processing;
    m_error = error;
    publish();
}

void LibraryMissingController::handleLocate()
{
    // Started and not awaited, which is why locate() turns its exceptions into error text itself.
    locate();
}

void LibraryMissingController::handleForget()
{
    forget();
}

QCoro::Task<void> LibraryMissingController::locate()
{
    if (m_isProcessing)
        co_return;
    QPointer<LibraryMissingController> self(this);
    // Taken now: the screen may go while a step is awaited.
    const QPointer<LibraryController> libraries = m_libraries;
    const QPointer<AppRouter> router = m_router;
    const QPointer<DialogHost> dialogs = m_dialogs;
    setState(true, QString());
    const AppLocalizations &texts = m_localization ? m_localization->current() : Localization::textsFor(nullptr);
    // Copied out before the first await, because the texts behind the reference may change or go
    // while the picker is open.
    const QString failedPrefix = texts.libraryNotFoundLoadFailed();
    const QString title = texts.libraryNotFoundLocateTitle();
    std::optional<QString> failure;
    try {
        if (!dialogs || !libraries)
            throw AppException(QStringLiteral("The recovery screen has no window"));
        const std::optional<QString> folder = co_await dialogs->pickFolder(title);
        if (!self)
            co_return;
        // A cancelled picker is no failure: the busy flag is released and no error is shown.
        if (!folder) {
            setState(false, QString());
            co_return;
        }
        // Whether the folder holds a library is the engine's decision, not ours.
        co_await openAndGoHome(self, libraries, router, *folder);
        // Success leaves the busy flag set, so further presses are ignored while the router moves
        // to the home route.
        co_return;
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (self)
        setState(false, failedPrefix + *failure);
}

QCoro::Task<void> LibraryMissingController::forget()
{
    if (m_isProcessing || !canForget())
        co_return;
    QPointer<LibraryMissingController> self(this);
    // Taken now: the screen may go while a step is awaited.
    const QPointer<LibraryController> libraries = m_libraries;
    const QPointer<AppRouter> router = m_router;
    setState(true, QString());
    const QString failedPrefix = (m_localization ? m_localization->current() : Localization::textsFor(nullptr)).libraryNotFoundForgetFailed();
    // A copy, since the property can be set to another path while the removal is awaited.
    const QString path = m_libraryPath;
    std::optional<QString> failure;
    try {
        // Removed before the list is read, so that the next library is chosen from what is left.
        // An error after this step does not bring the path back.
        co_await GlobalSettingsRepository::removeLibrary(path);
        const QStringList remaining = co_await GlobalSettingsRepository::getKnownLibraries();
        if (!self)
            co_return;
        if (remaining.isEmpty()) {
            if (router)
                router->go(AppRouter::kWelcome);
            co_return;
        }
        if (!libraries)
            throw AppException(QStringLiteral("The recovery screen has no window"));
        // Opens the first library left: with A, B and C known in that order, forgetting A leads to
        // B.
        co_await openAndGoHome(self, libraries, router, remaining.constFirst());
        co_return;
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    // Releases the busy flag so the user can try again, and shows the reason after the translated
    // prefix.
    if (self)
        setState(false, failedPrefix + *failure);
}
