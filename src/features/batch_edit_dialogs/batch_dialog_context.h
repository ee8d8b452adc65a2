// What a batch dialog's opener hands it: the window's scope and dialogs, the texts of its
// language, its toasts, and whether the view that asked is still there (nothing is refreshed
// or shown once it is gone).
#pragma once

#include <QPointer>
#include <QString>
#include <functional>

class AppLocalizations;
class AppScope;
class DialogHost;

struct BatchDialogContext {
    QPointer<AppScope> scope;
    QPointer<DialogHost> dialogs;
    std::function<const AppLocalizations &()> texts;
    std::function<void(const QString &message)> toast;
    std::function<bool()> mounted;

    bool isMounted() const { return !scope.isNull() && (!mounted || mounted()); }
};
