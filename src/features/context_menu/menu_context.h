// What an action of a menu needs from the window that opened it: its scope, dialogs, toasts and
// texts, and whether the view that opened the menu is still there (nothing is shown once it is
// gone; the change of data itself still happens).
#pragma once

#include "widgets/export_service.h"
#include "widgets/quonta_snack_bar.h"

#include <QCoroTask>
#include <QPointer>
#include <QUrl>
#include <functional>

class AppLocalizations;
class AppScope;
class DialogHost;

struct MenuContext {
    QPointer<AppScope> scope;
    QPointer<DialogHost> dialogs;
    QPointer<QuontaSnackBar> toasts;
    // The view that opened the menu.
    QPointer<QObject> view;
    std::function<const AppLocalizations &()> texts;
    // Opens a file, a folder or an address with the system; empty: QDesktopServices.
    std::function<bool(const QUrl &)> openUrl;
    // The background menu's import rows ("files", "folder"), into the shown folder.
    std::function<void(const QString &kind)> import;
    // The background menu's "Paste into library": the clipboard import.
    std::function<void()> paste;

    bool mounted() const { return !view.isNull() && !scope.isNull(); }
    // Shown only while the view is there.
    void toast(const QString &message, SnackBarOptions options = {}) const;
    bool open(const QUrl &url) const;
};

// The kit's destructive confirmation (`confirmLabel` on its button, the menus' Cancel beside it);
// true only for an explicit confirmation.
QCoro::Task<bool> confirmDestructive(const MenuContext &context, QString title, QString message, QString confirmLabel);

// What the export service needs of the menu's window.
ExportService::Context exportContext(const MenuContext &context);

// The action's failure as the user reads it: "Error: " and the failure's text.
void toastFailure(const MenuContext &context, const std::exception &error);
