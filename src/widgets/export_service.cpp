/*
 * Runs three exports, of assets, of a folder as a pack and of a folder to disk, through one shared
 * sequence. Each entry point gathers its texts, picks the writer supplied by the context or else
 * the api call, and hands both to runPackExport with a way to choose the target. That coroutine
 * asks for the target, shows the wait dialog during the write and reports the result in a toast.
 */
#include "export_service.h"

#include "api/assets/export.h"
#include "api/assets/export_folder.h"
#include "api/assets/export_folder_pack.h"
#include "core/utils/app_exception.h"
#include "localization/app_localizations.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

namespace ExportService {

namespace {

// The words that differ between the exports. The failed prefix is put directly before the error
// text, and the suggested name stays empty for the copy to disk, which picks a folder and not a
// file.
struct PackTexts {
    QString suggestedName;
    QString progress;
    QString done;
    QString failedPrefix;
};

// A context without this callback counts as mounted.
bool mounted(const Context &context)
{
    return !context.mounted || context.mounted();
}

// The pack's file, through the save dialog.
QCoro::Task<std::optional<QString>> choosePackFile(Context context, QString suggestedName)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), context.texts().libraryExportPackTitle());
    properties.insert(QStringLiteral("fileName"), suggestedName);
    auto choosing = context.dialogs->choosePath(QStringLiteral("Quonta.App"), QStringLiteral("SaveFileDialog"), properties, false);
    co_return co_await choosing;
}

// Asks for the target (`choose`), then waits in a modal dialog while `write` runs and toasts how
// it ended. The wait is closed through its own handle, never by popping whatever is on top.
QCoro::Task<void> runPackExport(Context context, PackTexts texts, std::function<QCoro::Task<std::optional<QString>>()> choose,
                                std::function<QCoro::Task<void>(QString path)> write)
{
    // Comes before choose is called, so the choosers can use the dialogs and texts without checks
    // of their own.
    if (!context.dialogs || !context.texts || !mounted(context))
        co_return;
    auto choosing = choose();
    const std::optional<QString> target = co_await choosing;
    // A cancelled choice ends here without a toast. The other conditions are tested again because
    // the window may have closed while the user was choosing.
    if (!target || !mounted(context) || !context.dialogs)
        co_return;

    auto *activity = new ExportWait(context.dialogs.data());
    QVariantMap wait;
    wait.insert(QStringLiteral("title"), texts.progress);
    wait.insert(QStringLiteral("message"), context.texts().packExportPleaseWait());
    wait.insert(QStringLiteral("activity"), QVariant::fromValue<QObject *>(activity));
    // Started but not awaited yet: awaiting it here would hold back the write until the dialog had
    // closed.
    auto waiting = context.dialogs->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("PackExportProgressDialog"), wait);
    std::optional<QString> failure;
    try {
        auto writing = write(*target);
        co_await writing;
    } catch (const std::exception &e) {
        // Only the text is kept, because C++ forbids co_await inside a catch handler and the
        // dialog still has to be awaited. Success and failure then share the closing steps below.
        failure = errorText(e);
    }
    // The activity is told to stop before the dialog is awaited; the other way round, the wait
    // would depend on a signal not yet given.
    activity->setRunning(false);
    co_await waiting;
    activity->deleteLater();
    if (!mounted(context) || !context.toasts)
        co_return;
    context.toasts->showMessage(failure ? texts.failedPrefix + *failure : texts.done);
}

} // namespace

QCoro::Task<void> exportAsQuontaPack(Context context, QStringList assetIds)
{
    if (!context.texts)
        co_return;
    const AppLocalizations &t = context.texts();
    // An empty id list suggests library.quontapack, a list with ids export.quontapack.
    PackTexts texts{assetIds.isEmpty() ? QStringLiteral("library.quontapack") : QStringLiteral("export.quontapack"), t.packExportProgress(),
                    t.libraryExportPackDone(), t.libraryExportPackFailed()};
    auto write = context.exportAssets ? context.exportAssets : [](QStringList ids, QString path) {
        return api::exportAsQuontaPack({.assetIds = std::move(ids), .outputPath = std::move(path)});
    };
    // Both lambdas capture by value, so the ids, the writer and the context stay available after
    // the suspensions in runPackExport.
    auto running = runPackExport(
        context, texts, [context, name = texts.suggestedName] { return choosePackFile(context, name); },
        [write, assetIds](QString path) { return write(assetIds, std::move(path)); });
    co_await running;
}

QCoro::Task<void> exportFolderAsQuontaPack(Context context, QString folderId)
{
    if (!context.texts)
        co_return;
    const AppLocalizations &t = context.texts();
    PackTexts texts{QStringLiteral("folder_export.quontapack"), t.folderPackExportProgress(), t.folderPackExportDone(),
                    t.folderPackExportFailed()};
    // The writer takes the folder id first and the path second, whereas the request names its
    // fields with the destination first; designated initializers must follow declaration order.
    auto write = context.exportFolder ? context.exportFolder : [](QString id, QString path) {
        return api::exportFolderAsQuontaPack({.destinationPath = std::move(path), .folderId = std::move(id)});
    };
    auto running = runPackExport(
        context, texts, [context, name = texts.suggestedName] { return choosePackFile(context, name); },
        [write, folderId](QString path) { return write(folderId, std::move(path)); });
    co_await running;
}

QCoro::Task<void> exportFolderToDisk(Context context, QString folderId)
{
    if (!context.texts)
        co_return;
    const AppLocalizations &t = context.texts();
    PackTexts texts{QString(), t.folderDiskExportProgress(), t.folderDiskExportDone(), t.folderDiskExportFailed()};
    auto write = context.copyFolder ? context.copyFolder : [](QString id, QString path) {
        return api::exportFolderToDisk({.destinationPath = std::move(path), .folderId = std::move(id)});
    };
    // pickFolder takes the place of the save dialog and its result is handled the same way. The
    // title is read now and captured as its own string, so the lambda doesn't hold on to the
    // reference t.
    auto running = runPackExport(
        context, texts, [context, title = t.folderDiskExportTitle()] { return context.dialogs->pickFolder(title); },
        [write, folderId](QString path) { return write(folderId, std::move(path)); });
    co_await running;
}

} // namespace ExportService
