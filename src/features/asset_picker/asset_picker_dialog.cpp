/*
 * Opens the picker dialog over a controller made for that one opening and turns its answer into an
 * asset or a list of ids. The show() and showMany() entry points prepare the options and the
 * engine calls, then hand the controller to showPicker(), which waits for the dialog, lets the
 * caller take the result and disposes of the controller. A dismissed dialog and a missing dialog
 * host both give an empty optional.
 */
#include "asset_picker_dialog.h"

#include "app/shell/shell.h"
#include "widgets/qml_dialog.h"

#include <QQmlEngine>
#include <QVariantMap>

namespace {
// Shows the picker over `controller`, which goes once the dialog has answered; true when the
// user chose (a pick, or a confirmed multi-selection, both the controller's).
QCoro::Task<bool> showPicker(QPointer<DialogHost> dialogs, AssetPickerController *controller, std::function<void(AssetPickerController &)> take)
{
    // The controller has no parent; this keeps the QML engine from collecting it, so its end is
    // the deleteLater() below.
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    QPointer<AssetPickerController> guard(controller);
    QVariantMap properties;
    properties.insert(QStringLiteral("controller"), QVariant::fromValue(controller));
    // Dereferenced without a test: both callers check the host before they come here.
    auto asked = dialogs->show(QStringLiteral("Quonta.AssetPicker"), QStringLiteral("AssetPickerDialog"), properties);
    const QVariant answer = co_await asked;
    // Only a real bool that is true counts as a choice; an invalid or differently typed answer is
    // a dismissal. The guard covers a controller destroyed during the wait.
    const bool chosen = guard && answer.typeId() == QMetaType::Bool && answer.toBool();
    // The result is copied out before the controller is scheduled for deletion.
    if (chosen)
        take(*guard);
    if (guard)
        guard->deleteLater();
    co_return chosen;
}
} // namespace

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
    // Tested before the controller is made, as only showPicker() would delete it.
    QPointer<DialogHost> dialogs = dependencies.dialogs;
    if (!dialogs)
        co_return std::nullopt;
    AssetPickerController::Options options;
    options.title = title;
    options.excludedAssetIds = std::move(excludedAssetIds);
    auto *controller = new AssetPickerController({.scope = dependencies.scope, .engine = std::move(dependencies.engine)},
                                                 std::move(options));
    std::optional<Asset> result;
    // Capturing `result` by reference works because this coroutine's frame waits below until
    // showPicker() has finished.
    auto shown = showPicker(dialogs, controller, [&result](AssetPickerController &c) { result = c.picked(); });
    co_await shown;
    co_return result;
}

QCoro::Task<std::optional<QStringList>> AssetPickerDialog::showMany(Dependencies dependencies, ManyOptions many)
{
    QPointer<DialogHost> dialogs = dependencies.dialogs;
    if (!dialogs || !many.assets)
        co_return std::nullopt;
    AssetPickerController::Options options;
    options.title = many.title;
    options.multiSelect = true;
    options.confirmLabel = many.confirmLabel;
    options.emptyMessage = many.emptyMessage;
    AssetPickerSource::Dependencies engine;
    // The given function is asked again on every load, so a new search sees the host's current
    // list.
    engine.getAllAssets = [assets = many.assets]() -> QCoro::Task<QList<Asset>> { co_return assets(); };
    engine.searchLibrary = [assets = many.assets](QString query) -> QCoro::Task<QList<Asset>> {
        QList<Asset> matching;
        // An asset without a title can match by its file name only: "sun" finds "Sunset.png". An
        // empty query never gets here, as the source sends it to getAllAssets.
        for (const Asset &a : assets())
            if (a.filename.contains(query, Qt::CaseInsensitive) || a.title.value_or(QString()).contains(query, Qt::CaseInsensitive))
                matching.append(a);
        co_return matching;
    };
    // The options carry no onConfirm, so a confirmed selection lands in confirmed(), where the
    // lambda below reads it.
    auto *controller = new AssetPickerController({.scope = dependencies.scope, .engine = std::move(engine)}, std::move(options));
    std::optional<QStringList> result;
    auto shown = showPicker(dialogs, controller, [&result](AssetPickerController &c) {
        if (!c.confirmed())
            return;
        QStringList ids;
        for (const Asset &a : *c.confirmed())
            ids.append(a.id);
        result = ids;
    });
    co_await shown;
    co_return result;
}
