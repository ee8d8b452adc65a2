// Delete of the grid's selection against the real engine on a temporary library: outside folder
// views the assets go to the Trash without a question; in a folder view the window asks, and the
// answer takes them out of the folder only, to the Trash or away for good, while Cancel (or a
// dismissed dialog) keeps everything. The question names the folder and the count. A move to the
// Trash is toasted with an Undo that brings the assets back.
#include "api/assets/read.h"
#include "api/api_server.h"
#include "api/folders.h"
#include "api/settings.h"
#include "core/folders/folder_unlock_state.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "widgets/folder_protection_actions.h"
#include "features/asset_grid/asset_deletion.h"
#include "bridge/wait_for.h"
#include "core/folders/folders_scope.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "support/temporary_libraries.h"
#include "localization/app_localizations.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include <QImage>
#include <QTest>

namespace {

enum class Where { active, folder, trash, gone };

// Asks the engine afresh on each call, so the answer reflects the library and not any client
// state. An asset in a locked folder is not found either and would read as gone, so a protected
// folder must be unlocked before this is called.
Where whereIs(const QString &assetId, const QString &folderId)
{
    const std::optional<Asset> asset = quonta::waitFor(api::getAssetById(assetId));
    if (!asset)
        return Where::gone;
    // The Trash is tested before the folder, so a trashed asset reads as trash even if the folder
    // still lists it.
    if (asset->deletedAt)
        return Where::trash;
    const QList<Asset> inFolder = quonta::waitFor(api::getAssetsInFolder(folderId));
    const bool there = std::any_of(inFolder.cbegin(), inFolder.cend(), [&](const Asset &a) { return a.id == assetId; });
    // Active is what remains: the asset is in the library, not in the Trash and not in the given
    // folder.
    return there ? Where::folder : Where::active;
}

} // namespace

class AssetDeletionEngineTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;

    // A new library holding `count` pictures, all in the folder "Holidays"; with `folderView`
    // the window shows that folder.
    void openLibraryWithFolder(AppScope &scope, const QString &name, int count, bool folderView, Folder &folder, QStringList &ids)
    {
        // The library has to be opened first: the number used in the paths, the import and the
        // folder below all belong to it.
        m_libraries.openNext(name);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // The number becomes the directory of each path and the loop index a letter, so number 4
        // with three pictures gives 4/a.png, 4/b.png and 4/c.png.
        const QString stem = QString::number(m_libraries.number());
        QList<std::pair<QString, QImage>> pictures;
        for (int i = 0; i < count; ++i)
            pictures.append({stem + QStringLiteral("/%1.png").arg(QChar(u'a' + i)), image});
        ids = m_libraries.importPictures(pictures);
        folder = quonta::waitFor(api::createFolder({.name = QStringLiteral("Holidays"), .parentId = std::nullopt}));
        quonta::waitFor(api::addAssetsToFolder({.assetIds = ids, .folderId = folder.id}));
        // The folder tree loads asynchronously. The question takes the folder's name from it and
        // falls back to "Folder" for an id it can't find, so deleting before the tree has a value
        // could show the wrong name.
        if (folderView) {
            NavigationScope::of(scope).filterProvider()->setFilter(AssetFilter::byFolderId(folder.id));
            QTRY_VERIFY_WITH_TIMEOUT(FoldersScope::of(scope).foldersWithCountsProvider()->state().hasValue(), 10000);
        }
    }

private slots:
    // QtTest runs this slot once before the first test, so all tests share one engine and differ
    // by the library they open.
    void initTestCase() { m_libraries.startEngine(); }

    void deleteOutsideAndInsideFolderViews()
    {
        struct Row {
            const char *name;
            bool folderView;
            QVariant answer;      // what the dialog answers; unasked outside folder views
            // Holds for the two chosen assets; the third is expected to stay in the folder in each
            // row.
            Where expected;
        };
        // An invalid QVariant plays Cancel. The made-up answer "shred" checks that a string the
        // delete doesn't know is treated like Cancel and doesn't fall through to a removal.
        const Row rows[] = {
            {"outside folders: to the Trash, no question", false, QVariant(), Where::trash},
            {"folder view, Cancel or dismissed: all kept", true, QVariant(), Where::folder},
            {"folder view, an unknown answer: all kept", true, QVariant(QStringLiteral("shred")), Where::folder},
            {"folder view, out of the folder only", true, QVariant(QStringLiteral("removeFromFolder")), Where::active},
            {"folder view, to the Trash", true, QVariant(QStringLiteral("moveToTrash")), Where::trash},
            {"folder view, for good", true, QVariant(QStringLiteral("deletePermanently")), Where::gone},
        };
        for (const Row &row : rows) {
            // A scope per row keeps the folder filter set by one row from turning the next into a
            // folder view.
            AppScope scope;
            Folder folder;
            QStringList ids;
            openLibraryWithFolder(scope, QStringLiteral("Delete"), 3, row.folderView, folder, ids);
            // Guards the fixed indexes 0 to 2 used below.
            QCOMPARE(ids.size(), 3);

            QList<QVariantMap> asked;
            // The responder answers in place of a dialog on screen and records the type and
            // properties it was asked with. The returned optional holds a value even for Cancel,
            // where that value is an invalid QVariant.
            DialogHost dialogs({.overlay = {}, .responder = [&](const QString &type, const QVariantMap &properties) {
                                    QVariantMap seen = properties;
                                    seen.insert(QStringLiteral("type"), type);
                                    asked << seen;
                                    return std::optional<QVariant>(row.answer);
                                }});
            // First and last are chosen and the middle one left out, so the selection has a gap
            // and its count, 2, can't be confused with the folder's 3.
            const QStringList chosen{ids[0], ids[2]};
            quonta::waitFor(deleteAssetsWithContext(scope, &dialogs, chosen, {}));

            if (row.folderView) {
                // One question covers the whole selection, not one per asset.
                QCOMPARE(asked.size(), 1);
                QCOMPARE(asked[0].value("type").toString(), QStringLiteral("RemoveAssetsDialog"));
                QCOMPARE(asked[0].value("count").toInt(), 2);
                QCOMPARE(asked[0].value("folderName").toString(), QStringLiteral("Holidays"));
                // The imported pictures are plain files in an unprotected folder, so the encrypted
                // variant of the question must not appear.
                QCOMPARE(asked[0].value("hasEncryptedAssets").toBool(), false);
            } else {
                QVERIFY2(asked.isEmpty(), row.name);
            }
            QVERIFY2(whereIs(ids[0], folder.id) == row.expected, row.name);
            QVERIFY2(whereIs(ids[2], folder.id) == row.expected, row.name);
            QVERIFY2(whereIs(ids[1], folder.id) == Where::folder, row.name); // not selected: untouched
        }
    }

    // Only a move to the Trash can be undone: it alone is toasted, counted in the user's
    // language, and its Undo brings every asset back into the library.
    void aMoveToTheTrashIsToastedWithUndo()
    {
        struct Row {
            const char *name;
            bool folderView;
            QVariant answer;
            int count;
            bool french;
            QString toast; // empty: none
        };
        const Row rows[] = {
            {"outside folders, one asset", false, QVariant(), 1, false, QStringLiteral("Item removed")},
            {"folder view, two to the Trash, French", true, QVariant(QStringLiteral("moveToTrash")), 2, true,
             QStringLiteral("2 éléments supprimés")},
            {"folder view, out of the folder only", true, QVariant(QStringLiteral("removeFromFolder")), 2, false, QString()},
            {"folder view, cancelled", true, QVariant(), 1, false, QString()},
        };
        // Static, because the delete receives a function returning a reference to one of these,
        // and the Undo runs after the delete has finished.
        static const AppLocalizationsEn english;
        static const AppLocalizationsFr french;
        for (const Row &row : rows) {
            AppScope scope;
            Folder folder;
            QStringList ids;
            openLibraryWithFolder(scope, QStringLiteral("Undo"), 2, row.folderView, folder, ids);
            QCOMPARE(ids.size(), 2);
            DialogHost dialogs({.overlay = {}, .responder = [&](const QString &, const QVariantMap &) {
                                    return std::optional<QVariant>(row.answer);
                                }});
            QuontaSnackBar toasts({.theme = nullptr, .overlay = {}});
            QStringList toasted;
            // Connected before the delete starts, since a toast shown earlier would go unrecorded.
            connect(&toasts, &QuontaSnackBar::shown, this, [&](const QString &message) { toasted << message; });
            // The two languages are sibling classes, so the conditional needs one side cast to the
            // shared base to have a common type.
            const AppLocalizations &texts = row.french ? static_cast<const AppLocalizations &>(french) : english;
            // The library holds two pictures in each row; a count of 1 takes the first, which
            // exercises the singular text, and 2 takes both for the plural.
            const QStringList chosen = ids.mid(0, row.count);
            // The explicit return type matters: without it the lambda would return by value
            // instead of handing out the reference.
            quonta::waitFor(deleteAssetsWithUndo(scope, &dialogs, &toasts, [&texts]() -> const AppLocalizations & { return texts; },
                                                 chosen, {}));
            if (row.toast.isEmpty()) {
                QVERIFY2(toasted.isEmpty(), row.name);
                continue;
            }
            // Comparing the whole list also proves there was exactly one toast, not one per asset.
            QCOMPARE(toasted, QStringList{row.toast});
            for (const QString &id : chosen)
                QVERIFY2(whereIs(id, folder.id) == Where::trash, row.name);
            QVERIFY2(toasts.lastAction(), row.name);
            // Runs what the Undo button would run. Nothing here waits for the restore to end, so
            // the place of each asset is polled for up to ten seconds. The expected place is the
            // folder, which means membership has to survive the trip through the Trash.
            toasts.lastAction()();
            for (const QString &id : chosen)
                QTRY_VERIFY2_WITH_TIMEOUT(whereIs(id, folder.id) == Where::folder, row.name, 10000);
        }
    }

    // A folder protected through its dialog has its files encrypted and is locked again.
    // Encrypted items then go to the Trash only once decrypted (with the password the folder was
    // opened with), or away for good; stepping back keeps them as they were.
    void protectedItemsAreDecryptedBeforeTheTrash()
    {
        struct Row {
            const char *name;
            QVariant strategy;
            Where expected;
            // The dialogs the delete itself may raise, in order; those raised while protecting the
            // folder are checked apart.
            QStringList asked;
        };
        // The folder was opened with its password in this run, so decrypting asks for it no more.
        const Row rows[] = {
            {"decrypt, then to the Trash", QStringLiteral("decryptAndTrash"), Where::trash, {QStringLiteral("EncryptedTrashDialog")}},
            {"for good", QStringLiteral("deletePermanently"), Where::gone, {QStringLiteral("EncryptedTrashDialog")}},
            {"stepped back", QVariant(), Where::folder, {QStringLiteral("EncryptedTrashDialog")}},
        };
        // The same password serves as master password, as the answer to both password dialogs and
        // for the unlock, so decryption can succeed with the one the folder was opened with.
        const QString password = QStringLiteral("correct horse battery");
        for (const Row &row : rows) {
            AppScope scope;
            Folder folder;
            QStringList ids;
            // No folder view here, so the question about removing from a folder stays out of the
            // way and the encryption question is the one expected.
            openLibraryWithFolder(scope, QStringLiteral("Sealed"), 2, false, folder, ids);
            RuntimeScope::of(scope).localServerStateProvider()->setPort(quonta::waitFor(api::startApiServer()));
            quonta::waitFor(api::setMasterPassword(password));
            QStringList asked;
            // Answers depend on the dialog type: the password with full encryption when
            // protecting, the bare password when unlocking, and the row's strategy for anything
            // else. An unlock question during the delete would be answered, but would then show up
            // in the recorded list and fail the comparison.
            DialogHost dialogs({.overlay = {}, .responder = [&](const QString &type, const QVariantMap &) {
                                    asked << type;
                                    if (type == QLatin1String("SetPasswordDialog"))
                                        return std::optional<QVariant>(QVariantMap{{QStringLiteral("password"), password},
                                                                                   {QStringLiteral("securityLevel"),
                                                                                    QStringLiteral("full_encryption")}});
                                    if (type == QLatin1String("UnlockFolderDialog"))
                                        return std::optional<QVariant>(password);
                                    return std::optional<QVariant>(row.strategy);
                                }});
            QObject view;
            QVERIFY(quonta::waitFor(FolderProtectionActions::protect(&dialogs, &scope, &view, folder)));
            QCOMPARE(asked, QStringList{QStringLiteral("SetPasswordDialog")});
            // Locked again: its assets are out of sight until the password opens the folder.
            QCOMPARE(quonta::waitFor(api::getAssetById(ids[0])), std::nullopt);
            // Without this unlock the lookups below would find nothing, and whereIs would report
            // gone for assets that still exist.
            quonta::waitFor(FoldersScope::of(scope).folderUnlockStateProvider()->unlock(folder.id, password));
            // The .qrx ending shows that protecting really encrypted each file, which the later
            // checks on the ending depend on.
            for (const QString &id : ids)
                QVERIFY(quonta::waitFor(api::getAssetById(id))->filePath.endsWith(QStringLiteral(".qrx")));

            // Drops the dialog raised while protecting, leaving the list for the delete alone.
            asked.clear();
            quonta::waitFor(deleteAssetsWithContext(scope, &dialogs, {ids[0]}, {}));
            QCOMPARE(asked, row.asked);
            QVERIFY2(whereIs(ids[0], folder.id) == row.expected, row.name);
            // The trashed asset must have lost the .qrx ending, which shows it was decrypted and
            // not just moved.
            if (row.expected == Where::trash)
                QVERIFY(!quonta::waitFor(api::getAssetById(ids[0]))->filePath.endsWith(QStringLiteral(".qrx")));
            // After stepping back the file must still be encrypted: a delete that decrypted first
            // and asked later would fail here.
            if (row.expected == Where::folder)
                QVERIFY(quonta::waitFor(api::getAssetById(ids[0]))->filePath.endsWith(QStringLiteral(".qrx")));
            // The second asset was not selected, so neither the decryption strategy nor the
            // permanent delete may move it.
            QVERIFY2(whereIs(ids[1], folder.id) == Where::folder, row.name);
        }
    }

    void aFolderOutsideTheTreeIsNamedFolderAndNothingIsAskedForNoAsset()
    {
        m_libraries.openNext(QStringLiteral("Unknown"));
        AppScope scope;
        // No folder has this id in the new library, yet the filter still makes it a folder view,
        // so the delete has to ask and needs a name to show.
        NavigationScope::of(scope).filterProvider()->setFilter(AssetFilter::byFolderId(QStringLiteral("nowhere")));
        QList<QVariantMap> asked;
        DialogHost dialogs({.overlay = {}, .responder = [&](const QString &, const QVariantMap &properties) {
                                asked << properties;
                                // An empty optional, unlike the invalid QVariant used in the tests
                                // above.
                                return std::optional<QVariant>();
                            }});
        // An empty selection must end before any dialog, even in a folder view where a question is
        // otherwise due.
        quonta::waitFor(deleteAssetsWithContext(scope, &dialogs, {}, {}));
        QVERIFY(asked.isEmpty());
        // This asset is built by hand and is not in the library, so the encrypted flag in the
        // question has to come from the record passed to the delete, whose path ends in .qrx.
        Asset sealed;
        sealed.id = QStringLiteral("x");
        sealed.filePath = QStringLiteral("/library/x.jpg.qrx");
        sealed.isManaged = true;
        quonta::waitFor(deleteAssetsWithContext(scope, &dialogs, {QStringLiteral("x")}, {sealed}));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].value("folderName").toString(), QStringLiteral("Folder"));
        QVERIFY(asked[0].value("hasEncryptedAssets").toBool());
        // A window without dialogs answers nothing.
        QCOMPARE(quonta::waitFor(askRemovalStrategy(nullptr, 1, QStringLiteral("Folder"), false)), std::nullopt);
    }
};

// The class is declared in a source file, so its moc output is included after it; without that the
// Q_OBJECT code would not link.
QTEST_MAIN(AssetDeletionEngineTest)
#include "asset_deletion_engine_test.moc"
