// The pack screens as a user sees them, in both languages: the import menu's pack row and its
// conversion of another application's library, the import question, and the wait while a pack
// is written, which closes when the export ends and not before, whatever the user clicks.
#include "localization/app_localizations.h"
#include "localization/localization.h"
#include "offscreen_stage.h"
#include "widgets/export_service.h"
#include "widgets/qml_dialog.h"

#include <QTest>

// Plays a user at one offscreen window: each test sets the language, starts a coroutine that shows
// a popup, finds its items by object name, and clicks or presses keys until the coroutine resumes.
// The coroutine reports back by writing to locals of the test, which the test polls while the
// event loop runs. The window and the dialog host are shared by all tests, so initTestCase has to
// open the stage first and a test closes what it opened before the next one starts.
class PackScreensTest : public QObject {
    Q_OBJECT
    OffscreenStage m_stage;
    // The overlay is a callback because the stage item is still null while the members are
    // constructed; it exists only after open().
    DialogHost m_dialogs{{.overlay = [this] { return m_stage.stage(); }}};

    // Popups and their rows are reached through the visual tree only.
    QQuickItem *find(const char *name) const
    {
        // A depth-first walk with its own list of items still to visit, from the content item that
        // holds everything drawn in the window.
        QList<QQuickItem *> pending{m_stage.window()->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeLast();
            // Requiring visibility lets QTRY_VERIFY(find(...)) wait until an item is really shown,
            // and keeps a hidden item of the same name from being returned first.
            if (item->isVisible() && item->objectName() == QLatin1String(name))
                return item;
            pending.append(item->childItems());
        }
        // Null means "not there yet" to the polling callers; those that use the pointer at once do
        // so after a wait has found the item.
        return nullptr;
    }

    // The import menu at the window's corner; `answer` and `done` are set once it answered.
    QCoro::Task<void> showImportMenu(QVariant &answer, bool &done)
    {
        auto menu = m_dialogs.show(QStringLiteral("Quonta.Widgets"), QStringLiteral("ImportMenu"),
                                   {{QStringLiteral("position"), QPointF(40, 40)}});
        // The answer is stored before `done` is set, so a test that sees `done` can read it. Both
        // are references, so the caller's locals have to live until the menu has answered.
        answer = co_await menu;
        done = true;
    }

private slots:
    // When this fails Qt Test runs none of the test functions, which all rely on a non-null stage
    // and window.
    void initTestCase() { QVERIFY(m_stage.open(QSize(760, 560))); }

    void importMenuOffersPacks_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("label");
        // Column names and types have to match the QFETCH calls below. Plain literals streamed
        // into a QString column are read as UTF-8, so accented labels compare correctly.
        QTest::addColumn<QString>("manifestLabel");
        QTest::newRow("en") << "en" << "Import Quonta Pack" << "Universal Import (.qimport)";
        QTest::newRow("fr") << "fr" << "Importer un pack Quonta" << "Importation universelle (.qimport)";
    }
    void importMenuOffersPacks()
    {
        QFETCH(QString, language);
        QFETCH(QString, label);
        QFETCH(QString, manifestLabel);
        // Applied before the menu is made, so the labels are read in the row's language.
        m_stage.ui().localization()->apply(language);
        bool done = false;
        QVariant answer;
        // Runs up to the co_await and returns with the menu still pending; the waits below drive
        // the event loop that opens it.
        auto showing = showImportMenu(answer, done);
        QTRY_VERIFY(find("importMenuPack"));
        QCOMPARE(find("importMenuPack")->property("label").toString(), label);
        QVERIFY(find("importMenuQimport"));
        QCOMPARE(find("importMenuQimport")->property("label").toString(), manifestLabel);
        m_stage.shoot(QStringLiteral("pack-import-menu-") + language);
        // mouseClick takes window coordinates, so the point is mapped from the row: 20 pixels in
        // from its left edge and halfway down, (20, 15) for a row 30 high.
        const QPointF centre = find("importMenuPack")->mapToScene(QPointF(20, find("importMenuPack")->height() / 2));
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, centre.toPoint());
        QTRY_VERIFY(done);
        QCOMPARE(answer.toString(), QStringLiteral("quontapack"));
    }

    // The menu's last row opens the applications a library can be converted from; the one row
    // there answers "import_eagle".
    void importMenuConvertsAnotherApplicationsLibrary_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("appLabel");
        QTest::newRow("en") << "en" << "Convert Existing Library..." << "Convert Eagle Library";
        QTest::newRow("fr") << "fr" << "Convertir une bibliothèque existante..." << "Convertir une bibliothèque Eagle";
    }
    void importMenuConvertsAnotherApplicationsLibrary()
    {
        QFETCH(QString, language);
        QFETCH(QString, label);
        QFETCH(QString, appLabel);
        m_stage.ui().localization()->apply(language);
        bool done = false;
        QVariant answer;
        auto showing = showImportMenu(answer, done);
        QTRY_VERIFY(find("importMenuFromApp"));
        QCOMPARE(find("importMenuFromApp")->property("label").toString(), label);
        QQuickItem *row = find("importMenuFromApp");
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, row->mapToScene(QPointF(20, row->height() / 2)).toPoint());
        QTRY_VERIFY(find("importMenuEagle"));
        QCOMPARE(find("importMenuEagle")->property("label").toString(), appLabel);
        // Opening the list of applications is not an answer yet: the coroutine must still be
        // suspended here.
        QVERIFY(!done);
        m_stage.shoot(QStringLiteral("import-menu-from-app-") + language);
        QQuickItem *eagle = find("importMenuEagle");
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, eagle->mapToScene(QPointF(20, eagle->height() / 2)).toPoint());
        QTRY_VERIFY(done);
        QCOMPARE(answer.toString(), QStringLiteral("import_eagle"));
    }

    void importQuestionAndExportWait_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("fr") << "fr";
    }
    void importQuestionAndExportWait()
    {
        QFETCH(QString, language);
        m_stage.ui().localization()->apply(language);
        // Fetched after apply(), and the language stays the same until the test ends, so one
        // reference serves both dialogs and the comparison.
        const AppLocalizations &t = Localization::textsFor(m_stage.stage());
        QVariantMap question{{QStringLiteral("title"), t.packImportConfirmTitle()},
                             {QStringLiteral("message"), QStringLiteral("Photos.quontapack\n1.5 MB\n\n") + t.packImportQuestion()},
                             {QStringLiteral("confirmLabel"), t.packImportConfirm()},
                             {QStringLiteral("cancelLabel"), t.packImportCancel()},
                             {QStringLiteral("isDestructive"), false}};
        // Records only that the dialog closed; the value it answered with is dropped by the
        // co_await.
        bool asked = false;
        // The closure outlives its coroutine.
        const auto askingBody = [&]() -> QCoro::Task<void> {
            auto dialog = m_dialogs.show(QStringLiteral("Quonta.Widgets"), QStringLiteral("GlassConfirmationDialog"), question);
            co_await dialog;
            asked = true;
        };
        auto asking = askingBody();
        QTRY_VERIFY(find("confirmButton"));
        m_stage.shoot(QStringLiteral("pack-import-question-") + language);
        QTest::keyClick(m_stage.window(), Qt::Key_Escape);
        QTRY_VERIFY(asked);

        // The dialog gets a pointer to this local, so it has to be closed before the test returns;
        // the last wait sees to that.
        ExportWait activity;
        bool closed = false;
        const QVariantMap wait{{QStringLiteral("title"), t.packExportProgress()},
                               {QStringLiteral("message"), t.packExportPleaseWait()},
                               {QStringLiteral("activity"), QVariant::fromValue<QObject *>(&activity)}};
        // The closure outlives its coroutine.
        const auto waitingBody = [&]() -> QCoro::Task<void> {
            auto dialog = m_dialogs.show(QStringLiteral("Quonta.Widgets"), QStringLiteral("PackExportProgressDialog"), wait);
            co_await dialog;
            closed = true;
        };
        auto waiting = waitingBody();
        QTRY_VERIFY(find("packExportProgressTitle"));
        QCOMPARE(find("packExportProgressTitle")->property("text").toString(), t.packExportProgress());
        m_stage.shoot(QStringLiteral("pack-export-wait-") + language);
        // Two ways a user might try to dismiss the wait: Escape, and a click near the window's
        // corner.
        QTest::keyClick(m_stage.window(), Qt::Key_Escape);
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, QPoint(5, 5));
        // Gives a wrongly accepted dismissal time to resume the coroutine. Checked at once,
        // `closed` could be false merely because the event loop had not run.
        QTest::qWait(100);
        QVERIFY(!closed);
        // The end of the export is the one thing that may close the dialog, and nobody has to
        // click for it.
        activity.setRunning(false);
        QTRY_VERIFY(closed);
    }
};

QTEST_MAIN(PackScreensTest)
#include "pack_screens_test.moc"
