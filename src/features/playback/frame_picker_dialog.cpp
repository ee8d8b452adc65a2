/*
 * Runs a frame picker from making its controller to deleting it, around one wait for the dialog.
 */
#include "frame_picker_dialog.h"

#include "widgets/qml_dialog.h"

#include <QPointer>
#include <QQmlEngine>

QCoro::Task<void> FramePickerDialog::show(Asset asset, Dependencies dependencies)
{
    QPointer<DialogHost> dialogs = dependencies.dialogs;
    if (!dialogs)
        co_return;
    auto *controller = new FramePickerController(std::move(asset), std::move(dependencies.controller));
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    QPointer<FramePickerController> guard(controller);
    // Not awaited, so the dialog appears while the video is still opening.
    controller->load();
    QVariantMap properties;
    properties.insert(QStringLiteral("controller"), QVariant::fromValue(controller));
    co_await dialogs->show(QStringLiteral("Quonta.Playback"), QStringLiteral("FramePickerDialog"), properties);
    // After a normal close this call does nothing; otherwise it releases the player.
    if (guard) {
        guard->closeFromOutside();
        guard->deleteLater();
    }
}
