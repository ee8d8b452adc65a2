// The import strip's export row drawn offscreen over scripted engine calls: a running export
// with its stage, counts and the item under way; one finished with a library save to retry; one
// whose read failed, with its retry. Pictures of each in English and French.
#include "application/export_activity.h"
#include "features/asset_import/import_progress_strip.h"
#include "localization/localization.h"
#include "scripted_export.h"
#include "support/scene_items.h"
#include "support/screenshots.h"
#include "theme/theme_fonts.h"
#include "ui/export_flow.h"
#include "widgets/window_ui.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Follows one export through the strip, from running to finished to a failed retry. The controller
// asks the scripted repository, answer() replies, the activity adopts the controller, and the
// source made from the activity feeds the strip that the QML bar shows. Time is a manual clock, so
// the next read comes when the test fires it. The steps of the single test build on each other and
// cannot be reordered. initTestCase() builds the chain from the activity to the window, and
// cleanupTestCase() takes it down from the strip back to the activity.
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetImportPlugin)

using namespace ExportConversion;
using namespace ExportConversion::Scripted;

// The window is declared after the engine that created its content, so it is destroyed first.
class ExportStripViewTest : public QObject {
    Q_OBJECT
    WindowUi m_ui{WindowUi::Dependencies{}};
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    ScriptedRepository m_repository;
    // Borrowed: the clock itself is moved into the controller, so this pointer is good only while
    // the controller lives.
    ManualClock *m_clock = nullptr;
    std::unique_ptr<ExportActivity> m_activity;
    std::unique_ptr<ImportStripSource> m_source;
    std::unique_ptr<ImportProgressStrip> m_strip;
    // Not deleted by this class; the test hands it to the activity with adopt().
    ExportController *m_controller = nullptr;

    QQuickItem *item(const char *name) { return quonta_test::findItem(m_window->contentItem(), QString::fromLatin1(name)); }
    // Reads the property straight from the found item, so the name has to exist in the window's
    // tree.
    QString text(const char *name) { return item(name)->property("text").toString(); }
    void shoot(const QString &name)
    {
        for (const char *language : {"en", "fr"}) {
            m_ui.localization()->apply(QString::fromLatin1(language));
            QVERIFY(testsupport::saveShot(m_window.get(), QStringLiteral("export-strip-%1-%2.png").arg(name, QString::fromLatin1(language))));
        }
        // The text checks after a picture are in English.
        m_ui.localization()->apply(QStringLiteral("en"));
    }
    // The step now waiting answered; the strip redrawn after it.
    void answer(ExportSnapshot snapshot)
    {
        m_repository.last().reply(std::move(snapshot));
        // Waits until the controller has taken the reply in, so the next step does not run into
        // one still under way.
        QTRY_VERIFY(!m_controller->busy());
    }

private slots:
    void initTestCase()
    {
        registerThemeFonts();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        // Has to come before the component is created, since its content is built with what the
        // engine provides.
        m_ui.provideTo(m_engine);
        Localization *language = m_ui.localization();
        m_activity = std::make_unique<ExportActivity>();
        m_source.reset(makeExportStripSource(m_activity.get(), nullptr));
        // The texts are fetched at each call, so the strip gets those of the language in use at
        // that moment.
        m_strip = std::make_unique<ImportProgressStrip>([language]() -> const AppLocalizations & { return language->current(); });
        // A language change has to make the strip renew its texts; the French pictures depend on
        // this.
        connect(language, &Localization::changed, m_strip.get(), &ImportProgressStrip::refresh);
        m_strip->setSource(ImportProgressStrip::Slot::exportConversion, m_source.get());
        QQmlComponent host(&m_engine);
        // The bar starts with a null strip, and the root's alias lets the test put the C++ object
        // in after creation.
        host.setData(R"(
            import QtQuick
            import Quonta.Widgets
            import Quonta.AssetImport
            Window {
                property alias strip: bar.strip
                width: 720; height: 200; visible: true
                QuontaAppBackdrop { anchors.fill: parent }
                ImportProgressBar { id: bar; objectName: "bar"; strip: null; anchors { left: parent.left; right: parent.right; bottom: parent.bottom } }
            })", QUrl(QStringLiteral("qrc:/test/Host.qml")));
        m_window.reset(qobject_cast<QQuickWindow *>(host.create()));
        // If the QML does not load, the cast gives null and the component's own error is printed.
        QVERIFY2(m_window, qPrintable(host.errorString()));
        m_window->setProperty("strip", QVariant::fromValue(m_strip.get()));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        // Calls are left open when the test stops early; they are failed while the objects waiting
        // for them still exist.
        for (const auto &c : m_repository.calls)
            if (!c->answered)
                c->fail(QStringLiteral("test over"));
        // Each object goes before the one it was given: the strip reads the source, and the source
        // reads the activity.
        m_strip.reset();
        m_source.reset();
        m_activity.reset();
        QCoreApplication::processEvents();
    }

    void runningFinishedAndFailed()
    {
        auto clock = std::make_unique<ManualClock>();
        // Taken before the move, after which the local pointer is empty.
        m_clock = clock.get();
        m_controller = new ExportController(m_repository, std::move(clock));
        m_controller->prepare({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("/out"), {});
        // Answers the prepare. Neither item is excluded, so start() can follow without a review.
        answer(plan({entry("pending", "a"), entry("pending", "b")}));
        m_controller->start();
        ExportEntry first = entry("succeeded", "a");
        first.name = QStringLiteral("harbour.jpg");
        ExportEntry second = entry("processing", "b");
        second.name = QStringLiteral("portrait.jpg");
        ExportSnapshot running = job({first, second});
        running.processingProgress = 0.5;
        // Answers the start with a job already under way.
        answer(running);
        m_activity->adopt(m_controller, {});
        QTRY_COMPARE(text("importStripTitle"), QStringLiteral("Processing"));
        // One item is completed and the other half done: (1 + 0.5) / 2 is 75%.
        QCOMPARE(text("importStripPercent"), QStringLiteral("75%"));
        QCOMPARE(text("importStripDetail"), QStringLiteral("1 / 2 completed · 1 exported · 0 failed · portrait.jpg"));
        // There is nothing to retry while the export runs.
        QVERIFY(!item("importStripRetry")->isVisible());
        shoot(QStringLiteral("running"));

        // Finished, one library save refused as a duplicate: kept, with the saves' retry.
        QVERIFY(m_clock->fire());
        // The export of this item succeeded and only its library save was refused, so retrying
        // concerns the save, not the conversion.
        ExportEntry duplicate = entry("succeeded", "b", "duplicate");
        duplicate.name = QStringLiteral("portrait.jpg");
        // This answers the read that the fired clock set off.
        answer(job({first, duplicate}, true));
        QTRY_COMPARE(text("importStripTitle"), QStringLiteral("Export results"));
        QVERIFY(item("importStripRetry")->isVisible());
        shoot(QStringLiteral("done-retry"));

        // The retry's read fails: the error is the note, and Retry reads again.
        m_strip->retry();
        // The retry names b alone; a has no refused save and is left out.
        QCOMPARE(m_repository.last().what, QStringLiteral("retry job b duplicate"));
        m_repository.last().fail(QStringLiteral("Export job not found: job"));
        QTRY_VERIFY(!m_controller->busy());
        // The error is added behind the usual counts, so only the end of the text is compared.
        QTRY_VERIFY(text("importStripDetail").endsWith(QStringLiteral(" · Export job not found: job")));
        // After a failed read the button has to remain, or the user could not ask again.
        QVERIFY(item("importStripRetry")->isVisible());
        shoot(QStringLiteral("failed"));
        // Close drops it; the strip goes.
        m_strip->close();
        QTRY_VERIFY(!item("bar")->isVisible());
    }
};

QTEST_MAIN(ExportStripViewTest)
#include "export_strip_view_test.moc"
