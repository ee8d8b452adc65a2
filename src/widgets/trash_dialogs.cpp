/*
 * Asks the questions of the trash flows in a window's dialogs and turns the answers into typed
 * values. The context's question callbacks hold the dialog host weakly, so one called after the
 * host is gone answers nothing instead of using a dead pointer.
 */
#include "widgets/trash_dialogs.h"

#include "engine_generated.h"
#include "bridge/engine_lib.h"
#include "widgets/qml_dialog.h"
#include "widgets/security_dialogs.h"
#include "widgets/unlock_folder_dialog.h"

QCoro::Task<std::optional<RemovalStrategy>> askRemovalStrategy(DialogHost *dialogs, int count, QString folderName,
                                                               bool hasEncryptedAssets)
{
    if (!dialogs)
        co_return std::nullopt;
    QVariantMap properties;
    properties.insert(QStringLiteral("count"), count);
    properties.insert(QStringLiteral("folderName"), folderName);
    properties.insert(QStringLiteral("hasEncryptedAssets"), hasEncryptedAssets);
    auto ask = dialogs->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("RemoveAssetsDialog"), properties);
    const QVariant answer = co_await ask;
    // An answer that is not a string becomes an empty one, matches no choice and falls through to
    // nothing.
    const QString choice = answer.typeId() == QMetaType::QString ? answer.toString() : QString();
    if (choice == QLatin1String("removeFromFolder"))
        co_return RemovalStrategy::removeFromFolder;
    if (choice == QLatin1String("moveToTrash"))
        co_return RemovalStrategy::moveToTrash;
    if (choice == QLatin1String("deletePermanently"))
        co_return RemovalStrategy::deletePermanently;
    co_return std::nullopt;
}

TrashContext windowTrashContext(DialogHost *dialogs, QPointer<AppScope> scope, QObject *view)
{
    TrashContext context;
    context.view = view;
    QPointer<DialogHost> host(dialogs);
    // Without a host the view is all that is set; the decryption callback is left out too.
    if (!host)
        return context;
    context.askRemoval = [host](int count, QString folderName, bool encrypted) {
        return askRemovalStrategy(host.data(), count, std::move(folderName), encrypted);
    };
    QPointer<QObject> asker(view);
    context.askPassword = [host, scope, asker](QString, QString promptName,
                                               std::optional<QString> level) -> QCoro::Task<std::optional<QString>> {
        // Captures live in the lambda, not in the coroutine's frame, so all of them are read
        // before the first await; reading one after it would need the lambda to be still alive.
        if (!host)
            co_return std::nullopt;
        auto asking = UnlockFolderDialog::show(host.data(), scope, asker, promptName, level.value_or(QString()));
        co_return co_await asking;
    };
    context.askEncryptedTrash = [host](int count) -> QCoro::Task<std::optional<EncryptedTrashStrategy>> {
        if (!host)
            co_return std::nullopt;
        auto asking = EncryptedTrashDialog::show(host.data(), count);
        co_return co_await asking;
    };
    // Captures nothing and needs no window; an error thrown by the engine call leaves through the
    // await to the caller.
    context.decryptAsset = [](QString assetId, QString password) -> QCoro::Task<void> {
        auto decrypting = EngineLib::instance().api().engineApiEncryptionDecryptAsset(assetId, password);
        co_await decrypting;
    };
    return context;
}
