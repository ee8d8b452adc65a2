#include "core/commands/quonta_command.h"

#include "core/utils/app_exception.h"
#include "core/utils/qml_facade.h"
#include "core/utils/window_messages.h"
#include "localization/localization.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcCommands, "quonta.commands")

void reportCommandFailure(const QObject *context, const QString &what, const QString &error, const QString &message)
{
    qCWarning(lcCommands).noquote() << "[Commands]" << what << "failed:" << error;
    if (!context)
        return;
    if (WindowMessages *messages = quonta::providedToQml<WindowMessages>(qmlEngine(context)))
        messages->showText(fillMessage(message, {{QStringLiteral("error"), error}}));
}

QCoro::Task<bool> QuontaCommandDescriptor::execute(const QObject *context) const
{
    if (!canExecute())
        co_return false;
    // The descriptor may go with the list that held it while the action runs: keep copies.
    const Action action = this->action;
    const QString id = this->id.value;
    QPointer<const QObject> where(context);
    QString failure;
    try {
        auto running = action();
        co_await running;
        co_return true;
    } catch (const std::exception &e) {
        failure = errorText(e);
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    // An action's failure ends here, with the user told; the window and the palette go on.
    reportCommandFailure(where, id, failure, Localization::textsFor(where).commandFailed());
    co_return false;
}
