// The user's library flows: open a library by its folder (in this window or one of its own),
// create, open an existing folder, convert from another application, and forget. Each flow
// reports its own failures (toasts, the recovery page) and never throws.
#pragma once

#include "app/shell/library_open_state.h"
#include "core/lifecycle/desktop_lifecycle_model.h"
#include "core/app_settings/settings_repository.h"
#include "core/library/eagle_import_plan.h"
#include "core/library/qimport_review.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class AppRouter;
class AppScope;
class AppLocalizations;
class DialogHost;
class LibraryController;
class WindowService;
class Localization;
class QuontaSnackBar;

// The answer of the open-location question.
struct LibraryOpenDecision {
    LibraryOpenBehavior behavior = LibraryOpenBehavior::currentWindow;
    bool remember = false;
};


class LibraryActions : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        AppScope *scope = nullptr;
        LibraryController *controller = nullptr;
        // The window's dialogs and router (the recovery page for a library that is gone).
        DialogHost *dialogs = nullptr;
        AppRouter *router = nullptr;
        // The window's language and toasts; without them, English and nothing shown.
        Localization *localization = nullptr;
        QuontaSnackBar *snackBar = nullptr;
        // Which library a path is; empty: asked of this process's loopback API.
        std::function<QCoro::Task<LibraryOpenState>(QString)> openState;
        // The window roles of this process; none: no window (nothing restored or opened).
        WindowService *windows = nullptr;
        // Empty: through `windows`.
        std::function<QCoro::Task<DesktopLibraryRestoreOutcome>(QString)> restoreLibraryWindow;
        std::function<QCoro::Task<bool>(QString)> openNewWindow;
        std::function<QCoro::Task<bool>(QString)> waitForLibraryWindow;
        std::function<QCoro::Task<bool>(QString)> handoffLibraryOwner;
        // The two steps of the app import (set-up, review). Empty: the import's own dialogs.
        std::function<QCoro::Task<std::optional<EagleImportPlan>>(bool createNew, std::optional<EagleImportPlan> last)> eagleSetup;
        std::function<QCoro::Task<std::optional<QimportDialogResult>>(QimportReview)> qimportReview;
    };

    explicit LibraryActions(Dependencies dependencies, QObject *parent = nullptr);
    ~LibraryActions() override;

    // `view` is the item that asked; once it is gone nothing more is shown (no view at all,
    // e.g. an engine request, counts as shown). promptForWindow false opens here without asking.
    QCoro::Task<void> switchLibrary(QPointer<QObject> view, QString path, bool promptForWindow = true);
    QCoro::Task<void> createNewLibrary(QPointer<QObject> view);
    QCoro::Task<void> openOtherLibrary(QPointer<QObject> view);
    QCoro::Task<void> createFromApp(QPointer<QObject> view, QString appId);
    QCoro::Task<void> importFromApp(QPointer<QObject> view, QString appId);
    QCoro::Task<void> forgetLibrary(QPointer<QObject> view, QString path);

    LibraryOpenStateProvider &libraryOpenStateProvider() { return *m_openStates; }

    // QML: started and not awaited.
    Q_INVOKABLE void requestSwitch(QObject *view, const QString &path) { switchLibrary(view, path); }
    Q_INVOKABLE void requestCreate(QObject *view) { createNewLibrary(view); }
    Q_INVOKABLE void requestOpenOther(QObject *view) { openOtherLibrary(view); }
    Q_INVOKABLE void requestCreateFromApp(QObject *view, const QString &appId) { createFromApp(view, appId); }
    Q_INVOKABLE void requestImportFromApp(QObject *view, const QString &appId) { importFromApp(view, appId); }
    Q_INVOKABLE void requestForget(QObject *view, const QString &path) { forgetLibrary(view, path); }

private:
    class View;
    QCoro::Task<std::optional<LibraryOpenDecision>> askLibraryOpenBehavior(const AppLocalizations &texts);
    QCoro::Task<void> runEagleImportFlow(View view, bool createNewLibrary);
    QCoro::Task<void> openInNewWindow(QString path, QString libraryId);
    void reportSwitchFailure(const View &view, const QString &path, const std::exception &error);
    std::optional<QString> currentLibraryPath() const;
    void toast(const QString &message) const;
    const AppLocalizations &texts() const;

    Dependencies m_deps;
    std::unique_ptr<LibraryOpenStateProvider> m_openStates;
};
