/*
 * Routes a pick of the import button or menu to the flow behind it, and settles the import mode
 * before files or a folder are queued. A pick either names an application to import from or goes
 * on to the selection handler, which runs the picker, asks for the mode and then queues. The
 * asking view may vanish while a picker is open, so it is checked again once the picker returns. A
 * way in whose hook is unset does nothing.
 */
#include "import_button_actions.h"

#include "import_queue.h"

const QStringList ImportButtonActions::kFileExtensions = {
    "jpg", "jpeg", "png", "gif", "bmp", "webp", "tiff", "tif", "heic", "heif", "mp4", "avi", "mov", "mkv", "webm",
    "wmv", "flv", "m4v", "ts",  "mp3", "wav",  "flac", "ogg", "m4a", "aac", "pdf", "doc", "docx", "txt"};

QStringList ImportButtonActions::pickerExtensions()
{
    static const QStringList more = {"svg", "jxl", "avif", "jpe",  "jp2",  "exr", "psd", "ogv", "3gp", "mpg",  "mpeg",
                                     "oga", "opus", "aif", "aiff", "wma", "md",  "ttf", "otf", "ttc", "woff", "woff2",
                                     "glb", "gltf", "obj",  "stl"};
    // The sum is a new list, so kFileExtensions stays as it is; its entries come first and no
    // extension appears in both lists.
    return kFileExtensions + more;
}

namespace {
bool mounted(const ImportButtonActions::Dependencies &deps)
{
    // An unset hook counts as mounted, so a caller without a view need not supply one.
    return !deps.mounted || deps.mounted();
}
} // namespace

QCoro::Task<void> ImportButtonActions::handleMenuPick(Dependencies deps, QString id, std::optional<QString> destination)
{
    if (!mounted(deps))
        co_return;
    static const QString prefix = QStringLiteral("import_");
    // The text after the prefix is the application id: "import_eagle" calls importFromApp with
    // "eagle".
    if (id.startsWith(prefix)) {
        if (deps.importFromApp) {
            auto importing = deps.importFromApp(id.mid(prefix.size()));
            co_await importing;
        }
        // Returns even when importFromApp is unset; falling through would end in the folder branch
        // of handleMenuSelection.
        co_return;
    }
    auto handling = handleMenuSelection(std::move(deps), std::move(id), std::move(destination));
    co_await handling;
}

QCoro::Task<void> ImportButtonActions::handleMenuSelection(Dependencies deps, QString id, std::optional<QString> destination)
{
    if (id == QLatin1String("qimport")) {
        if (deps.openQimportDialog)
            deps.openQimportDialog();
    } else if (id == QLatin1String("eagle")) {
        if (deps.importFromApp) {
            auto importing = deps.importFromApp(QStringLiteral("eagle"));
            co_await importing;
        }
    } else if (id == QLatin1String("quontapack")) {
        if (deps.importQuontaPack) {
            auto importing = deps.importQuontaPack();
            co_await importing;
        }
    } else if (id == QLatin1String("files")) {
        if (!deps.pickFiles)
            co_return;
        auto picking = deps.pickFiles();
        QStringList files = co_await picking;
        // Empty names go first, so a list holding nothing else counts as a cancelled pick.
        files.removeAll(QString());
        if (files.isEmpty() || !mounted(deps))
            co_return;
        auto queueing = _queueImport(deps, files, destination);
        co_await queueing;
    } else {
        // Any id not matched above ends here, an unknown one included, so a new menu entry needs
        // its own branch before this one.
        if (!deps.pickFolder)
            co_return;
        auto picking = deps.pickFolder();
        const std::optional<QString> folder = co_await picking;
        if (!folder || !mounted(deps))
            co_return;
        auto resolving = deps.resolveImportMode(destination, true);
        const std::optional<ImportModeDialogResult> mode = co_await resolving;
        // Without a mode the user cancelled or the view is gone, and the chosen folder is dropped
        // with nothing queued.
        if (!mode)
            co_return;
        auto queueing = deps.queueFolderImport(mode->createFolder, *folder, mode->mode, destination);
        co_await queueing;
    }
}

QCoro::Task<void> ImportButtonActions::_queueImport(Dependencies deps, QStringList files, std::optional<QString> destination)
{
    // Checked before the mode is resolved, so that no dialog opens for an import without files.
    if (files.isEmpty())
        co_return;
    auto resolving = deps.resolveImportMode(destination, false);
    const std::optional<ImportModeDialogResult> mode = co_await resolving;
    if (!mode || !deps.queue)
        co_return;
    deps.queue->queueFiles(files, mode->mode, destination);
}
