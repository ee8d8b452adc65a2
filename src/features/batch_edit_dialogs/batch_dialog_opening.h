// What both batch dialogs do around themselves: find the loopback API and the library's folder
// (or say the library is starting), show the dialog over its state, and read the grid again.
#pragma once

#include "batch_dialog_context.h"

#include "batch_edit_api.h"
#include "core/utils/app_exception.h"
#include "features/batch_editing/logic/batch_rules.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcBatchDialogs)

struct BatchDialogEndpoint {
    QString baseUrl;
    QString libraryPath;
};

// The API's address and the library's folder, read once; none (after the toast that the library
// is starting) while either is missing, or when the view that asked is gone. A failed read of
// the library's folder is the caller's.
QCoro::Task<std::optional<BatchDialogEndpoint>> openBatchDialog(BatchDialogContext context);

// Shows `typeName` of Quonta.BatchEditDialogs with `state` (which it deletes afterwards) and
// answers the count it closed with, or none (Close, Cancel, or no window to show it in).
QCoro::Task<std::optional<int>> runBatchDialog(BatchDialogContext context, QObject *state, QString typeName);

void refreshBatchGrid(const BatchDialogContext &context);

// Shows the dialog over `state`; once it closed with a count (and the view is still there), reads
// the grid again and toasts `message(count)`. A rename or text edit that timed out reads it too.
template<class State>
QCoro::Task<void> showBatchDialog(BatchDialogContext context, State *state, QString typeName, std::shared_ptr<BatchEditApi> api,
                                  std::function<QString(int changed)> message)
{
    QObject::connect(state, &State::applyTimedOut, state, [context] { refreshBatchGrid(context); });
    auto showing = runBatchDialog(context, state, typeName);
    const std::optional<int> changed = co_await showing;
    api->close();
    if (!changed || !context.isMounted())
        co_return;
    refreshBatchGrid(context);
    context.toast(message(*changed));
}

// What a dialog's Apply keeps while it runs.
struct BatchApplyFields {
    bool applying = false;
    bool dismissed = false; // the dialog closed: answers are dropped
    QString error;
};

// One Apply of a dialog: `finished` with the count, or back to editing with the failure's words
// in the window's language (`applyTimedOut` too when the engine did not answer in time).
template<class State>
QCoro::Task<void> runBatchApply(State *state, BatchApplyFields State::*fields, std::function<QCoro::Task<int>()> call,
                                std::function<const AppLocalizations &()> texts)
{
    QPointer<State> self(state);
    (state->*fields).applying = true;
    (state->*fields).error.clear();
    state->publishState();
    try {
        auto applying = call();
        const int changed = co_await applying;
        if (!self || (state->*fields).dismissed)
            co_return;
        emit state->finished(changed);
    } catch (const std::exception &e) {
        if (!self || (state->*fields).dismissed)
            co_return;
        qCWarning(lcBatchDialogs).noquote() << "[BatchEditing] A batch edit failed:" << errorText(e);
        (state->*fields).applying = false;
        (state->*fields).error = batch::localizeBatchEditError(texts(), errorText(e));
        state->publishState();
        if (errorText(e) == batch_edit_text::kTimedOut)
            emit state->applyTimedOut();
    }
}
