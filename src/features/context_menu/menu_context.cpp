#include "menu_context.h"

#include "core/utils/app_exception.h"
#include "localization/app_localizations.h"

#include <QDesktopServices>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMenus, "quonta.menus")

void MenuContext::toast(const QString &message, SnackBarOptions options) const
{
    if (mounted() && toasts)
        toasts->showMessage(message, std::move(options));
}

bool MenuContext::open(const QUrl &url) const
{
    return openUrl ? openUrl(url) : QDesktopServices::openUrl(url);
}

void toastFailure(const MenuContext &context, const std::exception &error)
{
    const QString text = errorText(error);
    qCWarning(lcMenus).noquote() << "A menu action failed:" << text;
    if (context.texts)
        context.toast(fillMessage(context.texts().menuActionFailed(), {{QStringLiteral("error"), text}}));
}
