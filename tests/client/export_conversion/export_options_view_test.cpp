// The options dialog drawn in an offscreen window over scripted engine calls: a tile chooses the
// format, Export asks for the plan, a plan with an unavailable item shows its review, a failed
// step its error, and Close answers. Pictures in English and French: wide, narrow, review,
// busy, error.
#include "../widgets/offscreen_stage.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"
#include "scripted_export.h"
#include "support/scene_items.h"
#include "ui/export_options_state.h"
#include "widgets/qml_dialog.h"

#include <QtQml/qqmlextensionplugin.h>

// Opens the export dialog in an offscreen window and plays the engine's part by hand. show()
// builds a state over the test's repository and hands it to the dialog host; a click or a state
// call then leads to a recorded repository call, which the test answers through last() with a plan
// or a failure. The stage and the dialog host are made once and shared, so a test that changes
// window size or language relies on that being put back. cleanup() answers open calls, closes the
// dialog and drops the state, in that order, before init() replaces the repository.
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ExportConversionPlugin)

using namespace ExportConversion;
using namespace ExportConversion::Scripted;


// Members are destroyed in reverse order, so the stage outlives the dialog host, whose overlay
// function asks for it.
class ExportOptionsViewTest : public QObject {
    Q_OBJECT
    OffscreenStage m_stage;
    std::unique_ptr<DialogHost> m_dialogs;
    std::unique_ptr<ScriptedRepository> m_repository;
    std::unique_ptr<ExportOptionsState> m_state;
    // Set by the coroutine in show() once the dialog has been answered; cleanup() reads it to tell
    // whether the dialog still has to be closed.
    bool m_answered = false;

    void show(QList<Asset> assets = {exportAsset("a", QStringLiteral("harbour at dusk.png"), "image/png", 4000, 3000),
                                     exportAsset("b", QStringLiteral("portrait.jpg"), "image/jpeg", 1200, 1600),
                                     exportAsset("c", QStringLiteral("loop.webp"), "image/webp", 400, 400, true)})
    {
        m_answered = false;
        ExportOptionsState::Dependencies deps;
        deps.assets = std::move(assets);
        deps.destination = QStringLiteral("/home/someone/Downloads/exports");
        QQuickItem *stage = m_stage.stage();
        // Looked up at each call instead of once, so the texts can follow the language that
        // shoot() applies.
        deps.texts = [stage]() -> const AppLocalizations & { return Localization::textsFor(stage); };
        ScriptedRepository *repository = m_repository.get();
        // The pointer is taken when show() runs, so the repository has to stay in place while this
        // state can still make or use a controller.
        deps.makeController = [repository] { return new ExportController(*repository, std::make_unique<ManualClock>()); };
        m_state = std::make_unique<ExportOptionsState>(std::move(deps));
        QVariantMap properties;
        properties.insert(QStringLiteral("state"), QVariant::fromValue(m_state.get()));
        // The lambda captures nothing: the closure is gone at the end of this statement, while
        // parameters are copied into the coroutine and live as long as it does. The task isn't
        // kept either; the coroutine goes on by itself and resumes when the dialog is answered.
        [](ExportOptionsViewTest *self, QVariantMap properties) -> QCoro::Task<void> {
            auto showing = self->m_dialogs->show(QStringLiteral("Quonta.ExportConversion"), QStringLiteral("ExportOptionsDialog"), properties);
            co_await showing;
            self->m_answered = true;
        }(this, properties);
        QVERIFY(quonta_test::waitForShownItem(m_stage.window(), QStringLiteral("exportDialogTitle")));
        QTRY_VERIFY(quonta_test::popupOpened(m_stage.window()));
    }
    void shoot(const QString &name)
    {
        // One call gives two pictures, for instance export-dialog-review-en and
        // export-dialog-review-fr.
        for (const char *language : {"en", "fr"}) {
            m_stage.ui().localization()->apply(QString::fromLatin1(language));
            m_stage.shoot(QStringLiteral("export-dialog-%1-%2").arg(name, QString::fromLatin1(language)));
        }
        // Back to English, because later checks compare English sentences.
        m_stage.ui().localization()->apply(QStringLiteral("en"));
    }
    void click(const QString &name)
    {
        QQuickItem *item = quonta_test::waitForShownItem(m_stage.window(), name);
        QVERIFY2(item, qPrintable(name));
        // Layout has to settle first, or the centre could be worked out from a position the item
        // is about to leave.
        QVERIFY(QQuickTest::qWaitForPolish(m_stage.window()));
        quonta_test::clickCentre(m_stage.window(), item);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_stage.open(QSize(1100, 780)));
        m_dialogs = std::make_unique<DialogHost>(DialogHost::Dependencies{.overlay = [this] { return m_stage.stage(); }});
    }

    // A new repository starts with no calls, which lets the tests compare asked() as a whole list.
    void init() { m_repository = std::make_unique<ScriptedRepository>(); }

    void cleanup()
    {
        // Some tests end with a call still open, such as the start in the first one. Failing it
        // here lets the dialog become closable below.
        for (const auto &c : m_repository->calls)
            if (!c->answered)
                c->fail(QStringLiteral("test over"));
        // Skipped where the test has closed the dialog itself, as the failed step does with the
        // close icon.
        if (!m_answered) {
            // A start under way keeps the dialog open until the engine answered.
            QTRY_VERIFY(m_state->form().closable);
            click(QStringLiteral("exportDialogClose"));
        }
        QTRY_VERIFY(m_answered);
        // The dialog goes first: its bindings read the state to the end.
        QTRY_VERIFY(!quonta_test::findItem(m_stage.window()->contentItem(), QStringLiteral("exportDialogTitle")));
        m_state.reset();
        // The failed step narrows the window to 660; the next test expects the size set in
        // initTestCase().
        m_stage.window()->resize(1100, 780);
        QCoreApplication::processEvents();
    }

    void aTileChoosesTheFormatAndExportAsksForThePlan()
    {
        show();
        // The selection holds images, so the still picture formats are offered beside the
        // original.
        QCOMPARE(m_state->form().formats, (QStringList{"original", "jpeg", "png", "webp"}));
        shoot(QStringLiteral("wide-original"));
        click(QStringLiteral("export-format-jpeg"));
        QTRY_COMPARE(m_state->form().format, QStringLiteral("jpeg"));
        // Set on the state instead of clicked, to get the resize, advanced and target controls
        // into one picture.
        m_state->setResizeEnabled(true);
        m_state->toggleAdvanced();
        m_state->setTargetEnabled(true);
        shoot(QStringLiteral("wide-jpeg"));
        click(QStringLiteral("exportDialogStart"));
        // The whole list is compared: one prepare, with the ids in the order of the assets.
        QTRY_COMPARE(m_repository->asked(), QStringList{"prepare a,b,c"});
        QTRY_VERIFY(quonta_test::waitForShownItem(m_stage.window(), QStringLiteral("export-preparation-progress")));
        // The prepare call stays open until the reply below, so the busy view holds still for both
        // languages.
        shoot(QStringLiteral("busy"));
        ExportEntry animated = entry("unavailable");
        animated.name = QStringLiteral("loop.webp");
        animated.message = QStringLiteral("animatedUnsupported");
        ExportEntry ready = entry("pending");
        ready.name = QStringLiteral("harbour at dusk.png");
        ready.inputBytes = 4200000;
        // One of three items is unavailable, which makes the dialog wait for the review instead of
        // starting.
        m_repository->last().reply(plan({ready, entry("pending"), animated}));
        QTRY_VERIFY(quonta_test::waitForShownItem(m_stage.window(), QStringLiteral("exportSkipReviewed")));
        shoot(QStringLiteral("review"));
        click(QStringLiteral("exportSkipReviewed"));
        QTRY_VERIFY(m_state->form().canSubmit);
        click(QStringLiteral("exportDialogStart"));
        // The recorded "allow" shows that the consent given in the review went along with the
        // start.
        QTRY_COMPARE(m_repository->last().what, QStringLiteral("start plan allow"));
    }

    void aVideoFormatShowsItsQualityAndTheReviewSaysWhy()
    {
        show({exportAsset("v", QStringLiteral("harbour walk.mp4"), "video/mp4", 1920, 1080),
              exportAsset("t", QStringLiteral("turned.mov"), "video/quicktime", 1080, 1920)});
        // With videos selected the list holds the original and five video formats, none of the
        // picture ones.
        QCOMPARE(m_state->form().formats, (QStringList{"original", "mp4", "mov", "mkv", "webm", "avi"}));
        click(QStringLiteral("export-format-webm"));
        QTRY_COMPARE(m_state->form().format, QStringLiteral("webm"));
        m_state->setResizeEnabled(true);
        QVERIFY(m_state->form().showQuality && !m_state->form().showAddToLibrary);
        shoot(QStringLiteral("wide-video"));
        click(QStringLiteral("exportDialogStart"));
        QTRY_COMPARE(m_repository->asked(), QStringList{"prepare v,t"});
        ExportEntry ready = entry("pending");
        ready.name = QStringLiteral("harbour walk.mp4");
        ExportEntry turned = entry("unavailable");
        turned.name = QStringLiteral("turned.mov");
        turned.message = QStringLiteral("videoRotationUnsupported");
        m_repository->last().reply(plan({ready, turned}));
        QTRY_VERIFY(quonta_test::waitForShownItem(m_stage.window(), QStringLiteral("exportSkipReviewed")));
        // Row 1 is the second item of the plan. Its message key has become a sentence in the
        // current language, English again after shoot().
        QCOMPARE(m_state->planRows().at(1).message, QStringLiteral("Rotated videos cannot be converted."));
        shoot(QStringLiteral("video-review"));
    }

    void aFailedStepShowsItsError()
    {
        // Resized before show(), so the dialog is laid out for the narrow window from the
        // beginning.
        m_stage.window()->resize(660, 760);
        show();
        shoot(QStringLiteral("narrow"));
        click(QStringLiteral("exportDialogStart"));
        // last() needs a recorded call, so the test waits for the prepare to arrive before failing
        // it.
        QTRY_COMPARE(m_repository->calls.size(), size_t(1));
        m_repository->last().fail(QStringLiteral("The destination folder is inside the library."));
        QTRY_VERIFY(quonta_test::waitForShownItem(m_stage.window(), QStringLiteral("exportError")));
        shoot(QStringLiteral("error"));
        // Leaves by the icon instead of the Close button, so both ways out are exercised across
        // the tests.
        click(QStringLiteral("exportDialogCloseIcon"));
        QTRY_VERIFY(m_answered);
    }
};

QTEST_MAIN(ExportOptionsViewTest)
#include "export_options_view_test.moc"
