/*
 * Settles the mode of an import in a fixed order: an encrypted destination forces managed, then a
 * stored default answers, and only then is the user asked. The dialog's answer comes back as a
 * loose map that is checked and turned into a result, and a remembered answer is stored so that
 * the next import finds it as the default. An empty result means that nothing should be imported.
 */
#include "import_mode.h"

#include "api/folders.h"
#include "core/folders/folder_with_count.h"
#include "core/settings/general_settings.h"
#include "widgets/qml_dialog.h"

#include <QVariantMap>

bool ImportModeHelper::_isEncryptedDestination(const QList<Folder> &folders, const QString &folderId)
{
    const Folder *folder = findFolderInTree(folders, folderId);
    // An unknown folder and one without a level both count as not encrypted.
    if (!folder || !folder->securityLevel)
        return false;
    const QString level = *folder->securityLevel;
    // Only the two named levels are let through, so a level added later counts as encrypted and
    // forces managed until it is listed here.
    return level != QLatin1String("none") && level != QLatin1String("ui_only");
}

QCoro::Task<std::optional<ImportModeDialogResult>> ImportModeHelper::resolveImportMode(Dependencies deps,
                                                                                      std::optional<QString> destinationFolderId,
                                                                                      bool isFolderImport)
{
    auto readCreateFolder = deps.settings->getDefaultCreateFolder();
    const std::optional<bool> storedCreateFolder = co_await readCreateFolder;
    // Read before any branch because each result carries it, as does the dialog's initial state;
    // true when nothing is stored.
    const bool createFolder = storedCreateFolder.value_or(true);

    if (destinationFolderId) {
        // The tree is read only when there is a destination, so an import without one cannot fail
        // on it.
        auto readTree = deps.folderTree ? deps.folderTree() : api::getFolderTree();
        const QList<Folder> tree = co_await readTree;
        if (_isEncryptedDestination(tree, *destinationFolderId)) {
            // The engine encrypts only files it holds itself: a link would leave them in the clear.
            const ImportModeDialogResult managed{.mode = ImportMode::managed, .rememberChoice = false, .createFolder = createFolder};
            co_return managed;
        }
    }

    auto readMode = deps.settings->getDefaultImportMode();
    const std::optional<ImportMode> storedMode = co_await readMode;
    // A stored mode is returned even when the view is gone, as only the dialog needs a view. Here
    // rememberChoice just reflects that the mode is stored; nothing is written again.
    if (storedMode) {
        const ImportModeDialogResult stored{.mode = *storedMode, .rememberChoice = true, .createFolder = createFolder};
        co_return stored;
    }

    if ((deps.mounted && !deps.mounted()) || !deps.showDialog)
        co_return std::nullopt;
    auto asking = deps.showDialog(createFolder, isFolderImport);
    const std::optional<ImportModeDialogResult> chosen = co_await asking;
    // A choice made for this import alone leaves both defaults untouched. If a write throws, the
    // choice is not returned either.
    if (chosen && chosen->rememberChoice) {
        auto storeMode = deps.settings->setDefaultImportMode(chosen->mode);
        co_await storeMode;
        auto storeCreateFolder = deps.settings->setDefaultCreateFolder(chosen->createFolder);
        co_await storeCreateFolder;
    }
    co_return chosen;
}

std::optional<ImportModeDialogResult> importModeFromAnswer(const QVariant &answer)
{
    // An answer that is not a map converts to an empty one, so its mode is empty and the check
    // below treats it as a cancel.
    const QVariantMap map = answer.toMap();
    const QString mode = map.value(QStringLiteral("mode")).toString();
    if (mode != QLatin1String("managed") && mode != QLatin1String("referenced"))
        return std::nullopt;
    ImportModeDialogResult result;
    result.mode = mode == QLatin1String("managed") ? ImportMode::managed : ImportMode::referenced;
    // A box that reports nothing: not remembered, a folder made.
    const QVariant remember = map.value(QStringLiteral("rememberChoice"));
    // A missing key gives an invalid value, which toBool would read as false; the isValid test
    // below lets a missing createFolder mean true instead.
    const QVariant create = map.value(QStringLiteral("createFolder"));
    result.rememberChoice = remember.isValid() && remember.toBool();
    result.createFolder = !create.isValid() || create.toBool();
    return result;
}

QCoro::Task<std::optional<ImportModeDialogResult>> showImportModeDialog(DialogHost &dialogs, bool initialCreateFolder,
                                                                        bool isFolderImport)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("initialCreateFolder"), initialCreateFolder);
    properties.insert(QStringLiteral("isFolderImport"), isFolderImport);
    auto showing = dialogs.show(QStringLiteral("Quonta.AssetImport"), QStringLiteral("ImportModeDialog"), properties);
    const QVariant answer = co_await showing;
    co_return importModeFromAnswer(answer);
}
