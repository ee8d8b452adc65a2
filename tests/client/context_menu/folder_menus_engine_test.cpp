// The folder menu against the real engine on temporary libraries: what it holds (the linked
// count, the pin, the view's rows only with a view), what its rows do (pin, move to managed,
// the view's rename, protect and take the protection away without asking again, a second
// protection and a new level that ask only for the level once a master password exists), and the
// deletion of an encrypted folder holding an encrypted sub-folder that keeps its assets, all of
// them decrypted. The menu's and the dialogs' answers come from the window's dialogs.
#include "api/api_server.h"
#include "api/assets/read.h"
#include "api/encryption.h"
#include "api/folders.h"
#include "api/import.h"
#include "api/init.h"
#include "api/settings.h"
#include "bridge/engine_stream.h"
#include "bridge/wait_for.h"
#include "core/folders/folder_unlock_state.h"
#include "core/folders/folders_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "folder_menus.h"
#include "scripted_menu_dialogs.h"
#include "support/temporary_libraries.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"
#include "widgets/security_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {

// Milliseconds, an upper bound for the waits that poll for a toast, a dialog or the end of an
// import. A wait ends as soon as its condition holds, so the full time passes only on failure.
constexpr int kWait = 20000;
// Serves both as the library's master password and as the answer to every unlock question, so
// setting and unlocking use the same text.
const QString kPassword = QStringLiteral("correct horse battery");

// Walks the rows depth first and puts each id before those of its children, so a submenu's rows
// follow the submenu itself: "export_submenu", "export_disk", "export_pack". A row without
// children adds an empty list, which ends the recursion.
QStringList idsOf(const QVariantList &rows)
{
    QStringList ids;
    for (const QVariant &row : rows) {
        const QVariantMap map = row.toMap();
        ids.append(map.value(QStringLiteral("id")).toString());
        ids.append(idsOf(map.value(QStringLiteral("children")).toList()));
    }
    return ids;
}

// Looks at the top level only, unlike idsOf, so a row inside a submenu is not found here. An
// unknown id gives an empty map, whose label then reads as an empty string and fails the
// comparison instead of crashing.
QVariantMap rowOf(const QVariantList &rows, const QString &id)
{
    for (const QVariant &row : rows)
        if (row.toMap().value(QStringLiteral("id")).toString() == id)
            return row.toMap();
    return {};
}

// Lists each folder before its sub-folders, so the size of the result is the number of folders on
// all levels. The copies keep their own children.
QList<Folder> flatten(const QList<Folder> &tree)
{
    QList<Folder> all;
    for (const Folder &folder : tree) {
        all.append(folder);
        all.append(flatten(folder.children));
    }
    return all;
}

// Reads the tree from the engine on every call and not from the provider, so a check after an
// action sees what was really stored. The folder is copied out because the tree it was found in
// ends with this function; a deleted folder gives nullopt.
std::optional<Folder> folderOf(const QString &id)
{
    const QList<Folder> tree = quonta::waitFor(api::getFolderTree());
    if (const Folder *f = findFolderInTree(tree, id))
        return *f;
    return std::nullopt;
}

} // namespace

// Each test opens its own library and builds its own AppScope, then drives FolderMenus through the
// script inherited from the base class: m_picks names the row to choose and m_answer supplies the
// dialogs' results. What happened is read back from m_menus, m_asked and the toasts.
class FolderMenusEngineTest : public ScriptedMenuTest {
    Q_OBJECT

    void waitForTree(AppScope &scope)
    {
        // The provider keeps what it read before, so it has to be invalidated before its future is
        // awaited; otherwise a folder just created or pinned through the engine could be absent
        // from the menu. Call this after every change to the folders and before the next menu.
        auto *provider = FoldersScope::of(scope).foldersWithCountsProvider();
        provider->invalidate();
        // The menus read the tree the engine holds now, each folder with its own state.
        const QList<FolderWithCount> read = quonta::waitFor(provider->future());
        const QList<Folder> engine = quonta::waitFor(api::getFolderTree());
        // The loop below goes from the engine's folders to the provider's, so it cannot notice a
        // folder that only the provider still holds. Comparing the totals covers that direction.
        QCOMPARE(FolderWithCount::countTotal(read), int(flatten(engine).size()));
        for (const Folder &folder : flatten(engine)) {
            // Looked up by id at any depth, so the check does not depend on both trees having the
            // same order.
            const FolderWithCount *node = FolderWithCount::findInTree(read, folder.id);
            QVERIFY2(node, qPrintable(folder.id));
            QCOMPARE(node->isPinned, folder.isPinned);
            QCOMPARE(node->isLocked, folder.isLocked);
        }
    }

    // The menus get plain pointers to the scope, the dialogs and the toasts. The scope is a local
    // of the test, so the test must declare it before the menus, which are then destroyed first.
    std::unique_ptr<FolderMenus> menusFor(AppScope &scope)
    {
        auto menus = std::make_unique<FolderMenus>();
        menus->setScope(&scope);
        menus->setDialogs(m_dialogs.get());
        menus->setToasts(m_toasts.get());
        return menus;
    }

    QStringList importPictures(int count)
    {
        // Width and blue follow the library's number and red follows the index, so no two pictures
        // of the tests have the same content. In library 3 the second picture is 13 by 8 pixels
        // with the colour (30, 90, 30). A colour channel ends at 255, which limits count to 9.
        QImage image(10 + m_libraries.number(), 8, QImage::Format_RGB32);
        QList<std::pair<QString, QImage>> list;
        for (int i = 0; i < count; ++i) {
            // The list holds implicitly shared copies of this image. Filling it detaches it first,
            // so the entries already appended keep their own colour.
            image.fill(QColor(30 * i, 90, m_libraries.number() * 10));
            list.append({QStringLiteral("%1/p%2.png").arg(m_libraries.number()).arg(i), image});
        }
        return m_libraries.importPictures(list);
    }

    // One referenced (linked) picture, outside the library.
    QString importLinked(const QString &name = QStringLiteral("linked.png"), QColor color = Qt::darkRed)
    {
        // The library's number is the folder name, so the same file name can be used by several
        // tests without overwriting.
        const QString path = m_libraries.filePath(QStringLiteral("%1/").arg(m_libraries.number()) + name);
        // QImage::save does not create missing folders.
        QDir().mkpath(QFileInfo(path).path());
        QImage image(12, 12, QImage::Format_RGB32);
        image.fill(color);
        image.save(path);
        auto stream = api::importAssetsStream({.allowDuplicates = true, .filePaths = {path}, .folderId = std::nullopt,
                                               .folderPassword = std::nullopt, .mode = ImportMode::referenced});
        bool done = false;
        // Only the end of the stream matters here; its progress values are dropped, and the new
        // asset is looked up afterwards.
        stream->listenValues([](const QByteArray &) {}, {}, [&] { done = true; });
        // Runs the event loop while waiting, which lets the stream's callbacks arrive. The outcome
        // is not checked here: an import that brought nothing ends in the empty id below, which
        // the callers test for.
        QTest::qWaitFor([&] { return done; }, kWait);
        const QList<Asset> all = quonta::waitFor(api::getAllAssets());
        // The asset is recognised by being unmanaged and by its file name, so two linked files in
        // one library need different names.
        for (const Asset &a : all)
            if (!a.isManaged && a.filename == name)
                return a.id;
        return {};
    }

private slots:
    void initTestCase()
    {
        startScripted();
    }

    void init()
    {
        // The tests read the first recorded menu as m_menus.value(0) and compare m_asked as a
        // whole, so they count on nothing being left from the test before.
        clearScript();
    }

    void theMenuHoldsTheCountPinAndTheViewsRowsOnlyWithAView()
    {
        m_libraries.openNext(QStringLiteral("Rows"));
        AppScope scope;
        const QString linked = importLinked();
        QVERIFY(!linked.isEmpty());
        const QStringList managed = importPictures(1);
        const Folder folder = quonta::waitFor(api::createFolder({.name = QStringLiteral("Box"), .parentId = std::nullopt}));
        // One linked and one managed asset: the menu must count only the linked one, so the label
        // below says 1 and not 2.
        quonta::waitFor(api::addAssetsToFolder({.assetIds = {linked, managed[0]}, .folderId = folder.id}));
        waitForTree(scope);
        auto menus = menusFor(scope);

        // No pick is scripted, so this call only records the menu. The empty last argument means
        // that no view is there to carry out rows such as rename, and the exact list below shows
        // that they are left out.
        quonta::waitFor(menus->folderMenu(folder.id, QPointF(10, 10), false, {}));
        QVariantList rows = m_menus.value(0).value(QStringLiteral("items")).toList();
        QCOMPARE(idsOf(rows), (QStringList{"open_folder", "move_folder_referenced_to_managed", "set_auto_tag", "toggle_pin", "manage_protection",
                                           "export_submenu", "export_disk", "export_pack", "change_icon", "change_color", "delete"}));
        const QVariantMap managedRow = rowOf(rows, QStringLiteral("move_folder_referenced_to_managed"));
        QCOMPARE(managedRow.value(QStringLiteral("label")).toString(), QStringLiteral("Move to managed (1)"));
        QVERIFY(managedRow.value(QStringLiteral("enabled")).toBool());

        // Pinned: the next menu offers to unpin.
        m_picks = {QStringLiteral("toggle_pin")};
        quonta::waitFor(menus->folderMenu(folder.id, QPointF(10, 10), false, {}));
        QVERIFY(folderOf(folder.id)->isPinned);
        // The label of the pin row depends on the state the provider holds, so the tree is read
        // again before the next menu.
        waitForTree(scope);
        // Makes the next menu the one at index 0.
        m_menus.clear();
        QStringList viewPicks;
        m_picks = {QStringLiteral("rename")};
        // The folder is passed as expanded, which is why the row reads "Collapse All". The
        // callback stands in for the view and notes each row handed to it along with the folder.
        quonta::waitFor(menus->folderMenu(folder.id, QPointF(10, 10), true,
                                          [&](const QString &id, const QString &folderId) { viewPicks << id + u':' + folderId; }));
        rows = m_menus.value(0).value(QStringLiteral("items")).toList();
        QCOMPARE(rowOf(rows, QStringLiteral("toggle_pin")).value(QStringLiteral("label")).toString(), QStringLiteral("Unpin Folder"));
        QCOMPARE(rowOf(rows, QStringLiteral("expand_collapse")).value(QStringLiteral("label")).toString(), QStringLiteral("Collapse All"));
        QVERIFY(idsOf(rows).contains(QStringLiteral("new_subfolder")) && idsOf(rows).contains(QStringLiteral("sort_count_desc")));
        // Rename is not carried out by the menu; it reaches the view exactly once, with the id of
        // the folder the menu was opened on.
        QCOMPARE(viewPicks, QStringList{QStringLiteral("rename:") + folder.id});

        // Move to managed takes the linked asset in and tells how many moved.
        QSignalSpy toasts(m_toasts.get(), &QuontaSnackBar::shown);
        m_picks = {QStringLiteral("move_folder_referenced_to_managed")};
        quonta::waitFor(menus->folderMenu(folder.id, QPointF(10, 10), false, {}));
        // Looked up under the id from the import: moving the file into the library keeps the
        // asset's identity.
        QVERIFY(quonta::waitFor(api::getAssetById(linked))->isManaged);
        QVERIFY(!toasts.isEmpty());
        QCOMPARE(toasts.last().first().toString(), QStringLiteral("1 asset moved to managed storage"));
    }

    // "Export to Disk" copies the folder and its subfolders into the folder picked, and a
    // destination the engine refuses is told with the engine's reason.
    void exportToDiskCopiesTheTreeIntoThePickedFolder()
    {
        m_libraries.openNext(QStringLiteral("Copy"));
        AppScope scope;
        const QStringList pictures = importPictures(2);
        const Folder top = quonta::waitFor(api::createFolder({.name = QStringLiteral("Trip"), .parentId = std::nullopt}));
        const Folder day = quonta::waitFor(api::createFolder({.name = QStringLiteral("Day"), .parentId = top.id}));
        // One picture in each folder, so the counts after the export show that each file landed at
        // its own level.
        quonta::waitFor(api::addAssetsToFolder({.assetIds = {pictures[0]}, .folderId = top.id}));
        quonta::waitFor(api::addAssetsToFolder({.assetIds = {pictures[1]}, .folderId = day.id}));
        waitForTree(scope);
        auto menus = menusFor(scope);
        const QString destination = m_libraries.filePath(QStringLiteral("%1/copy").arg(m_libraries.number()));
        QVERIFY(QDir().mkpath(destination));
        QString destinationAsked;
        // Only the folder picker gets a real answer. For any other dialog the optional holds a
        // null QVariant, which is an answer without a value and not an empty optional.
        m_answer = [&](const QString &type, const QVariantMap &properties) -> std::optional<QVariant> {
            if (type == QLatin1String("FolderPickerDialog")) {
                destinationAsked = properties.value(QStringLiteral("title")).toString();
                return QVariant(destination);
            }
            return QVariant();
        };
        // Counts over the whole test: the finished export is the first toast and the refused one
        // the second.
        QSignalSpy toasts(m_toasts.get(), &QuontaSnackBar::shown);
        m_picks = {QStringLiteral("export_disk")};
        quonta::waitFor(menus->folderMenu(top.id, QPointF(10, 10), false, {}));
        QCOMPARE(destinationAsked, QStringLiteral("Select destination folder"));
        QVERIFY(m_asked.contains(QStringLiteral("PackExportProgressDialog")));
        // The toast may come after the menu's future has finished, so it is polled for.
        QTRY_VERIFY_WITH_TIMEOUT(!toasts.isEmpty(), kWait);
        QCOMPARE(toasts.last().first().toString(), QStringLiteral("Folder export to disk complete"));
        // QDir::Files leaves out the sub-folder "Day", so one entry here means exactly the picture
        // of "Trip" itself.
        QCOMPARE(QDir(destination + QStringLiteral("/Trip")).entryList(QDir::Files).size(), 1);
        QCOMPARE(QDir(destination + QStringLiteral("/Trip/Day")).entryList(QDir::Files).size(), 1);

        // Inside the library: refused, and the toast says why.
        const QString library = quonta::waitFor(api::getCurrentLibrary());
        // Replaces the whole script; the picker now answers with the library's own folder.
        m_answer = [&](const QString &type, const QVariantMap &) -> std::optional<QVariant> {
            return type == QLatin1String("FolderPickerDialog") ? QVariant(library) : QVariant();
        };
        m_picks = {QStringLiteral("export_disk")};
        quonta::waitFor(menus->folderMenu(day.id, QPointF(10, 10), false, {}));
        // The spy still holds the toast of the first export, so waiting for any toast would end at
        // once; the size has to reach 2.
        QTRY_COMPARE_WITH_TIMEOUT(toasts.size(), 2, kWait);
        QCOMPARE(toasts.last().first().toString(), QStringLiteral("Folder export failed: The export destination lies inside the library"));
    }

    // A file that cannot be moved is counted, and the count opens to its name and reason.
    void aMoveToManagedThatLeavesFilesBehindListsThem()
    {
        m_libraries.openNext(QStringLiteral("Partly"));
        AppScope scope;
        const QString kept = importLinked(QStringLiteral("kept.png"), Qt::darkGreen);
        const QString gone = importLinked(QStringLiteral("gone.png"), Qt::darkBlue);
        QVERIFY(!kept.isEmpty() && !gone.isEmpty() && kept != gone);
        // Read before the file is deleted, because its path is needed for the deletion and its
        // file name for the check of the listed row.
        const Asset goneAsset = *quonta::waitFor(api::getAssetById(gone));
        // Removes only the file on disk. The engine keeps its record of the asset, so the folder
        // still offers it for the move and that move has nothing to read.
        QVERIFY(QFile::remove(goneAsset.filePath));
        const Folder folder = quonta::waitFor(api::createFolder({.name = QStringLiteral("Mixed"), .parentId = std::nullopt}));
        quonta::waitFor(api::addAssetsToFolder({.assetIds = {kept, gone}, .folderId = folder.id}));
        waitForTree(scope);
        auto menus = menusFor(scope);
        QSignalSpy toasts(m_toasts.get(), &QuontaSnackBar::shown);
        m_picks = {QStringLiteral("move_folder_referenced_to_managed")};
        quonta::waitFor(menus->folderMenu(folder.id, QPointF(10, 10), false, {}));
        QVERIFY(quonta::waitFor(api::getAssetById(kept))->isManaged);
        QVERIFY(!quonta::waitFor(api::getAssetById(gone))->isManaged);
        // Both results share one toast: "kept.png" gives the 1 moved and "gone.png" the 1 failed.
        QCOMPARE(toasts.last().first().toString(), QStringLiteral("1 asset moved to managed storage · 1 failed"));

        QVariantMap shown;
        // Keeps the dialog's properties for the checks below; shown stays empty until that dialog
        // is asked for, which is what the wait relies on.
        m_answer = [&shown](const QString &type, const QVariantMap &properties) -> std::optional<QVariant> {
            if (type == QLatin1String("FileProblemsDialog"))
                shown = properties;
            return QVariant();
        };
        // The first pair of parentheses fetches the action of the last toast, the second runs it,
        // as pressing the toast's button would.
        m_toasts->lastAction()();
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), kWait);
        QCOMPARE(shown.value(QStringLiteral("title")).toString(), QStringLiteral("1 asset moved to managed storage · 1 failed"));
        const QVariantList rows = shown.value(QStringLiteral("rows")).toList();
        // The file that did move must not be listed.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].toMap().value(QStringLiteral("file")).toString(), goneAsset.filename);
        QCOMPARE(rows[0].toMap().value(QStringLiteral("reason")).toString(), QStringLiteral("That file or folder does not exist (any more)."));
    }

    void protectThenTakeTheProtectionAwayWithoutAskingAgain()
    {
        m_libraries.openNext(QStringLiteral("Guard"));
        AppScope scope;
        // The scope is told the port of the server started here. The tests that protect or encrypt
        // folders do this before they open a menu.
        RuntimeScope::of(scope).localServerStateProvider()->setPort(quonta::waitFor(api::startApiServer()));
        // Set through the engine, so the form's own way of setting it plays no part in this test.
        quonta::waitFor(api::setMasterPassword(kPassword));
        const QStringList ids = importPictures(1);
        const Folder folder = quonta::waitFor(api::createFolder({.name = QStringLiteral("Safe"), .parentId = std::nullopt}));
        quonta::waitFor(api::addAssetsToFolder({.assetIds = ids, .folderId = folder.id}));
        waitForTree(scope);
        auto menus = menusFor(scope);

        QVariantMap setPassword;
        // The form is not run here: the script returns the result it would give, a password with a
        // security level, and keeps the properties it was opened with.
        m_answer = [&](const QString &type, const QVariantMap &properties) -> std::optional<QVariant> {
            if (type == QLatin1String("SetPasswordDialog")) {
                setPassword = properties;
                return QVariant(QVariantMap{{QStringLiteral("password"), kPassword}, {QStringLiteral("securityLevel"), QStringLiteral("ui_only")}});
            }
            if (type == QLatin1String("GlassConfirmationDialog"))
                return QVariant(false); // "Disable Protection"
            return QVariant();
        };
        m_picks = {QStringLiteral("manage_protection")};
        quonta::waitFor(menus->folderMenu(folder.id, QPointF(10, 10), false, {}));
        // The whole list is compared, so a further question after the form would fail the test.
        QCOMPARE(m_asked, QStringList{QStringLiteral("SetPasswordDialog")});
        QCOMPARE(setPassword.value(QStringLiteral("isUpdate")).toBool(), false);
        // A folder without protection has no level; value_or turns that into an empty string, so
        // the comparison fails cleanly instead of reading an empty optional.
        QCOMPARE(folderOf(folder.id)->securityLevel.value_or(QString()), QStringLiteral("ui_only"));
        QVERIFY(folderOf(folder.id)->isLocked);

        // Opened with its password in this run: managing it asks only what to do.
        quonta::waitFor(FoldersScope::of(scope).folderUnlockStateProvider()->unlock(folder.id, kPassword));
        waitForTree(scope);
        // Leaves only the questions of the second run for the comparison below.
        m_asked.clear();
        m_picks = {QStringLiteral("manage_protection")};
        quonta::waitFor(menus->folderMenu(folder.id, QPointF(10, 10), false, {}));
        // No UnlockFolderDialog in the list: the password given to unlock above is enough to take
        // the protection away.
        QCOMPARE(m_asked, QStringList{QStringLiteral("GlassConfirmationDialog")});
        QVERIFY(!folderOf(folder.id)->isLocked);
        // The unlock state has to forget the folder too, so that no entry for an opened folder
        // outlives its protection.
        QVERIFY(!FoldersScope::of(scope).folderUnlockStateProvider()->isUnlocked(folder.id));
    }

    // The first protection sets the library's password through the set-password form; the next
    // folder's form, and the first folder's when its level goes up to full encryption, know it
    // is set: they ask only for the level, and encryption confirms the password.
    void aSecondProtectionAsksOnlyForTheLevel()
    {
        m_libraries.openNext(QStringLiteral("Twice"));
        AppScope scope;
        RuntimeScope::of(scope).localServerStateProvider()->setPort(quonta::waitFor(api::startApiServer()));
        const QStringList ids = importPictures(2);
        QList<Folder> folders;
        for (int i = 0; i < 2; ++i) {
            folders.append(quonta::waitFor(api::createFolder({.name = QStringLiteral("Safe %1").arg(i), .parentId = std::nullopt})));
            quonta::waitFor(api::addAssetsToFolder({.assetIds = {ids[i]}, .folderId = folders[i].id}));
        }
        waitForTree(scope);
        auto menus = menusFor(scope);

        // The script reads this by reference each time a form is opened, so it must be set before
        // the menu is.
        QString level;
        QList<bool> withMaster; // what each form showed once Protect was pressed
        QStringList errors;
        m_answer = [&](const QString &type, const QVariantMap &properties) -> std::optional<QVariant> {
            if (type == QLatin1String("SetPasswordDialog")) {
                // The dialog is handed a live form object as a property. The script drives it
                // directly, so the form's own checks and its handling of the master password
                // really run.
                auto *form = properties.value(QStringLiteral("form")).value<SetPasswordForm *>();
                if (!form)
                    return QVariant();
                // Set before the form runs, because the level is part of what the accepted signal
                // carries.
                form->setSecurityLevel(level);
                // Must exist before run, as a spy records only what is emitted after its creation.
                QSignalSpy accepted(form, &SetPasswordForm::accepted);
                quonta::waitFor(form->run(kPassword, kPassword));
                withMaster.append(form->hasMasterPassword());
                errors.append(form->error());
                // A form that did not accept gives a null answer; its error has already been noted
                // and is compared later.
                if (accepted.isEmpty())
                    return QVariant();
                // The signal's first argument is the password and its second the level. They are
                // packed into the same map that the scripted form of the previous test returns.
                return QVariant(QVariantMap{{QStringLiteral("password"), accepted.first().at(0)},
                                            {QStringLiteral("securityLevel"), accepted.first().at(1)}});
            }
            // This dialog's answer is the bare password, not a map.
            if (type == QLatin1String("UnlockFolderDialog"))
                return QVariant(kPassword);
            if (type == QLatin1String("GlassConfirmationDialog"))
                return QVariant(true); // "Update Protection"
            return QVariant();
        };
        level = QStringLiteral("ui_only");
        // The first round gives the library its master password, and the second finds it set. Each
        // round reads the tree again so that the next menu starts from the new state.
        for (const Folder &folder : folders) {
            m_picks = {QStringLiteral("manage_protection")};
            quonta::waitFor(menus->folderMenu(folder.id, QPointF(10, 10), false, {}));
            waitForTree(scope);
        }
        // Two entries also show that exactly one form was opened for each folder.
        QCOMPARE(errors, (QStringList{QString(), QString()}));
        QCOMPARE(withMaster.value(1), true);
        for (const Folder &folder : folders)
            QCOMPARE(folderOf(folder.id)->securityLevel.value_or(QString()), QStringLiteral("ui_only"));

        // The first folder, opened in this run, goes from the app lock to full encryption.
        quonta::waitFor(FoldersScope::of(scope).folderUnlockStateProvider()->unlock(folders[0].id, kPassword));
        waitForTree(scope);
        m_asked.clear();
        level = QStringLiteral("full_encryption");
        m_picks = {QStringLiteral("manage_protection")};
        quonta::waitFor(menus->folderMenu(folders[0].id, QPointF(10, 10), false, {}));
        // The order matters: first what to do with the protection, then the new level, and last
        // the password that encryption needs.
        QCOMPARE(m_asked, (QStringList{QStringLiteral("GlassConfirmationDialog"), QStringLiteral("SetPasswordDialog"),
                                       QStringLiteral("UnlockFolderDialog")}));
        // Index 2 is the third form of the test, opened for the rise to full encryption.
        QCOMPARE(errors.value(2), QString());
        QCOMPARE(withMaster.value(2), true);
        QCOMPARE(folderOf(folders[0].id)->securityLevel.value_or(QString()), QStringLiteral("full_encryption"));
    }

    // The folder and its sub-folder encrypt at levels of their own; the assets stay in the
    // library, every file plain again, and the password is asked once.
    void deletingAnEncryptedTreeKeepsEveryAssetDecrypted()
    {
        m_libraries.openNext(QStringLiteral("Sealed"));
        AppScope scope;
        RuntimeScope::of(scope).localServerStateProvider()->setPort(quonta::waitFor(api::startApiServer()));
        quonta::waitFor(api::setMasterPassword(kPassword));
        const QStringList ids = importPictures(2);
        const Folder root = quonta::waitFor(api::createFolder({.name = QStringLiteral("Vault"), .parentId = std::nullopt}));
        const Folder sub = quonta::waitFor(api::createFolder({.name = QStringLiteral("Inner"), .parentId = root.id}));
        quonta::waitFor(api::addAssetsToFolder({.assetIds = {ids[0]}, .folderId = root.id}));
        quonta::waitFor(api::addAssetsToFolder({.assetIds = {ids[1]}, .folderId = sub.id}));
        // The sub-folder is handled before its parent, and each gets a different level, so the
        // deletion meets two kinds of encryption in one tree.
        for (const auto &[id, level] : {std::pair{sub.id, QStringLiteral("fast_header")}, std::pair{root.id, QStringLiteral("full_encryption")}}) {
            // Two steps per folder: the first gives the folder its level, the second encrypts the
            // files of its assets with the master password.
            quonta::waitFor(api::setFolderPassword({.folderId = id, .securityLevel = level}));
            quonta::waitFor(api::encryptFolderAssets({.folderId = id, .masterPassword = kPassword, .securityLevel = level}));
        }
        waitForTree(scope);
        auto menus = menusFor(scope);
        QVariantMap question;
        m_answer = [&](const QString &type, const QVariantMap &properties) -> std::optional<QVariant> {
            if (type == QLatin1String("UnlockFolderDialog"))
                return QVariant(kPassword);
            if (type == QLatin1String("DeleteFolderDialog")) {
                question = properties;
                // Despite its wording, this strategy removes the sub-folder along with the folder;
                // what it spares is the assets, as the checks below show.
                return QVariant(QVariantMap{{QStringLiteral("strategy"), QStringLiteral("deleteFolderOnly")}});
            }
            return QVariant();
        };
        m_picks = {QStringLiteral("delete")};
        QSignalSpy toasts(m_toasts.get(), &QuontaSnackBar::shown);
        quonta::waitFor(menus->folderMenu(root.id, QPointF(10, 10), false, {}));
        // Any toast here would report a problem, so its text becomes the failure message. The
        // condition keeps first() from being called on an empty list.
        QVERIFY2(toasts.isEmpty(), toasts.isEmpty() ? "" : qPrintable(toasts.first().first().toString()));
        // One password question covers both folders although their levels differ, and it comes
        // before the question about the deletion.
        QCOMPARE(m_asked, (QStringList{QStringLiteral("UnlockFolderDialog"), QStringLiteral("DeleteFolderDialog")}));
        QVERIFY(question.value(QStringLiteral("isProtected")).toBool());
        QVERIFY(!folderOf(root.id) && !folderOf(sub.id));
        for (const QString &id : ids) {
            const std::optional<Asset> asset = quonta::waitFor(api::getAssetById(id));
            QVERIFY(asset);
            // The ending .qrx marks a file that is still encrypted, so the test goes by the path
            // the engine now stores and shows it on failure.
            QVERIFY2(!asset->filePath.endsWith(QStringLiteral(".qrx")), qPrintable(asset->filePath));
        }
    }
};

// Supplies main with a Qt application object and runs the private slots as tests. The .moc file is
// included after it because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(FolderMenusEngineTest)
#include "folder_menus_engine_test.moc"
