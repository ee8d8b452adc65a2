// Settling the import mode from the library's defaults, the destination and the dialog, and
// importing a folder from disk with and without mirrored library folders. No window; the
// settings store, the folder tree, the dialog and the engine are the test's.
#include "bridge/wait_for.h"
#include "core/settings/general_settings.h"
#include "features/asset_import/folder_import_service.h"
#include "features/asset_import/import_mode.h"
#include "features/asset_import/import_queue.h"
#include "scripted_engine.h"
#include "widgets/qml_dialog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Settings held in a hash. The coroutines have nothing to wait for and finish within the call. The
// hash is public so that a test can seed keys before the run and compare the whole store after it.
class MemoryStore : public SettingsStore {
public:
    QHash<QString, QString> values;
    QCoro::Task<std::optional<QString>> getSetting(QString key) override
    {
        // A missing key must come back as nullopt and not as an empty string, since the tests tell
        // "none stored" apart from a stored text.
        co_return values.contains(key) ? std::optional<QString>(values.value(key)) : std::nullopt;
    }
    QCoro::Task<void> setSetting(QString key, QString value) override
    {
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> deleteSetting(QString key) override
    {
        values.remove(key);
        co_return;
    }
    QCoro::Task<void> clearAllSettings() override
    {
        values.clear();
        co_return;
    }
};

// Name and id are the same text, so a folder made under the name "trip#" is also addressed as
// "trip#" by whatever is put into it.
Folder folder(const QString &id, std::optional<QString> level, QList<Folder> children = {})
{
    Folder f;
    f.id = id;
    f.name = id;
    f.securityLevel = std::move(level);
    f.children = std::move(children);
    return f;
}

// A plain root whose child is encrypted, so the search must go depth first.
QList<Folder> folderTree()
{
    // Unencrypted folders come in two spellings here, no level at all ("plain") and the literal
    // level "none". Both must be treated alike.
    return {folder("plain", std::nullopt, {folder("enc_fast", "fast_header"), folder("ui_only", "ui_only")}),
            folder("enc_full", "full_encryption"), folder("none", "none")};
}

// Flattens a result to one line so that a table row can state it and a failed comparison prints
// it. The flags read as 1 or 0, and a result that holds no value reads "none".
QString text(const std::optional<ImportModeDialogResult> &r)
{
    if (!r)
        return QStringLiteral("none");
    return QStringLiteral("%1 remember=%2 create=%3")
        .arg(r->mode == ImportMode::managed ? "managed" : "referenced")
        .arg(r->rememberChoice)
        .arg(r->createFolder);
}

// The parent directories are made first because opening a file for writing does not create them. A
// failing QVERIFY here returns from this helper alone: the test is marked failed, but its body
// goes on.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

class ImportModesTest : public QObject {
    Q_OBJECT

private slots:
    void resolveImportMode_data()
    {
        QTest::addColumn<QString>("storedMode");   // "-": none stored
        QTest::addColumn<QString>("storedCreate"); // "-": none stored
        QTest::addColumn<QString>("destination");  // "-": no folder
        QTest::addColumn<bool>("isFolderImport");
        QTest::addColumn<QString>("dialog");       // the dialog's answer: "cancel", a result text, "-": must not show
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("dialogAskedWith"); // "create=… folder=…" or "-"

        // The stored mode matches whatever its case. With no stored folder choice, create reads 1,
        // and remember=1 marks an answer that came from the stored setting.
        QTest::newRow("stored mode in capitals") << "MANAGED" << "-" << "-" << false << "-" << "managed remember=1 create=1" << "-";
        QTest::newRow("stored referenced, no folder made")
            << "referenced" << "false" << "plain" << true << "-" << "referenced remember=1 create=0" << "-";
        // enc_fast sits below "plain", so this row also needs the nested search. The forced mode
        // carries remember=0, and the stored "referenced" must still be there afterwards.
        QTest::newRow("encrypted destination beats the stored mode")
            << "referenced" << "-" << "enc_fast" << false << "-" << "managed remember=0 create=1" << "-";
        // A stored folder choice still counts when encryption forces the mode, hence create=0
        // although no mode is stored.
        QTest::newRow("full encryption, nothing stored")
            << "-" << "false" << "enc_full" << true << "-" << "managed remember=0 create=0" << "-";
        QTest::newRow("ui_only is not encrypted") << "referenced" << "-" << "ui_only" << false << "-"
                                                  << "referenced remember=1 create=1" << "-";
        // "copy" is neither mode, so it counts as nothing stored. The dialog opens with the
        // default create=1, and as its answer has remember=0, "copy" stays in the store.
        QTest::newRow("unknown stored value asks") << "copy" << "-" << "none" << false << "managed remember=0 create=1"
                                                   << "managed remember=0 create=1" << "create=1 folder=0";
        // Cancelling yields no result at all rather than a default mode. The stored "false" still
        // reaches the dialog as its starting value, create=0.
        QTest::newRow("cancel") << "-" << "false" << "-" << true << "cancel" << "none" << "create=0 folder=1";
        // The one row whose dialog answer asks to be remembered, and so the one that takes the
        // second half of the test.
        QTest::newRow("remembered") << "-" << "-" << "-" << true << "referenced remember=1 create=0"
                                    << "referenced remember=1 create=0" << "create=1 folder=1";
    }

    void resolveImportMode()
    {
        QFETCH(QString, storedMode);
        QFETCH(QString, storedCreate);
        QFETCH(QString, destination);
        QFETCH(bool, isFolderImport);
        QFETCH(QString, dialog);
        QFETCH(QString, expected);
        QFETCH(QString, dialogAskedWith);

        auto store = std::make_shared<MemoryStore>();
        if (storedMode != "-")
            store->values.insert("default_import_mode", storedMode);
        if (storedCreate != "-")
            store->values.insert("default_create_folder", storedCreate);
        // A copy of the seeded values, against which the store is compared when nothing should
        // have been written.
        const auto before = store->values;
        Settings settings(store);
        QString asked = "-";
        ImportModeHelper::Dependencies deps;
        deps.settings = &settings;
        deps.folderTree = []() -> QCoro::Task<QList<Folder>> { co_return folderTree(); };
        // This coroutine reads its captures through the lambda object, which lives in deps. deps
        // must therefore outlive the wait on the result, as it does here.
        deps.showDialog = [&](bool create, bool folderImport) -> QCoro::Task<std::optional<ImportModeDialogResult>> {
            asked = QStringLiteral("create=%1 folder=%2").arg(create).arg(folderImport);
            if (dialog == "cancel")
                co_return std::nullopt;
            // Reads the answer back out of the same wording that text() writes, so the dialog and
            // expected columns can share one format.
            co_return ImportModeDialogResult{.mode = dialog.startsWith("managed") ? ImportMode::managed : ImportMode::referenced,
                                             .rememberChoice = dialog.contains("remember=1"),
                                             .createFolder = dialog.contains("create=1")};
        };
        const std::optional<QString> dest = destination == "-" ? std::nullopt : std::optional<QString>(destination);
        QCOMPARE(text(quonta::waitFor(ImportModeHelper::resolveImportMode(deps, dest, isFolderImport))), expected);
        QCOMPARE(asked, dialogAskedWith);

        // The values below are fixed to those of the "remembered" row. A further row with a
        // remembered answer, say managed with create=1, would need them taken from its own data.
        if (expected.contains("remember=1") && dialog != "-") {
            // Stored: the next import asks nothing.
            QCOMPARE(store->values.value("default_import_mode"), "referenced");
            QCOMPARE(store->values.value("default_create_folder"), "false");
            // Put back to "-" so that the second call shows whether the dialog was opened again.
            asked = "-";
            QCOMPARE(text(quonta::waitFor(ImportModeHelper::resolveImportMode(deps, dest, isFolderImport))), expected);
            QCOMPARE(asked, "-");
        } else {
            // Answers that were not remembered, cancelled, forced by encryption or read from the
            // store must leave it exactly as it was.
            QCOMPARE(store->values, before);
        }
    }

    // The asking view is gone before the dialog: nothing is asked and nothing imported.
    void goneViewAsksNothing()
    {
        // With an empty store the mode would have to be asked for, so the false from mounted is
        // what keeps the dialog from opening here.
        Settings settings(std::make_shared<MemoryStore>());
        bool asked = false;
        ImportModeHelper::Dependencies deps;
        deps.settings = &settings;
        deps.mounted = [] { return false; };
        deps.showDialog = [&](bool, bool) -> QCoro::Task<std::optional<ImportModeDialogResult>> {
            asked = true;
            co_return std::nullopt;
        };
        QCOMPARE(quonta::waitFor(ImportModeHelper::resolveImportMode(deps, std::nullopt)), std::nullopt);
        QVERIFY(!asked);
    }

    void encryptedDestination()
    {
        const QList<Folder> tree = folderTree();
        QVERIFY(ImportModeHelper::_isEncryptedDestination(tree, "enc_fast"));
        QVERIFY(ImportModeHelper::_isEncryptedDestination(tree, "enc_full"));
        // "plain" must be false although its child is encrypted: the destination's own level
        // counts, not what lies below it. An id that is not in the tree counts as unencrypted. The
        // id is passed as the message, so a failure names it.
        for (const char *id : {"plain", "ui_only", "none", "missing"})
            QVERIFY2(!ImportModeHelper::_isEncryptedDestination(tree, id), id);
    }

    void normalizeFolderId()
    {
        // These words stand for "no folder" and must not be taken for ids. Blank text ends the
        // same way, and a real id is trimmed, as " f1 " to "f1" below.
        for (const char *none : {"all", "root", "null", "undefined", "", "   "})
            QCOMPARE(FolderImportService::_normalizeFolderId(QString(none)), std::nullopt);
        QCOMPARE(FolderImportService::_normalizeFolderId(std::nullopt), std::nullopt);
        QCOMPARE(FolderImportService::_normalizeFolderId(QStringLiteral(" f1 ")), std::optional<QString>("f1"));
    }

    // A made folder's id is its name plus "#". "day1 in trip#" thus proves that day1 was put under
    // the id that came back for trip, not under its name or the destination.
    void folderImport_data()
    {
        QTest::addColumn<bool>("createFolders");
        QTest::addColumn<QString>("failing"); // the library folder that cannot be made
        QTest::addColumn<QStringList>("created");
        QTest::addColumn<QStringList>("jobs"); // "files -> folder"

        // Files of one directory share one job, so c.jpg and d.jpg go to raw# together. "empty" is
        // mirrored too but opens no job.
        QTest::newRow("mirrored") << true << ""
                                  << QStringList{"trip in dest", "day1 in trip#", "empty in trip#", "raw in day1#"}
                                  << QStringList{"a.jpg -> trip#", "b.jpg -> day1#", "c.jpg,d.jpg -> raw#"};
        // What was meant for day1 falls back to the nearest folder that was made: b.jpg and the
        // raw folder both land in trip#. day1 is absent from the created list because the scripted
        // call throws before noting it.
        QTest::newRow("day1 cannot be made") << true << "day1"
                                             << QStringList{"trip in dest", "empty in trip#", "raw in trip#"}
                                             << QStringList{"a.jpg -> trip#", "b.jpg -> trip#", "c.jpg,d.jpg -> raw#"};
        // With the root missing, its direct children and a.jpg go to the destination itself. The
        // levels below are mirrored as usual, so raw still goes under day1#.
        QTest::newRow("root cannot be made") << true << "trip"
                                             << QStringList{"day1 in dest", "empty in dest", "raw in day1#"}
                                             << QStringList{"a.jpg -> dest", "b.jpg -> day1#", "c.jpg,d.jpg -> raw#"};
        QTest::newRow("one job without folders") << false << "" << QStringList{}
                                                 << QStringList{"a.jpg,b.jpg,c.jpg,d.jpg -> dest"};
    }

    void folderImport()
    {
        QFETCH(bool, createFolders);
        QFETCH(QString, failing);
        QFETCH(QStringList, created);
        QFETCH(QStringList, jobs);

        QTemporaryDir dir;
        const QString trip = dir.filePath("trip");
        const QStringList files{trip + "/a.jpg", trip + "/day1/b.jpg", trip + "/day1/raw/c.jpg", trip + "/day1/raw/d.jpg"};
        for (const QString &f : files)
            touch(f);
        QVERIFY(QDir().mkpath(trip + "/empty"));
        // A link is not followed: its target would otherwise be mirrored twice.
        QVERIFY(QFile::link(trip + "/day1", trip + "/link"));

        ScriptedEngine engine;
        // The scan is scripted under the path with its trailing slash, the same text that
        // queueFolderImport gets below. The slash must not disturb the root folder's name, which
        // is still expected to be "trip".
        engine.scans.insert(trip + "/", files);
        ImportQueueNotifier queue(engine.dependencies());
        QStringList made;
        bool foldersChanged = false;
        FolderImportService::Dependencies deps;
        deps.queue = &queue;
        deps.scanFolderForAssets = engine.engine().scanFolderForAssets;
        deps.createFolder = [&](QString name, std::optional<QString> parent) -> QCoro::Task<Folder> {
            // Thrown inside a coroutine, so the error reaches the service when it awaits the task,
            // as a refusal from the library would.
            if (name == failing)
                throw EngineTextError(QStringLiteral("A folder of that name exists"));
            made << name + " in " + parent.value_or("dest");
            co_return folder(name + "#", std::nullopt);
        };
        deps.foldersChanged = [&] { foldersChanged = true; };
        quonta::waitFor(FolderImportService::queueFolderImport(deps, createFolders, trip + "/", ImportMode::managed, QStringLiteral("dest")));

        // Folders of one depth come in no fixed order.
        made.sort();
        created.sort();
        QCOMPARE(made, created);
        QStringList queued;
        // The jobs are compared unsorted, unlike the folders: the streams must open in the order
        // of the rows, parent directory before child.
        for (const auto &opened : engine.streams) {
            QStringList names;
            for (const QString &f : opened.args.filePaths)
                names << QFileInfo(f).fileName();
            queued << names.join(',') + " -> " + opened.args.folderId.value_or("none");
        }
        QCOMPARE(queued, jobs);
        // The change is announced when folders were asked for, also in the rows where one of them
        // could not be made, and not for the plain single job.
        QCOMPARE(foldersChanged, createFolders);
    }

    void scanFolderDirectories()
    {
        QTemporaryDir dir;
        touch(dir.filePath("trip/day1/raw/c.jpg"));
        QVERIFY(QDir().mkpath(dir.filePath("trip/empty")));
        QVERIFY(QFile::link(dir.filePath("trip/day1"), dir.filePath("trip/link")));
        QStringList dirs = quonta::waitFor(FolderImportService::scanFolderDirectories(dir.filePath("trip/")));
        // Checked before sorting, because the scan's own order matters: a directory must come
        // after its parent, and day1/raw is the deepest. Paths are relative to the scanned folder,
        // which is not listed itself.
        QCOMPARE(dirs.last(), "day1/raw");
        dirs.sort();
        QCOMPARE(dirs, (QStringList{"day1", "day1/raw", "empty"}));
        // A missing folder is an error, not an empty list, and waitFor passes the exception on to
        // the caller.
        QVERIFY_THROWS_EXCEPTION(std::exception, quonta::waitFor(FolderImportService::scanFolderDirectories(dir.filePath("gone"))));
    }
    // What the dialog is asked with and how its answer reads.
    void dialogAnswers()
    {
        QVariant answer;
        QVariantMap asked;
        // The responder stands in for the dialog window: it keeps the properties and gives back
        // the current case's answer. Both are captured by reference, so one host serves all the
        // cases.
        DialogHost dialogs({.overlay = {}, .responder = [&](const QString &type, const QVariantMap &properties) -> std::optional<QVariant> {
                                if (type != "ImportModeDialog")
                                    return std::nullopt;
                                asked = properties;
                                return answer;
                            }});
        // Keys left out of an answer get defaults: rememberChoice false and createFolder true,
        // even though the dialog was opened with false. An unknown mode and an invalid answer both
        // read as a cancel.
        const QList<std::pair<QVariant, QString>> cases = {
            {QVariantMap{{"mode", "referenced"}, {"rememberChoice", true}, {"createFolder", false}}, "referenced remember=1 create=0"},
            {QVariantMap{{"mode", "managed"}}, "managed remember=0 create=1"},
            {QVariantMap{{"mode", "copy"}}, "none"},
            {QVariant(), "none"},
        };
        for (const auto &[given, expected] : cases) {
            answer = given;
            QCOMPARE(text(quonta::waitFor(showImportModeDialog(dialogs, false, true))), expected);
            QCOMPARE(asked.value("initialCreateFolder"), QVariant(false));
            QCOMPARE(asked.value("isFolderImport"), QVariant(true));
        }
    }
};

// No window is needed, but an application object is: the coroutines are waited for on its event
// loop.
QTEST_GUILESS_MAIN(ImportModesTest)
#include "import_modes_test.moc"
