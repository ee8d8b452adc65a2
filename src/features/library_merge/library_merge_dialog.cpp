/*
 * Creates a controller for one showing of the merge dialog, waits until the dialog closes and then
 * schedules the controller's deletion.
 */
#include "library_merge_dialog.h"

#include "library_merge_controller.h"
#include "widgets/qml_dialog.h"

#include <QPointer>
#include <QQmlEngine>

QCoro::Task<void> LibraryMergeDialog::show(LibraryMergeController::Dependencies dependencies)
{
    QPointer<DialogHost> dialogs = dependencies.dialogs;
    if (!dialogs)
        co_return;
    auto *controller = new LibraryMergeController(std::move(dependencies));
    // The controller has no parent, so C++ ownership is set explicitly to keep the QML engine from
    // garbage collecting it.
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    QPointer<LibraryMergeController> guard(controller);
    QVariantMap properties;
    properties.insert(QStringLiteral("controller"), QVariant::fromValue(controller));
    co_await dialogs->show(QStringLiteral("Quonta.LibraryMerge"), QStringLiteral("LibraryMergeDialog"), properties);
    // An operation still running in the engine finishes there; its result is dropped.
    if (guard)
        guard->deleteLater();
}
