/*
 * Carries out requests to open, create, import into or forget a library. The constructor gives
 * defaults to several empty dependencies, so the flows call those without a test. Opening goes
 * through switchLibrary(), which asks for the open state, settles which window to use, and ends in
 * the controller or in openInNewWindow(); errors thrown on the way come back to it and go to
 * reportSwitchFailure(). The flows are coroutines, so each makes a View at its start and asks it
 * after a wait whether the asking view still exists.
 */
#include "app/shell/library_actions.h"

#include "api/api_server.h"
#include "api/init.h"
#include "widgets/library_picker_service.h"
#include "core/library/library_utils.h"
#include "core/utils/user_errors.h"
#include "core/library/library_controller.h"
#include "core/lifecycle/desktop_library_handoff.h"
#include "core/runtime/runtime_context.h"
#include "core/services/window_service.h"
#include "core/utils/app_exception.h"
#include "localization/localization.h"
#include "routing/app_router.h"
#include "theme/theme.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"
#include "core/app_settings/app_settings_scope.h"
#include "core/runtime/runtime_scope.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace {
// A failure of the switch's own checks: "Bad state: <what>" for the log, and its kind.
StateError badState(const QString &what, FlowFailure kind)
{
    return StateError(QStringLiteral("Bad state: ") + what, kind);
}

// Another window still holds the library.
StateError heldElsewhere(const QString &what)
{
    return StateError(QStringLiteral("Bad state: ") + what, EngineErrorCode::handoffBusy);
}
} // namespace

// The asking view, and whether it was there at all: a flow started without one (an engine
// request) still shows what it has to show.
class LibraryActions::View {
public:
    // Records at the start whether there was a view. With none, mounted() stays true for the whole
    // flow; with one, it turns false as soon as that view is destroyed.
    View(QPointer<QObject> view) : m_view(view), m_had(!view.isNull()) {}
    bool mounted() const { return !m_had || !m_view.isNull(); }

private:
    QPointer<QObject> m_view;
    bool m_had;
};

LibraryActions::LibraryActions(Dependencies dependencies, QObject *parent) : QObject(parent), m_deps(std::move(dependencies))
{
    if (!m_deps.openState) {
        AppScope *scope = m_deps.scope;
        // Without a scope or a server state there is no address, which the empty result passes on.
        LibraryOpenStateProvider::BaseUrl baseUrl = [scope]() -> std::optional<QString> {
            return scope && RuntimeScope::of(*scope).localServerStateProvider() ? RuntimeScope::of(*scope).localServerStateProvider()->state() : std::nullopt;
        };
        // The window service is held by a guarded pointer, since it may go away before the
        // resolver is called. Without it, no other window is reported as holding the library.
        LibraryOpenStateProvider::Resolver resolver = [windows = QPointer<WindowService>(m_deps.windows)](QString base, QString path) {
            return resolveLibraryOpenState(std::move(base), std::move(path), [windows](QString id) -> QCoro::Task<bool> {
                // Spelled out: GCC 12 does not short-circuit a co_await inside && or ?:.
                if (!windows)
                    co_return false;
                co_return co_await windows->ownership().hasOpenLibraryWindow(id);
            });
        };
        m_openStates = std::make_unique<LibraryOpenStateProvider>(baseUrl, resolver);
        m_deps.openState = [this](QString path) { return m_openStates->future(std::move(path)); };
    } else {
        // An injected open-state function is wrapped in the same provider type, so both cases
        // leave m_openStates set. The address plays no part here and is ignored.
        m_openStates = std::make_unique<LibraryOpenStateProvider>(nullptr, [this](QString, QString path) { return m_deps.openState(path); });
    }
    // A missing window service counts as an unavailable owner, which sends openInNewWindow() on to
    // launching a window.
    if (!m_deps.restoreLibraryWindow)
        m_deps.restoreLibraryWindow = [windows = QPointer<WindowService>(m_deps.windows)](QString id) -> QCoro::Task<DesktopLibraryRestoreOutcome> {
            if (!windows)
                co_return DesktopLibraryRestoreOutcome::unavailable;
            co_return co_await windows->ownership().restoreLibraryWindow(id);
        };
    if (!m_deps.openNewWindow)
        m_deps.openNewWindow = [windows = QPointer<WindowService>(m_deps.windows)](QString id) -> QCoro::Task<bool> {
            if (!windows)
                co_return false;
            co_return co_await windows->activation().openNewWindow(id);
        };
    if (!m_deps.waitForLibraryWindow)
        m_deps.waitForLibraryWindow = [](QString id) { return DesktopLifecycleCoordinatorClient::waitForLibraryOwner(std::move(id)); };
    if (!m_deps.handoffLibraryOwner)
        m_deps.handoffLibraryOwner = [](QString id) { return api::handoffLibraryOwnerToUi(std::move(id)); };
    // The default returns no plan, which runEagleImportFlow() takes as a cancelled set-up, so the
    // flow ends after the toast.
    if (!m_deps.eagleSetup)
        // The set-up step is the window's (the import feature's dialog); without one the entry
        // says so instead of failing later.
        m_deps.eagleSetup = [this](bool, std::optional<EagleImportPlan>) -> QCoro::Task<std::optional<EagleImportPlan>> {
            toast(texts().libraryImporterUnavailable());
            co_return std::nullopt;
        };
    if (!m_deps.dialogs)
        // No window to show them in: every dialog is dismissed.
        m_deps.dialogs = new DialogHost({}, this);
    // Without a review dialog the result is empty, which ends the import flow.
    if (!m_deps.qimportReview)
        m_deps.qimportReview = [](QimportReview) -> QCoro::Task<std::optional<QimportDialogResult>> { co_return std::nullopt; };
}

LibraryActions::~LibraryActions() = default;

void LibraryActions::toast(const QString &message) const
{
    if (m_deps.snackBar)
        m_deps.snackBar->showMessage(message);
}

const AppLocalizations &LibraryActions::texts() const
{
    return m_deps.localization ? m_deps.localization->current() : Localization::textsFor(nullptr);
}

std::optional<QString> LibraryActions::currentLibraryPath() const
{
    if (!m_deps.controller)
        return std::nullopt;
    // A provider that is still loading or has failed gives the same answer as no open library.
    const QString *path = m_deps.controller->currentLibraryProvider()->state().valueOrNull();
    return path ? std::optional<QString>(*path) : std::nullopt;
}

// Nothing is changed until the checks are through: same path, held elsewhere, status unavailable,
// identity missing. Each of the first three ends the flow quietly or with a toast, and the last
// throws into the handler at the end.
QCoro::Task<void> LibraryActions::switchLibrary(QPointer<QObject> asking, QString path, bool promptForWindow)
{
    const View view(asking);
    const AppLocalizations &t = texts();
    try {
        // Choosing the library that is already open is no error and has no effect.
        if (sameLibraryPath(currentLibraryPath(), path))
            co_return;
        const LibraryOpenState state = co_await m_deps.openState(path);

        if (state.isOpenElsewhere) {
            // Held by another window: that window comes forward instead of a second one.
            if (state.libraryId)
                co_await m_deps.restoreLibraryWindow(*state.libraryId);
            co_return;
        }
        if (state.status == LibraryOpenStateStatus::unavailable) {
            if (view.mounted())
                toast(t.libraryStatusUnavailable());
            co_return;
        }
        // Only a locked library may lack an id. Past this check any other status has one, which
        // the dereferences further down rely on.
        if (state.status != LibraryOpenStateStatus::locked && !state.libraryId)
            throw badState(QStringLiteral("LibraryIdentityNotAvailable"), FlowFailure::identityUnavailable);

        // When no prompt is wanted, the stored preference is not read at all and the library opens
        // in this window.
        LibraryOpenBehavior behavior = LibraryOpenBehavior::currentWindow;
        if (promptForWindow)
            behavior = co_await AppSettingsScope::of(*m_deps.scope).globalSettingsRepositoryProvider().getLibraryOpenBehavior();
        if (behavior == LibraryOpenBehavior::ask) {
            // The question is put only while its asker exists; otherwise the flow goes on in the
            // current window.
            if (view.mounted()) {
                const std::optional<LibraryOpenDecision> decision = co_await askLibraryOpenBehavior(t);
                // A dismissed dialog cancels the whole switch, not just the choice of window.
                if (!decision)
                    co_return;
                // Stored before the library opens, so the choice is kept even when opening fails.
                // If storing it throws, the library is not opened and the failure is reported
                // below.
                if (decision->remember)
                    co_await AppSettingsScope::of(*m_deps.scope).globalSettingsRepositoryProvider().setLibraryOpenBehavior(decision->behavior);
                behavior = decision->behavior;
            } else {
                behavior = LibraryOpenBehavior::currentWindow;
            }
        }

        if (state.isLocked()) {
            // A locked library has no id to hand over or to open a window for: it opens here,
            // and the engine's load still refuses a library another process holds.
            co_await m_deps.controller->switchLibrary(path);
        } else if (behavior == LibraryOpenBehavior::newWindow) {
            co_await openInNewWindow(path, *state.libraryId);
        } else {
            // The handoff must succeed before the controller is called; a refusal leaves the
            // library of this window as it was.
            if (!co_await m_deps.handoffLibraryOwner(*state.libraryId))
                throw heldElsewhere(QStringLiteral("LibraryOwnerHandoffFailed"));
            co_await m_deps.controller->switchLibrary(path);
        }
    } catch (const std::exception &e) {
        // Reporting is a plain function because C++ does not allow co_await inside a catch
        // handler.
        if (view.mounted())
            reportSwitchFailure(view, path, e);
    }
}

QCoro::Task<void> LibraryActions::openInNewWindow(QString path, QString libraryId)
{
    qInfo().noquote() << "[LibraryActions] Opening library in new window:" << path;
    // A child started for it gets its folder too: a library just picked is not yet in the
    // known list, where the child would look its id up.
    DesktopChildProcessLauncher::setLibraryPathHint(libraryId, path);
    // An existing owner is tried first, so a new window is launched only when there is none to
    // restore.
    const DesktopLibraryRestoreOutcome outcome = co_await m_deps.restoreLibraryWindow(libraryId);
    qInfo().noquote() << "[LibraryActions] New-window restore outcome for " + libraryId + ": " + name(outcome);
    // An activated window needs nothing more and a busy one is an error. Unavailable launches a
    // window and then falls into the wait that a launched one also needs, so the flow returns only
    // once that window has reported itself ready.
    switch (outcome) {
    case DesktopLibraryRestoreOutcome::activated:
        co_return;
    case DesktopLibraryRestoreOutcome::busy:
        // Thrown rather than shown here, so that switchLibrary() reports it like its other
        // failures.
        throw heldElsewhere(QStringLiteral("owner_handoff_busy"));
    case DesktopLibraryRestoreOutcome::unavailable:
        if (!co_await m_deps.openNewWindow(libraryId))
            throw badState(QStringLiteral("LibraryWindowLaunchFailed"), FlowFailure::windowLaunchFailed);
        [[fallthrough]];
    case DesktopLibraryRestoreOutcome::launched:
        if (!co_await m_deps.waitForLibraryWindow(libraryId))
            throw badState(QStringLiteral("LibraryWindowReadinessTimeout"), FlowFailure::windowNotReady);
        co_return;
    }
}

void LibraryActions::reportSwitchFailure(const View &, const QString &path, const std::exception &error)
{
    const EngineErrorCode code = failureCode(error);
    // A library that is gone gets a page of its own with the path, and no toast as well.
    if (code == EngineErrorCode::libraryNotFound || code == EngineErrorCode::libraryFolderMissing) {
        if (m_deps.router)
            m_deps.router->go(AppRouter::kLibraryMissing, path);
        return;
    }
    const AppLocalizations &t = texts();
    SnackBarOptions options;
    // The toast's undo button is put to another use: here it offers to remove the library that
    // failed to open from the list.
    options.undoLabel = t.libraryRemoveAction();
    QPointer<LibraryController> controller = m_deps.controller;
    // The toast can outlive the controller, so the button checks a guarded pointer when pressed.
    options.onUndo = [controller, path] {
        if (!controller)
            return;
        // Pointer and path are passed as parameters because the lambda is a temporary: its
        // captures would be gone once the coroutine is suspended, while parameters are copied into
        // the coroutine's frame.
        [](QPointer<LibraryController> controller, QString path) -> QCoro::Task<void> {
            try {
                co_await controller->removeLibrary(path);
            } catch (const std::exception &e) {
                qWarning().noquote() << "Failed to forget library:" << errorText(e);
            }
        }(controller, path);
    };
    if (m_deps.snackBar)
        m_deps.snackBar->showMessage(t.libraryOpenFailed() + u'\n' + userErrorMessage(t, error, "Opening a library failed"), std::move(options));
}

QCoro::Task<std::optional<LibraryOpenDecision>> LibraryActions::askLibraryOpenBehavior(const AppLocalizations &)
{
    const QVariant answer = co_await m_deps.dialogs->show(QStringLiteral("Quonta.Shell"), QStringLiteral("LibraryOpenLocationDialog"));
    const QVariantMap map = answer.toMap();
    const QString choice = map.value(QStringLiteral("behavior")).toString();
    // Only the two known words count as an answer. A dismissed dialog gives an empty map and so an
    // empty choice, which returns no decision.
    if (choice != QLatin1String("currentWindow") && choice != QLatin1String("newWindow"))
        co_return std::nullopt;
    co_return LibraryOpenDecision{choice == QLatin1String("newWindow") ? LibraryOpenBehavior::newWindow : LibraryOpenBehavior::currentWindow,
                                  map.value(QStringLiteral("remember")).toBool()};
}

QCoro::Task<void> LibraryActions::createNewLibrary(QPointer<QObject> asking)
{
    const View view(asking);
    const AppLocalizations &t = texts();
    if (!view.mounted())
        co_return;
    const std::optional<QString> parent = co_await m_deps.dialogs->pickFolder(t.librarySelectParentFolder());
    // Cancelling the folder choice ends the flow before anything is created.
    if (!parent)
        co_return;
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), t.libraryNameTitle());
    properties.insert(QStringLiteral("hintText"), t.libraryNameHint());
    properties.insert(QStringLiteral("confirmLabel"), t.libraryCreate());
    properties.insert(QStringLiteral("cancelLabel"), t.libraryOpenCancel());
    // A failed create asks again with the typed name kept and the reason under it.
    while (true) {
        const QVariant answer = co_await m_deps.dialogs->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("GlassInputDialog"), properties);
        const QString typed = answer.toString();
        // Dismissing the dialog and confirming an empty name both end the flow.
        if (!answer.isValid() || typed.isEmpty() || !view.mounted())
            co_return;
        QString created;
        try {
            created = co_await AppSettingsScope::of(*m_deps.scope).globalSettingsRepositoryProvider().createLibrary(*parent, LibraryUtils::withLibraryExtension(typed));
        } catch (const std::exception &e) {
            if (!view.mounted())
                co_return;
            // Both entries replace those of the attempt before, so the dialog shows the latest
            // name and reason.
            properties.insert(QStringLiteral("initialValue"), typed);
            properties.insert(QStringLiteral("errorText"), userErrorMessage(t, e, "Creating a library failed"));
            continue;
        }
        // The library exists by now; if the asker is gone, it is just not opened here.
        if (!view.mounted())
            co_return;
        // The engine made the new library its current one, so the resolve endpoint now reports
        // it as open in a window: this one. It opens here, without the open-state question.
        try {
            // Has its own handler: a failure here must not return to the name dialog, as the
            // library has already been made.
            co_await m_deps.controller->switchLibrary(created);
        } catch (const std::exception &e) {
            if (view.mounted())
                reportSwitchFailure(view, created, e);
        }
        co_return;
    }
}

QCoro::Task<void> LibraryActions::openOtherLibrary(QPointer<QObject> asking)
{
    const View view(asking);
    if (!view.mounted())
        co_return;
    const std::optional<QString> path = co_await QuontaLibraryPickerService::pickExistingLibraryPath(*m_deps.dialogs, texts().librarySelectFolderTitle());
    // The path goes through the full switch, so a picked library that another window holds brings
    // that window forward.
    if (path && view.mounted())
        co_await switchLibrary(asking, *path);
}

QCoro::Task<void> LibraryActions::createFromApp(QPointer<QObject> asking, QString appId)
{
    const View view(asking);
    if (!view.mounted())
        co_return;
    if (appId != QLatin1String("eagle")) {
        toast(texts().libraryImporterUnavailable());
        co_return;
    }
    // The flag marks that a library is to be created first; importFromApp() passes false to the
    // same flow.
    co_await runEagleImportFlow(view, true);
}

QCoro::Task<void> LibraryActions::importFromApp(QPointer<QObject> asking, QString appId)
{
    const View view(asking);
    if (appId != QLatin1String("eagle")) {
        toast(texts().libraryImporterUnavailable());
        co_return;
    }
    co_await runEagleImportFlow(view, false);
}

QCoro::Task<void> LibraryActions::runEagleImportFlow(View view, bool createNewLibrary)
{
    // Keeps the plan last confirmed, so going back from the review reopens the set-up with it. The
    // first round passes none.
    std::optional<EagleImportPlan> last;
    while (true) {
        if (!view.mounted())
            co_return;
        const std::optional<EagleImportPlan> plan = co_await m_deps.eagleSetup(createNewLibrary, last);
        if (!plan || !view.mounted())
            co_return;
        QimportReview review{*plan, createNewLibrary, {}};
        if (createNewLibrary) {
            AppScope *scope = m_deps.scope;
            QPointer<LibraryController> controller = m_deps.controller;
            const EagleImportPlan p = *plan;
            // Handed to the review to run before the import, so backing out of the review leaves
            // no empty library behind. It uses its captures after the first wait, so whoever runs
            // it must keep the function until its task is done.
            review.beforeImport = [scope, controller, p]() -> QCoro::Task<void> {
                co_await AppSettingsScope::of(*scope).globalSettingsRepositoryProvider().createLibrary(p.destinationParentPath.value_or(QString()),
                                                                                 LibraryUtils::withLibraryExtension(p.libraryName.value_or(QString())));
                // Lets the controller take note of the new library, unless it was destroyed while
                // the library was being created.
                if (controller)
                    co_await controller->refreshLibraryState();
            };
        }
        const std::optional<QimportDialogResult> result = co_await m_deps.qimportReview(std::move(review));
        // An empty result also differs from editSetup, so a dismissed review ends the flow; only a
        // request to edit goes round again.
        if (result != QimportDialogResult::editSetup)
            co_return;
        last = plan;
    }
}

QCoro::Task<void> LibraryActions::forgetLibrary(QPointer<QObject> asking, QString path)
{
    const View view(asking);
    const AppLocalizations &t = texts();
    const QString displayName = LibraryUtils::beautifyName(path);
    const std::optional<QString> open = currentLibraryPath();
    const LibraryOpenState state = co_await m_deps.openState(path);
    if (!view.mounted())
        co_return;
    // A library in use is refused, whether this window or another has it open, before the user is
    // asked to confirm.
    if (sameLibraryPath(open, path) || state.isOpenElsewhere) {
        toast(t.libraryForgetRefused());
        co_return;
    }
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), t.libraryForgetTitle());
    properties.insert(QStringLiteral("message"), fillMessage(t.libraryForgetMessage(), {{QStringLiteral("name"), displayName}}));
    properties.insert(QStringLiteral("confirmLabel"), t.libraryForgetConfirm());
    properties.insert(QStringLiteral("cancelLabel"), t.libraryOpenCancel());
    properties.insert(QStringLiteral("isDestructive"), true);
    const QVariant answer = co_await m_deps.dialogs->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("GlassConfirmationDialog"), properties);
    // The type is checked as well as the value, so a dismissed dialog or an answer of another type
    // never counts as consent.
    if (answer.typeId() != QMetaType::Bool || !answer.toBool())
        co_return;
    try {
        co_await m_deps.controller->removeLibrary(path);
    } catch (const std::exception &e) {
        // A failed removal is only logged; the user sees no message.
        qWarning().noquote() << "Failed to forget library:" << errorText(e);
    }
}
