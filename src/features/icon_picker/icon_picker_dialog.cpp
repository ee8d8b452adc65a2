/*
 * Runs one picker dialog as a coroutine: it makes a controller, hands it to the QML dialog, waits
 * for the answer and reads the result before the controller goes.
 */
#include "icon_picker_dialog.h"

#include "features/icons/icon_resolver.h"
#include "widgets/qml_dialog.h"

#include <QPointer>
#include <QQmlEngine>

QCoro::Task<std::optional<IconPickerResult>> IconPickerDialog::show(IconPickerController::Dependencies dependencies,
                                                                    IconPickerController::Options options)
{
    // Copied out first, because `dependencies` is moved into the controller below.
    QPointer<DialogHost> dialogs = dependencies.dialogs;
    if (!dialogs)
        co_return std::nullopt;
    auto *controller = new IconPickerController(std::move(dependencies), options);
    // The engine must not collect an object this coroutine deletes itself.
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    // The controller may be destroyed while the coroutine is suspended, so it is reached only
    // through this guard afterwards.
    QPointer<IconPickerController> guard(controller);
    controller->loadCustomIcons();
    QVariantMap properties;
    properties.insert(QStringLiteral("controller"), QVariant::fromValue(controller));
    auto shown = dialogs->show(QStringLiteral("Quonta.IconPicker"), QStringLiteral("IconPickerDialog"), properties);
    const QVariant answer = co_await shown;
    std::optional<IconPickerResult> result;
    // The dialog answers true for "Apply"; the result is the controller's state at that moment.
    if (guard && answer.typeId() == QMetaType::Bool && answer.toBool())
        result = guard->result();
    if (guard)
        guard->deleteLater();
    co_return result;
}
