// The questions of the trash flows (AssetActions) asked in a window's dialogs: the folder view's
// removal question and the folder password prompt. The encrypted-items question and the
// decryption come with folder encryption; until then an encrypted asset is not trashed.
#pragma once

#include "core/services/asset_actions.h"

#include <QCoroTask>
#include <QPointer>
#include <optional>

class AppScope;
class DialogHost;

// The folder view's question ("RemoveAssetsDialog"). Nothing for Cancel, a dismissed dialog, an
// answer it does not know, or a window without dialogs.
QCoro::Task<std::optional<RemovalStrategy>> askRemovalStrategy(DialogHost *dialogs, int count, QString folderName,
                                                               bool hasEncryptedAssets);

// The questions for a flow started by `view` in the window of `dialogs`.
TrashContext windowTrashContext(DialogHost *dialogs, QPointer<AppScope> scope, QObject *view);
