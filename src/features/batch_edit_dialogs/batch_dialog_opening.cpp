/*
 * Carries a batch dialog from its opening to the reload of the grid. openBatchDialog gathers the
 * address and folder that the dialog's requests need; runBatchDialog shows the state, waits for
 * the answer and disposes of the state; refreshBatchGrid reloads the assets afterwards. Scope,
 * dialogs and state are held weakly, since they may vanish during a wait.
 */
#include "batch_dialog_opening.h"

#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "localization/app_localizations.h"
#include "widgets/qml_dialog.h"

#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>

Q_LOGGING_CATEGORY(lcBatchDialogs, "quonta.batch_dialogs")

QCoro::Task<std::optional<BatchDialogEndpoint>> openBatchDialog(BatchDialogContext context)
{
    if (!context.scope)
        co_return std::nullopt;
    RuntimeScope &runtime = RuntimeScope::of(*context.scope);
    const QString baseUrl = runtime.localServerStateProvider()->baseUrlText();
    auto reading = runtime.libraryPathProvider()->future();
    const QString libraryPath = co_await reading;
    // The view may have gone during the wait, so this is tested before the toast is used.
    if (!context.isMounted())
        co_return std::nullopt;
    if (baseUrl.isEmpty() || libraryPath.isEmpty()) {
        context.toast(context.texts().batchEditLibraryStarting());
        co_return std::nullopt;
    }
    co_return BatchDialogEndpoint{baseUrl, libraryPath};
}

QCoro::Task<std::optional<int>> runBatchDialog(BatchDialogContext context, QObject *state, QString typeName)
{
    QPointer<QObject> guard(state);
    // The state is deleted below, so the QML engine must not collect it.
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    std::optional<int> result;
    if (context.dialogs) {
        auto showing = context.dialogs->show(QStringLiteral("Quonta.BatchEditDialogs"), typeName,
                                             {{QStringLiteral("state"), QVariant::fromValue(state)}});
        const QVariant answer = co_await showing;
        // A number from QML may arrive as int or double, so 3.0 counts as 3; another type leaves
        // no result.
        if (answer.typeId() == QMetaType::Int || answer.typeId() == QMetaType::Double || answer.typeId() == QMetaType::LongLong)
            result = answer.toInt();
    }
    if (guard) {
        // What is still on its way finds the dialog gone.
        QMetaObject::invokeMethod(guard, "dismiss");
        guard->deleteLater();
    }
    co_return result;
}

void refreshBatchGrid(const BatchDialogContext &context)
{
    if (context.scope)
        if (AssetGridNotifier *grid = GridScope::of(*context.scope).assetGridProvider())
            grid->refreshAssets();
}
