// The import button and the import progress strip in an offscreen window: the pill's texts and
// its press, the import mode dialog, and for the strip what it draws for a running, a waiting and a
// failed queue in English and French, that it takes no space when idle, and that its close
// button empties the queue; a manifest's import from its first phase to its counts, worded in
// both languages. QUONTA_SHOT_DIR keeps pictures of each state.
#include "support/screenshots.h"
#include "widgets/file_problems.h"
#include "features/asset_import/import_progress_strip.h"
#include "localization/localization.h"
#include "scripted_engine.h"
#include "theme/theme_fonts.h"
#include "widgets/qml_dialog.h"
#include "widgets/window_ui.h"
#include "bridge/wait_for.h"
#include "features/asset_import/import_mode.h"
#include "features/asset_import/qimport_import.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

// Statically linked QML modules have to be named like this to end up in the program. Without them
// the imports in the host window's QML would not resolve.
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetImportPlugin)

class ImportProgressBarTest : public QObject {
    Q_OBJECT
    WindowUi m_ui{WindowUi::Dependencies{}};
    // Declared before the window so that it is destroyed after it: the window is created by this
    // engine.
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    ScriptedEngine m_scripted;
    DuplicateResolverNotifier m_duplicates;
    // The source points to the queue and the strip to the source. Members are destroyed in reverse
    // order, so this order takes each one down before what it points to.
    std::unique_ptr<ImportQueueNotifier> m_queue;
    std::unique_ptr<ImportQueueStripSource> m_source;
    std::unique_ptr<ImportProgressStrip> m_strip;
    // Owned by the window, like everything item() finds.
    QQuickItem *m_bar = nullptr;
    std::unique_ptr<DialogHost> m_dialogs;

    // By object name in the visual tree.
    QQuickItem *item(const char *name)
    {
        // Searches level by level, so of two items with the same name the one nearer the root is
        // found. The result is null while the item does not exist, which lets a test wait for it
        // to appear or go.
        QList<QQuickItem *> pending{m_window->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *i = pending.takeFirst();
            if (i->objectName() == QLatin1String(name))
                return i;
            pending.append(i->childItems());
        }
        return nullptr;
    }
    // Needs an item that is already in the tree. For one that is created later, wait on item()
    // first.
    QString text(const char *name) { return item(name)->property("text").toString(); }

    void shoot(const QString &name)
    {
        QVERIFY(testsupport::saveShot(m_window.get(), QStringLiteral("import-strip-%1.png").arg(name)));
    }

private slots:
    void initTestCase()
    {
        registerThemeFonts();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        m_ui.provideTo(m_engine);
        // The queue gets the test's own duplicate slot, so that a test can answer an open question
        // through m_duplicates.
        m_queue = std::make_unique<ImportQueueNotifier>(m_scripted.dependencies(&m_duplicates));
        m_source = std::make_unique<ImportQueueStripSource>(m_queue.get());
        Localization *language = m_ui.localization();
        // The language is looked up on each call and not stored, so a later apply() changes the
        // words without building the queue or the strip again.
        m_queue->setTexts([language]() -> const AppLocalizations & { return language->current(); });
        m_strip = std::make_unique<ImportProgressStrip>([language]() -> const AppLocalizations & { return language->current(); });
        // Text already on show does not change by itself when the language does, so the strip is
        // told to word it again.
        connect(language, &Localization::changed, m_strip.get(), &ImportProgressStrip::refresh);
        m_strip->setSource(ImportProgressStrip::Slot::importQueue, m_source.get());
        // m_dialogs is still empty at this point. Capturing this and reading the member when the
        // viewer is called makes that work.
        m_strip->setProblemViewer([this, language](QString title, FileProblems problems) {
            showFileProblems(m_dialogs.get(), language->current(), std::move(title), std::move(problems));
        });

        QQmlComponent host(&m_engine);
        // The strip starts as null and is reached through the alias, because the C++ object is
        // handed over after the window has been created.
        host.setData(R"(
            import QtQuick
            import Quonta.Widgets
            import Quonta.AssetImport
            Window {
                property alias strip: bar.strip
                width: 720; height: 480; visible: true
                QuontaAppBackdrop { anchors.fill: parent }
                ImportButton { objectName: "button"; folderId: "f1"; x: 16; y: 16 }
                ImportProgressBar { id: bar; objectName: "bar"; strip: null; anchors { left: parent.left; right: parent.right; bottom: parent.bottom } }
            })", QUrl(QStringLiteral("qrc:/test/Host.qml")));
        m_window.reset(qobject_cast<QQuickWindow *>(host.create()));
        // create() gives null when the QML has an error, and the message then carries the engine's
        // reason.
        QVERIFY2(m_window, qPrintable(host.errorString()));
        m_window->setProperty("strip", QVariant::fromValue(m_strip.get()));
        m_bar = item("bar");
        QVERIFY(m_bar);
        m_dialogs = std::make_unique<DialogHost>(DialogHost::Dependencies{.overlay = [this] { return m_bar; }, .responder = {}, .preferences = {}});
        // Clicks and pictures need a window that is really on show, so the setup does not end
        // before that.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void statesInBothLanguages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("fr") << "fr";
    }

    void statesInBothLanguages()
    {
        QFETCH(QString, language);
        m_ui.localization()->apply(language);
        const AppLocalizations &texts = m_ui.localization()->current();
        // Both languages run through the same window and queue, so each row relies on the one
        // before it having left the bar hidden and the queue empty.
        QCOMPARE(m_bar->height(), 0.0);
        QVERIFY(!m_bar->isVisible());

        // Two running jobs at 0.2 and 0.6.
        m_queue->queueFiles({"/in/a.png"}, ImportMode::managed);
        m_queue->queueFiles({"/in/b.png"}, ImportMode::managed);
        // The streams of earlier rows stay in the list, so the two new ones are counted from the
        // end: 0 and 1 in the first row, 2 and 3 in the second.
        const int first = m_scripted.streams.size() - 2;
        m_scripted.streams[first].stream->addValue(items::progress(0.2, QStringLiteral("a.png")));
        m_scripted.streams[first + 1].stream->addValue(items::progress(0.6, QStringLiteral("b.png")));
        // The strip shows the mean of the running jobs, (0.2 + 0.6) / 2 = 0.4, and names the first
        // job's file.
        QTRY_COMPARE(text("importStripPercent"), "40%");
        QVERIFY(m_bar->height() > 0);
        QCOMPARE(text("importStripTitle"), fillMessage(texts.importStripImporting(), {{"count", "2"}}));
        QCOMPARE(text("importStripDetail"), "a.png");
        QVERIFY(item("importStripBar")->isVisible());
        shoot(language + "-running");

        // A duplicate waits for the user: the pause sign, no percentage and no bar.
        m_scripted.streams[first].stream->addValue(items::duplicate("x", "/in/a.png", "h"));
        QTRY_COMPARE(text("importStripDetail"), texts.importStripWaiting());
        QVERIFY(!item("importStripPercent")->isVisible());
        QVERIFY(!item("importStripBar")->isVisible());
        shoot(language + "-waiting");

        // The question is answered; then the second job fails: the title and detail tell it.
        m_duplicates.cancelOpen();
        // The first job must have left its waiting state before the second one fails, since
        // waiting has its own detail text.
        QTRY_VERIFY(text("importStripDetail") != texts.importStripWaiting());
        m_scripted.streams[first + 1].stream->addValue(items::importError(QStringLiteral("/in/b.png")));
        m_scripted.streams[first + 1].stream->end();
        QTRY_COMPARE(text("importStripTitle"), texts.importStripFailed());
        // The summary counts the failed job's single file, 0 done of 1 and 1 failed. The first
        // job, whose stream is still open, is not in it.
        const QString summary = texts.importFilesDone(0, {{"total", "1"}}) + QStringLiteral(" · ") + texts.fileProblemsFailedCount(1);
        QCOMPARE(text("importStripDetail"), summary);
        shoot(language + "-failed");

        // Its count opens to the file and its reason, in the window's language.
        QQuickItem *details = item("importStripDetails");
        QVERIFY(details && details->isVisible());
        QCOMPARE(details->property("label").toString(), texts.fileProblemsDetails());
        // Layouts place their items in the polish step. Without this wait the click could go to
        // where the button was before the details appeared.
        QVERIFY(QQuickTest::qWaitForPolish(m_window.get()));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier,
                          details->mapToScene(QPointF(details->width() / 2, details->height() / 2)).toPoint());
        QTRY_VERIFY(item("fileProblemsList"));
        QCOMPARE(text("fileProblemsTitle"), summary);
        QTRY_COMPARE(item("fileProblemsList")->property("count").toInt(), 1);
        shoot(language + "-failed-details");
        QQuickItem *closeList = item("fileProblemsClose");
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier,
                          closeList->mapToScene(QPointF(closeList->width() / 2, closeList->height() / 2)).toPoint());
        QTRY_VERIFY(!item("fileProblemsList"));

        // Close: the engine is asked to stop and the strip goes at once.
        QVERIFY(QQuickTest::qWaitForPolish(m_window.get()));
        QQuickItem *close = item("importStripClose");
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier,
                          close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint());
        QTRY_VERIFY(!m_bar->isVisible());
        QVERIFY(m_queue->state().isEmpty());
        // The first job's stream was never ended, so there is still something for the engine to
        // stop when the strip is closed.
        QVERIFY(m_scripted.calls.contains("cancel"));
        QCOMPARE(m_bar->height(), 0.0);
    }

    void manifestImportInBothLanguages_data() { statesInBothLanguages_data(); }

    // A manifest's import as the engine reports it: each phase and the final counts read in the
    // user's language, never in the engine's English.
    void manifestImportInBothLanguages()
    {
        QFETCH(QString, language);
        m_ui.localization()->apply(language);
        const AppLocalizations &texts = m_ui.localization()->current();
        PackImportProgressNotifier progress;
        // There is nothing to cancel in this test, so the cancel function is left empty. The
        // source kind is what selects the manifest's wording.
        PackImportStripSource source(&progress, {}, nullptr, PackImportStripSource::Source::manifest);
        m_strip->setSource(ImportProgressStrip::Slot::qimportImport, &source);
        // As the run starts it: shown, before the engine's first event.
        progress.update({.isVisible = true, .state = QStringLiteral("Starting..."), .message = texts.qimportImportPreparing()});
        // The messages are the engine's English lines, so passing them through would fail in the
        // French row. The final counts 1, 2 and 0 cover singular, plural and zero.
        const std::pair<const char *, QString> steps[] = {
            {R"({"type": "ImportProgress", "state": "checking", "progress": 0, "message": "Reading the manifest"})", texts.qimportReadingManifest()},
            {R"({"type": "ImportProgress", "state": "importing", "progress": 0.5, "message": "Importing assets"})", texts.qimportImportingAssets()},
            {R"({"type": "ImportProgress", "state": "done", "progress": 1, "message": "1 imported, 2 skipped, 0 failed",
                 "imported": 1, "skipped": 2, "failed": 0})",
             language == "fr" ? QStringLiteral("1 importé, 2 ignorés, 0 échec") : QStringLiteral("1 imported, 2 skipped, 0 failed")},
        };
        for (const auto &[event, detail] : steps) {
            // Each event is applied to the state the last one left, as in a real run. The result
            // may be empty for text that cannot be used; these three are well formed, so it is
            // read directly.
            progress.update(*QimportImport::applyEvent(progress.state(), QString::fromUtf8(event)));
            QTRY_COMPARE(text("importStripDetail"), detail);
            QCOMPARE(text("importStripTitle"), texts.qimportDialogTitle());
            if (progress.state().state == QLatin1String("importing"))
                shoot(language + "-manifest-running");
        }
        shoot(language + "-manifest-done");
        // The strip keeps a pointer to the source, which is local to this test, so it must be
        // taken out before the function ends. It also leaves the bar hidden for the next row.
        m_strip->setSource(ImportProgressStrip::Slot::qimportImport, nullptr);
        QTRY_VERIFY(!m_bar->isVisible());
    }

    void importButton_data() { statesInBothLanguages_data(); }

    // The pill asks for the menu as soon as the pointer goes down, with its folder.
    void importButton()
    {
        QFETCH(QString, language);
        m_ui.localization()->apply(language);
        QCOMPARE(text("importButtonLabel"), m_ui.localization()->current().importButtonLabel());
        QObject *button = item("button");
        // The text form of the signal is looked up by name at run time, so the test needs no C++
        // type for the button.
        QSignalSpy asked(button, SIGNAL(menuRequested(QPointF, QString)));
        QVERIFY(QQuickTest::qWaitForPolish(m_window.get()));
        QQuickItem *pill = item("importButtonPill");
        QVERIFY(pill->width() > 40);
        shoot(language + "-button");
        // Just the press is sent before the count is checked. A button that reacted to the full
        // click would not have asked yet and would fail here.
        QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, pill->mapToScene(QPointF(10, 10)).toPoint());
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.first().at(1).toString(), "f1");
        // Lets the button go again, so that the next test does not start with the mouse held down.
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier, pill->mapToScene(QPointF(10, 10)).toPoint());
    }
    void importModeDialog_data() { statesInBothLanguages_data(); }

    // The dialog over the window: the folder choice shows for folder imports, the picked option
    // and boxes come back.
    void importModeDialog()
    {
        QFETCH(QString, language);
        m_ui.localization()->apply(language);
        // No responder is given, so the real dialog opens in the window instead of a scripted
        // answer.
        DialogHost dialogs({.overlay = [this] { return m_window->contentItem(); }, .responder = {}});
        // Two layers: the outer one is filled when the dialog has closed, the inner one is empty
        // if it was cancelled.
        std::optional<std::optional<ImportModeDialogResult>> result;
        // The pointers are passed as arguments because a coroutine copies its arguments into its
        // own frame. Captures would live in this temporary lambda, which is gone while the dialog
        // is still open.
        [](DialogHost *dialogs, std::optional<std::optional<ImportModeDialogResult>> *result) -> QCoro::Task<void> {
            auto showing = showImportModeDialog(*dialogs, true, true);
            *result = co_await showing;
        }(&dialogs, &result);
        QTRY_VERIFY(item("referencedOption") && item("referencedOption")->isVisible());
        QVERIFY(item("createFolderBox")->isVisible());
        QVERIFY(QQuickTest::qWaitForPolish(m_window.get()));
        shoot(language + "-mode-dialog");
        // The order matters, since the last click confirms and closes the dialog. The name
        // "importButton" belongs to the dialog; the pill in the host window is called "button".
        for (const char *name : {"referencedOption", "rememberBox", "importButton"}) {
            QQuickItem *target = item(name);
            QVERIFY(QQuickTest::qWaitForPolish(m_window.get()));
            QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier,
                              target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
        }
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->has_value());
        QCOMPARE(toString((*result)->mode), toString(ImportMode::referenced));
        QVERIFY((*result)->rememberChoice);
        // This box was shown but not clicked, so it returns the true it was opened with.
        QVERIFY((*result)->createFolder);
    }
};

// Unlike a test without windows, this one needs the full GUI application for its window and mouse
// events.
QTEST_MAIN(ImportProgressBarTest)
#include "import_progress_bar_test.moc"
