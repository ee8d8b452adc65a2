#include "library_merge_dialog.h"

#include "library_merge_controller.h"
#include "app/shell/library_picker_service.h"
#include "widgets/qml_dialog.h"

#include <QPointer>
#include <QQmlEngine>

QCoro::Task<void> LibraryMergeDialog::show()
{
    auto *controller = new LibraryMergeController();
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    QPointer<LibraryMergeController> guard(controller);
    QVariantMap properties;
    properties.insert(QStringLiteral("controller"), QVariant::fromValue(controller));
    co_await QmlDialog::show(QStringLiteral("Quonta.LibraryMerge"), QStringLiteral("LibraryMergeDialog"), properties);
    // An operation still running in the engine finishes there; its result is dropped.
    if (guard)
        guard->deleteLater();
}

void MergeSourcePicker::pickInto(LibraryMergeController *controller, const QString &title)
{
    [](QPointer<LibraryMergeController> target, QString title) -> QCoro::Task<void> {
        const std::optional<QString> path = co_await QuontaLibraryPickerService::pickExistingLibraryPath(title);
        if (path && target)
            target->selectSourceLibrary(*path);
    }(controller, title);
}
