/*
 * Gives menu actions their way back to the window: toasts, opening addresses, failure reports, a
 * yes/no question before destructive work, and the context an export runs in.
 */
#include "menu_context.h"

#include "core/utils/app_exception.h"
#include "localization/app_localizations.h"
#include "widgets/qml_dialog.h"

#include <QDesktopServices>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMenus, "quonta.menus")

void MenuContext::toast(const QString &message, SnackBarOptions options) const
{
    // The toast bar can be destroyed separately from the view and scope that mounted() checks.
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
    // Calling an empty `texts` would throw, so without it the failure is only logged.
    if (context.texts)
        context.toast(fillMessage(context.texts().menuActionFailed(), {{QStringLiteral("error"), text}}));
}

QCoro::Task<bool> confirmDestructive(const MenuContext &context, QString title, QString message, QString confirmLabel)
{
    // When the question cannot be asked, the answer counts as no.
    if (!context.dialogs || !context.texts)
        co_return false;
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), title);
    properties.insert(QStringLiteral("message"), message);
    properties.insert(QStringLiteral("confirmLabel"), confirmLabel);
    properties.insert(QStringLiteral("cancelLabel"), context.texts().menuDeleteForeverCancel());
    properties.insert(QStringLiteral("isDestructive"), true);
    auto ask = context.dialogs->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("GlassConfirmationDialog"), properties);
    const QVariant answer = co_await ask;
    // The type is checked first because toBool() alone would turn a string such as "cancel" into
    // true.
    co_return answer.typeId() == QMetaType::Bool && answer.toBool();
}

ExportService::Context exportContext(const MenuContext &context)
{
    // The lambda holds its own copy of the context, whose QPointers still become null when the
    // view or scope is destroyed.
    return {.scope = context.scope,
            .dialogs = context.dialogs, .toasts = context.toasts, .texts = context.texts, .mounted = [context] { return context.mounted(); }};
}
