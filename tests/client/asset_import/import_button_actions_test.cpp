// What each entry of the import menu starts, with the pickers, the import mode and the view's
// presence scripted: one job for all picked files, the folder import with the mode's choice,
// nothing when a picker or the mode is cancelled or the view is gone.
#include "bridge/wait_for.h"
#include "features/asset_import/import_button_actions.h"
#include "scripted_engine.h"

#include <QTest>

// Runs ImportButtonActions::handleMenuPick once per data row with hand-written callbacks and
// compares the ordered list of what it started. The callbacks append to one string list while the
// pick runs; the jobs are read from the scripted engine's opened streams afterwards, so a row's
// expected list holds callbacks first and jobs last. The pickers also flip the flag behind
// mounted(), which is how a row makes the view vanish during a pick. A separate test pins the size
// and both ends of the extension list.
class ImportButtonActionsTest : public QObject {
    Q_OBJECT

private slots:
    void menuPicks_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("picked"); // files, or one folder; empty: cancelled
        QTest::addColumn<QString>("mode");       // "managed", "referenced", "cancel"
        QTest::addColumn<bool>("goneAfterPick");
        QTest::addColumn<bool>("packBuilt");
        QTest::addColumn<QStringList>("calls");

        const QStringList three{"/in/a.png", "/in/b.mp4", "/in/c.pdf"};
        QTest::newRow("eagle entry") << "import_eagle" << QStringList{} << "" << false << true << QStringList{"app eagle"};
        QTest::newRow("eagle id") << "eagle" << QStringList{} << "" << false << true << QStringList{"app eagle"};
        QTest::newRow("pack") << "quontapack" << QStringList{} << "" << false << true << QStringList{"pack"};
        // Same id as the row above; only the callback is left unset, and the pick must then start
        // nothing.
        QTest::newRow("pack not built") << "quontapack" << QStringList{} << "" << false << false << QStringList{};
        QTest::newRow("manifest") << "qimport" << QStringList{} << "" << false << true << QStringList{"qimport"};
        QTest::newRow("three files, one job")
            << "files" << three << "managed" << false << true
            << QStringList{"mode dest=f1 folder=0", "job a.png,b.mp4,c.pdf ImportMode.managed f1"};
        QTest::newRow("files cancelled") << "files" << QStringList{} << "managed" << false << true << QStringList{};
        QTest::newRow("mode cancelled") << "files" << three << "cancel" << false << true << QStringList{"mode dest=f1 folder=0"};
        // Three files were picked and the mode would be granted, yet not even the mode question
        // may appear, because the view is checked first.
        QTest::newRow("view gone after the picker") << "files" << three << "managed" << true << true << QStringList{};
        QTest::newRow("folder") << "folder" << QStringList{"/in/trip"} << "referenced" << false << true
                                << QStringList{"mode dest=f1 folder=1", "folder create=0 /in/trip ImportMode.referenced f1"};
        QTest::newRow("folder cancelled") << "folder" << QStringList{} << "referenced" << false << true << QStringList{};
    }

    void menuPicks()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, picked);
        QFETCH(QString, mode);
        QFETCH(bool, goneAfterPick);
        QFETCH(bool, packBuilt);
        QFETCH(QStringList, calls);

        ScriptedEngine engine;
        ImportQueueNotifier queue(engine.dependencies());
        QStringList seen;
        bool gone = false;
        ImportButtonActions::Dependencies deps;
        deps.queue = &queue;
        // Reads the flag at each call, so a change made inside a picker is seen by the check that
        // follows it.
        deps.mounted = [&] { return !gone; };
        deps.importFromApp = [&](QString app) -> QCoro::Task<void> {
            seen << "app " + app;
            co_return;
        };
        if (packBuilt)
            deps.importQuontaPack = [&]() -> QCoro::Task<void> {
                seen << "pack";
                co_return;
            };
        deps.openQimportDialog = [&] { seen << "qimport"; };
        deps.pickFiles = [&]() -> QCoro::Task<QStringList> {
            // Set before the picker answers, so the view is already gone when handleMenuPick
            // resumes.
            gone = goneAfterPick;
            co_return picked;
        };
        deps.pickFolder = [&]() -> QCoro::Task<std::optional<QString>> {
            gone = goneAfterPick;
            // The folder is the list's single entry; an empty list becomes nullopt, which is how
            // this picker reports a cancel.
            co_return picked.isEmpty() ? std::nullopt : std::optional<QString>(picked.first());
        };
        deps.resolveImportMode = [&](std::optional<QString> dest, bool folder) -> QCoro::Task<std::optional<ImportModeDialogResult>> {
            // Recorded before the cancel check, so a cancelled mode still leaves its line. The
            // bool prints as a number: folder=0 for files, folder=1 for a folder.
            seen << QStringLiteral("mode dest=%1 folder=%2").arg(dest.value_or("none")).arg(folder);
            if (mode == "cancel")
                co_return std::nullopt;
            co_return ImportModeDialogResult{mode == "managed" ? ImportMode::managed : ImportMode::referenced, false, false};
        };
        deps.queueFolderImport = [&](bool create, QString folder, ImportMode m, std::optional<QString> dest) -> QCoro::Task<void> {
            seen << QStringLiteral("folder create=%1 ").arg(create) + folder + " " + toString(m) + " " + dest.value_or("none");
            co_return;
        };

        // Blocks until the whole pick has ended; the callbacks refer to locals of this function,
        // so it must not return earlier.
        quonta::waitFor(ImportButtonActions::handleMenuPick(deps, id, QStringLiteral("f1")));
        // Each opened stream adds one entry. Three files split over three jobs would give three
        // "job" lines and fail against the single one expected.
        for (const auto &opened : engine.streams) {
            QStringList names;
            for (const QString &f : opened.args.filePaths)
                names << QFileInfo(f).fileName();
            seen << "job " + names.join(',') + " " + toString(opened.args.mode) + " " + opened.args.folderId.value_or("none");
        }
        QCOMPARE(seen, calls);
    }

    void fileTypes()
    {
        // Adding or removing an extension means changing this count; the two checks below hold the
        // ends of the list in place.
        QCOMPARE(ImportButtonActions::kFileExtensions.size(), 29);
        QCOMPARE(ImportButtonActions::kFileExtensions.first(), "jpg");
        QCOMPARE(ImportButtonActions::kFileExtensions.last(), "txt");
    }
};

QTEST_GUILESS_MAIN(ImportButtonActionsTest)
#include "import_button_actions_test.moc"
