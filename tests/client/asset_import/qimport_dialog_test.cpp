// The manifest review dialog in a window, driven by clicks: the plain dialog picks a file and
// shows its counts and folders, a folder's check and the start answer "started" with the
// narrowed selection; an unusable file is told and cannot start; the app-import step shows its
// source and destination, and "Edit" answers "editSetup". In English and French;
// QUONTA_SHOT_DIR keeps a picture of each screen.
#include "core/shortcuts/key_layer.h"
#include "dialog_window.h"
#include "features/asset_import/qimport_dialog.h"
#include "localization/localization.h"
#include "support/scene_items.h"
#include "support/screenshots.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

// Each case builds a QimportDialogModel, opens the dialog on it with show(), clicks items found by
// object name, and then checks both the model and the Answer the dialog leaves when it closes.
// init() gives the case a new window in the current language and a freshly written manifest, and
// cleanup() takes the window and the model down. Loading, showing and closing finish through the
// event loop, so the checks that depend on them retry for up to five seconds.
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetImportPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ContextMenuPlugin)

namespace {

// Shared by a case and the coroutine that waits for the dialog. `done` is kept apart from `value`
// because a dialog closed without a choice leaves an invalid value, which alone would look like
// one still open.
struct Answer {
    bool done = false;
    QVariant value;
};

} // namespace

class QimportDialogTest : public QObject {
    Q_OBJECT
    std::unique_ptr<quonta_test::DuplicateDialogWindow> m_window;
    // One folder for the whole run: files written by one case are still there for the next, and
    // for the second language.
    QTemporaryDir m_dir;
    QString m_manifest;
    // The dialog holds this as a plain pointer. Members are destroyed in reverse order, which
    // would take the model before the window, so cleanup() resets both by hand.
    std::unique_ptr<QimportDialogModel> m_model;

    // The dialog's state for one case; it outlives the dialog, as in the window.
    QimportDialogModel &makeModel(QimportDialogOptions options = {})
    {
        // Replaces the model of an earlier call, so the returned reference holds until the next
        // makeModel() or cleanup().
        m_model = std::make_unique<QimportDialogModel>(dependencies(), std::move(options));
        return *m_model;
    }

    QQuickItem *item(const QString &name) { return quonta_test::waitForShownItem(m_window->window.get(), name); }
    void click(QQuickItem *target)
    {
        // A failed check returns from click() only: the failure is recorded, and the calling case
        // runs on to its own next check.
        QVERIFY(target);
        // Apart from the click before, so two clicks on different rows never read as a double click.
        QTest::mouseClick(m_window->window.get(), Qt::LeftButton, Qt::NoModifier,
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint(), 450);
    }
    std::shared_ptr<Answer> show(QimportDialogModel *model)
    {
        // Shared ownership, because the coroutine may still be waiting when the case has returned,
        // as when a check fails with the dialog open or the case drops the answer.
        auto answer = std::make_shared<Answer>();
        QVariantMap properties;
        properties.insert(QStringLiteral("model"), QVariant::fromValue(model));
        // The lambda captures nothing and takes all it needs as parameters. Parameters are copied
        // into the coroutine's frame, while captures would die with the temporary lambda at the
        // end of this statement, before the dialog answers.
        [](DialogHost *dialogs, QVariantMap properties, std::shared_ptr<Answer> answer) -> QCoro::Task<void> {
            answer->value = co_await dialogs->show(QStringLiteral("Quonta.AssetImport"), QStringLiteral("QimportDialog"), properties);
            // Set last, so a case that has waited for `done` can read `value` at once.
            answer->done = true;
        }(m_window->dialogs.get(), properties, answer);
        // QTRY_VERIFY leaves by a bare return, which a function returning a value cannot hold; the
        // void lambda gives it a place to return from. After a timeout show() still returns its
        // answer.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(quonta_test::popupOpened(m_window->window.get()), 5000); }();
        return answer;
    }
    QimportDialogModel::Dependencies dependencies()
    {
        QimportDialogModel::Dependencies deps;
        deps.texts = [this]() -> const AppLocalizations & { return m_window->ui.localization()->current(); };
        // Answers at once with no file dialog. m_manifest is read when the button is clicked, not
        // when the model is built.
        deps.chooseFile = [this]() -> QCoro::Task<std::optional<QString>> { co_return m_manifest; };
        deps.temporaryRoot = m_dir.path();
        return deps;
    }

private slots:
    // Global rows: each case runs once per language, so five cases make ten runs, each with its
    // own init() and cleanup().
    void initTestCase_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("fr") << "fr";
    }
    void init()
    {
        QFETCH_GLOBAL(QString, language);
        // A window of its own per case: nothing a closed dialog left behind reaches the next.
        m_window = std::make_unique<quonta_test::DuplicateDialogWindow>();
        const QString failure = m_window->open();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_window->ui.localization()->apply(language);
        m_manifest = m_dir.filePath(QStringLiteral("trip.qimport"));
        // Opening with WriteOnly empties an existing file, so a manifest rewritten by one case is
        // back to this content for the next.
        QFile file(m_manifest);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Folder "t" holds "d", "d" holds the unnamed "n", and "o" stands beside "t". The file is
        // flushed and closed when `file` goes out of scope, before the case begins.
        file.write(R"({"folders": [{"external_id": "t", "name": "Trip"}, {"external_id": "d", "name": "Day one", "parent_external_id": "t"},
                                   {"external_id": "n", "name": "", "parent_external_id": "d"}, {"external_id": "o", "name": "Outtakes"}],
                       "tags": ["sea", "sand"],
                       "assets": [{"path": "/p/1.png", "folder_external_ids": ["d"]}, {"path": "/p/2.png", "folder_external_ids": ["o"]}]})");
    }
    void cleanup()
    {
        // The closed dialog goes before its state does, as in the window.
        m_window.reset();
        m_model.reset();
    }

    void thePlainDialogPicksReviewsAndStarts()
    {
        QFETCH_GLOBAL(QString, language);
        QimportDialogModel &model = makeModel();
        const auto answer = show(&model);
        QQuickItem *start = item(QStringLiteral("qimportStartButton"));
        QVERIFY(start && !start->isEnabled());
        QVERIFY(testsupport::saveShot(m_window->window.get(), QStringLiteral("qimport-dialog-empty-%1.png").arg(language)));
        click(item(QStringLiteral("qimportSelectFile")));
        QTRY_VERIFY_WITH_TIMEOUT(model.countsKnown(), 5000);
        // "n" has an empty name and lies two levels down, yet it must have a row of its own.
        QVERIFY(item(QStringLiteral("qimportFolderRow_n")));
        // This manifest has no "smart_folders" entry, so the chip must be absent. An empty list is
        // another matter: theChipsCountInTheLanguage() expects "0 Tags" for one.
        QVERIFY(!quonta_test::shownItem(m_window->window->contentItem(), QStringLiteral("qimportChipSmartFolders")));
        QTRY_VERIFY_WITH_TIMEOUT(start->isEnabled(), 5000);
        // "Outtakes" left out by its check; the copy holds the rest.
        QQuickItem *outtakes = item(QStringLiteral("qimportFolderRow_o"));
        // The check's name carries no folder id, so it is looked up inside the row of "o".
        click(quonta_test::findItem(outtakes, QStringLiteral("qimportFolderCheck")));
        // The order counts too: parents come before their children.
        QTRY_COMPARE_WITH_TIMEOUT(model.folderTree()->selectedIds(), (QStringList{"t", "d", "n"}), 5000);
        QVERIFY(testsupport::saveShot(m_window->window.get(), QStringLiteral("qimport-dialog-tree-%1.png").arg(language)));
        // The modes lie below the folders: scrolled into view as a wheel would.
        QQuickItem *scroll = item(QStringLiteral("qimportScroll"));
        // The furthest scroll position is the content's height less the visible height: 900 of
        // content in a view of 500 gives 400.
        scroll->setProperty("contentY", scroll->property("contentHeight").toReal() - scroll->height());
        // The click point is worked out from the item's place in the scene, so the layout must be
        // up to date first.
        QVERIFY(QQuickTest::qWaitForPolish(m_window->window.get()));
        click(item(QStringLiteral("qimportModeManaged")));
        QTRY_COMPARE_WITH_TIMEOUT(model.importMode(), QStringLiteral("managed"), 5000);
        click(start);
        QTRY_VERIFY_WITH_TIMEOUT(answer->done, 5000);
        QCOMPARE(answer->value.toString(), QStringLiteral("started"));
        // With "o" left out, the request must name another file than the one picked.
        QVERIFY(model.request().args.path != m_manifest);
        QCOMPARE(model.request().args.importMode, QStringLiteral("managed"));
    }

    void anUnusableFileIsToldAndCannotStart()
    {
        QFETCH_GLOBAL(QString, language);
        const QString bad = m_dir.filePath(QStringLiteral("bad.qimport"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{ not json");
        // Closed by hand, since load() is called while `file` is still in scope and buffered bytes
        // might not be on disk yet.
        file.close();
        QimportDialogModel &model = makeModel({.manifestPath = bad});
        model.load(bad);
        const auto answer = show(&model);
        QQuickItem *problem = item(QStringLiteral("qimportProblem"));
        QVERIFY(problem);
        // Compared with the model's own text, so the check holds in both languages.
        QCOMPARE(problem->property("text").toString(), model.problem());
        QVERIFY(!item(QStringLiteral("qimportStartButton"))->isEnabled());
        QVERIFY(testsupport::saveShot(m_window->window.get(), QStringLiteral("qimport-dialog-unusable-%1.png").arg(language)));
        click(item(QStringLiteral("qimportCloseButton")));
        QTRY_VERIFY_WITH_TIMEOUT(answer->done, 5000);
        // Closing gives no answer at all, unlike "started" or "editSetup".
        QVERIFY(!answer->value.isValid());
    }

    // The chips name each kind by its count's form: none, one and several.
    void theChipsCountInTheLanguage()
    {
        QFETCH_GLOBAL(QString, language);
        QFile file(m_manifest);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(R"({"folders": [{"external_id": "t", "name": "Trip"}], "tags": [], "assets": [{"path": "/p/1.png"}],
                       "smart_folders": [{"name": "Big"}, {"name": "New"}]})");
        file.close();
        QimportDialogModel &model = makeModel({.manifestPath = m_manifest});
        model.load(m_manifest);
        show(&model);
        const QStringList chips{"qimportChipFolders", "qimportChipTags", "qimportChipAssets", "qimportChipSmartFolders"};
        // Zero shows the difference between the languages: French takes the singular, "0 tag", and
        // English the plural, "0 Tags".
        const QStringList expected = language == "fr" ? QStringList{"1 dossier", "0 tag", "1 ressource", "2 dossiers intelligents"}
                                                      : QStringList{"1 Folder", "0 Tags", "1 Asset", "2 Smart folders"};
        for (int i = 0; i < chips.size(); ++i) {
            QQuickItem *chip = item(chips[i]);
            QVERIFY2(chip, qPrintable(chips[i]));
            QCOMPARE(chip->property("label").toString(), expected[i]);
        }
        QVERIFY(testsupport::saveShot(m_window->window.get(), QStringLiteral("qimport-dialog-chips-%1.png").arg(language)));
    }

    // "Select .qimport File..." opens the window's file dialog over the review: it lists only
    // manifests (and folders), and Ctrl+L takes a typed path there, first a folder, then the file.
    void theFileDialogOverTheReviewListsManifestsAndTakesATypedPath()
    {
        QFETCH_GLOBAL(QString, language);
        // A folder of its own, beside files of other kinds and a sub-folder.
        const QString folder = m_dir.filePath(QStringLiteral("picker-") + language);
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/inside")));
        const QString manifest = folder + QStringLiteral("/trip.qimport");
        // QFile::copy does not overwrite, so the language in the folder's name keeps the second
        // run from failing here.
        QVERIFY(QFile::copy(m_manifest, manifest));
        // "trip.qimport.bak" holds the extension without ending in it, so a filter that merely
        // searched the name would let it through.
        for (const char *decoy : {"notes.txt", "photo.png", "archive.quontapack", "trip.qimport.bak"}) {
            QFile f(folder + QLatin1Char('/') + QLatin1String(decoy));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Built here because makeModel() uses dependencies() as they are, and their chooseFile
        // never opens a dialog.
        QimportDialogModel::Dependencies deps = dependencies();
        deps.chooseFile = [this] {
            return chooseImportFile(m_window->dialogs.get(), m_window->ui.localization()->current().fileFilterQimport());
        };
        m_model = std::make_unique<QimportDialogModel>(std::move(deps), QimportDialogOptions{});
        // The window's keyboard layer, as the app's window has it: keys go to the dialog on top.
        KeyLayerFilter::ensure(m_window->window.get());
        show(m_model.get());
        click(item(QStringLiteral("qimportSelectFile")));
        QVERIFY(item(QStringLiteral("fileChooserList")));
        // Keys go to the item with focus, so typing waits until there is one.
        QVERIFY(QTest::qWaitFor([&] { return quonta_test::popupOpened(m_window->window.get()) && m_window->window->activeFocusItem(); }, 5000));
        // Ctrl+A selects what the path field already holds, so the typed path replaces it.
        // toLatin1() gives 0 for a character outside Latin-1, so paths must keep to that range.
        auto typePath = [&](const QString &path) {
            QTest::keyClick(m_window->window.get(), Qt::Key_L, Qt::ControlModifier);
            QTest::keyClick(m_window->window.get(), Qt::Key_A, Qt::ControlModifier);
            for (const QChar c : path)
                QTest::keyClick(m_window->window.get(), c.toLatin1());
            QTest::keyClick(m_window->window.get(), Qt::Key_Return);
        };
        typePath(folder);
        // Walks the whole item tree for visible rows. The names are sorted, so the comparison does
        // not depend on the order shown.
        const auto listed = [&] {
            QStringList names;
            QList<QQuickItem *> pending{m_window->window->contentItem()};
            while (!pending.isEmpty()) {
                QQuickItem *i = pending.takeFirst();
                if (i->objectName() == QLatin1String("fileChooserRow") && i->isVisible())
                    names.append(i->property("name").toString());
                pending.append(i->childItems());
            }
            names.sort();
            return names;
        };
        QTRY_COMPARE_WITH_TIMEOUT(listed(), (QStringList{"inside", "trip.qimport"}), 5000);
        QVERIFY(testsupport::saveShot(m_window->window.get(), QStringLiteral("qimport-file-dialog-%1.png").arg(language)));
        typePath(manifest);
        QTRY_VERIFY_WITH_TIMEOUT(m_model->countsKnown(), 5000);
        QCOMPARE(m_model->shownPath(), manifest);
        // The copied manifest's four folders: t, d, n and o.
        QCOMPARE(m_model->folderCount(), 4);
    }

    void theAppImportStepOffersEdit()
    {
        QFETCH_GLOBAL(QString, language);
        QimportReview review;
        review.plan = {.sourcePath = QStringLiteral("/home/me/Photos.library"), .manifestPath = m_manifest,
                       .destinationParentPath = QStringLiteral("/home/me/Libraries"), .libraryName = QStringLiteral("Photos")};
        review.createNewLibrary = true;
        QimportDialogModel &model = makeModel(QimportDialogOptions::forReview(review, m_window->ui.localization()->current()));
        model.load(m_manifest);
        const auto answer = show(&model);
        QQuickItem *path = item(QStringLiteral("qimportFilePath"));
        QVERIFY(path);
        // The step shows the library being imported, not the manifest that was loaded for it.
        QCOMPARE(path->property("text").toString(), QStringLiteral("/home/me/Photos.library"));
        QVERIFY(item(QStringLiteral("qimportDestination")));
        QVERIFY(!quonta_test::shownItem(m_window->window->contentItem(), QStringLiteral("qimportClearFile")));
        QVERIFY(testsupport::saveShot(m_window->window.get(), QStringLiteral("qimport-dialog-app-step-%1.png").arg(language)));
        click(item(QStringLiteral("qimportEditDestination")));
        QTRY_VERIFY_WITH_TIMEOUT(answer->done, 5000);
        QCOMPARE(answer->value.toString(), QStringLiteral("editSetup"));
    }
};

QTEST_MAIN(QimportDialogTest)
#include "qimport_dialog_test.moc"
