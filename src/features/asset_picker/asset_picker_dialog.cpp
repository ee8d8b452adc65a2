#include "asset_picker_dialog.h"

#include "app/shell/shell.h"
#include "widgets/qml_dialog.h"

#include <QQmlEngine>
#include <QVariantMap>

QCoro::Task<std::optional<Asset>> AssetPickerDialog::show(const QObject *context, QSet<QString> excludedAssetIds, QString title)
{
    Shell *shell = context ? Shell::of(context) : nullptr;
    if (!shell)
        co_return std::nullopt;
    Dependencies dependencies;
    dependencies.scope = shell->scope();
    dependencies.dialogs = shell->dialogs();
    auto shown = show(std::move(dependencies), std::move(excludedAssetIds), std::move(title));
    co_return co_await shown;
}

QCoro::Task<std::optional<Asset>> AssetPickerDialog::show(Dependencies dependencies, QSet<QString> excludedAssetIds, QString title)
{
    QPointer<DialogHost> dialogs = dependencies.dialogs;
    if (!dialogs)
        co_return std::nullopt;
    AssetPickerController::Options options;
    options.title = title;
    options.excludedAssetIds = std::move(excludedAssetIds);
    auto *controller = new AssetPickerController({.scope = dependencies.scope, .engine = std::move(dependencies.engine)},
                                                 std::move(options));
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    QPointer<AssetPickerController> guard(controller);
    QVariantMap properties;
    properties.insert(QStringLiteral("controller"), QVariant::fromValue(controller));
    auto asked = dialogs->show(QStringLiteral("Quonta.AssetPicker"), QStringLiteral("AssetPickerDialog"), properties);
    const QVariant answer = co_await asked;
    std::optional<Asset> result;
    // The dialog answers true after a pick; the asset is the controller's.
    if (guard && answer.typeId() == QMetaType::Bool && answer.toBool())
        result = guard->picked();
    if (guard)
        guard->deleteLater();
    co_return result;
}
