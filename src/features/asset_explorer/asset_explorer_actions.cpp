/*
 * Runs the explorer dialog from press to result as coroutines: the open library is noted, the
 * window is shown and awaited, then the chosen asset is read and handed to the detail navigation.
 * What is held across a wait is a QPointer or a copied value, since the scope, the dialog host and
 * the button may be destroyed meanwhile. The library noted at the start is compared again before
 * the answer is used.
 */
#include "asset_explorer_actions.h"

#include "api/assets/read.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "explorer_repository.h"
#include "features/asset_display/asset_display_scope.h"
#include "widgets/qml_dialog.h"

#include <QQuickItem>

QCoro::Task<std::optional<QString>> presentAssetExplorer(QPointer<DialogHost> dialogs, QPointer<AppScope> scope, QString assetId,
                                                         QPointer<QQuickItem> returnFocus)
{
    if (!dialogs || !scope)
        co_return std::nullopt;
    QVariantMap properties{{QStringLiteral("scope"), QVariant::fromValue(scope.data())}, {QStringLiteral("assetId"), assetId}};
    auto asking = dialogs->show(QStringLiteral("Quonta.AssetExplorer"), QStringLiteral("AssetExplorerOverlay"), properties);
    const QVariant answer = co_await asking;
    if (returnFocus && returnFocus->window() && returnFocus->isVisible())
        returnFocus->forceActiveFocus(Qt::OtherFocusReason);
    // An answer that is no string, or an empty one, counts as no choice, so an id returned from
    // here is not empty.
    if (answer.typeId() != QMetaType::QString || answer.toString().isEmpty())
        co_return std::nullopt;
    co_return answer.toString();
}

QCoro::Task<void> openAssetExplorer(QPointer<AppScope> scope, QPointer<DialogHost> dialogs, QString assetId, QPointer<QQuickItem> returnFocus)
{
    if (!scope)
        co_return;
    const bool hadRepository = ExplorerRepositoryProvider::of(*scope).repository() != nullptr;
    const QString baseUrl = RuntimeScope::of(*scope).localServerStateProvider()->baseUrlText();
    const quint64 epoch = scope->libraryEpoch();
    // Stays empty without a repository; the check after the window then drops the answer.
    QString libraryId;
    if (hadRepository)
        libraryId = engineCurrentLibraryId();
    auto presenting = presentAssetExplorer(dialogs, scope, assetId, returnFocus);
    const std::optional<QString> chosen = co_await presenting;
    // Shown only while the same library is open at the same address.
    if (!chosen || libraryId.isEmpty() || !scope || scope->libraryEpoch() != epoch ||
        RuntimeScope::of(*scope).localServerStateProvider()->baseUrlText() != baseUrl || engineCurrentLibraryId() != libraryId)
        co_return;
    auto reading = api::getAssetById(*chosen);
    const std::optional<Asset> asset = co_await reading;
    // The read was another wait, so the scope and its epoch are checked once more.
    if (!asset || !scope || scope->libraryEpoch() != epoch)
        co_return;
    auto showing = syncDetailNavigation(*scope, scope.data(), asset->id, asset, {.pushHistory = false});
    co_await showing;
}

void AssetExplorerActions::open(AppScope *scope, DialogHost *dialogs, const QString &assetId, QQuickItem *returnFocus) const
{
    // The task is not awaited: a QCoro task starts at once and goes on after its handle is
    // dropped, so this returns to QML while the window is still open.
    if (scope && !assetId.isEmpty())
        openAssetExplorer(scope, dialogs, assetId, returnFocus);
}

bool AssetExplorerActions::available(AppScope *scope) const
{
    return scope && ExplorerRepositoryProvider::of(*scope).repository() != nullptr;
}
