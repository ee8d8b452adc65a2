/*
 * Finds the dialog host of the window that a context object belongs to and shows the help center
 * view there, as an awaitable task or, for QML, without waiting.
 */
#include "help_center_dialog.h"

#include "app/shell/shell.h"
#include "widgets/qml_dialog.h"

#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>

QCoro::Task<void> HelpCenterDialog::open(const QObject *context, HelpCenterSection initialSection)
{
    Shell *shell = context ? Shell::of(context) : nullptr;
    QPointer<DialogHost> dialogs = shell ? shell->dialogs() : nullptr;
    if (!dialogs)
        co_return;
    QVariantMap properties;
    // The section crosses to QML as a plain int, so bug arrives as 2.
    properties.insert(QStringLiteral("initialSection"), int(initialSection));
    auto shown = dialogs->show(QStringLiteral("Quonta.HelpCenter"), QStringLiteral("HelpCenterView"), properties);
    co_await shown;
}

void HelpCenterDialog::show(QQuickItem *context, HelpCenterSectionNs::Key initialSection) const
{
    // Not awaited: the task runs on its own until the dialog closes.
    open(context, HelpCenterSection(int(initialSection)));
}
