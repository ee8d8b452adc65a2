// The set-up step of another application's library: the suggested name and when it follows the
// chosen library, the checks before any conversion, the conversion's failure on the error line,
// the reuse of an unchanged library's manifest, and the dialog in a window in English and French
// answering its plan through real clicks. QUONTA_SHOT_DIR keeps a picture of each.
#include "dialog_window.h"
#include "features/asset_import/eagle_import_setup_dialog.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"
#include "support/scene_items.h"
#include "support/screenshots.h"
#include "core/utils/app_exception.h"
#include "bridge/wait_for.h"

#include <QSignalSpy>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetImportPlugin)

namespace {

// What the step asked of the desktop and the engine.
struct Recorder {
    QStringList folders;        // answers of the folder chooser, in order
    QStringList titles;         // the chooser's titles
    QList<QStringList> converts; // (source, manifest) per conversion
    QString failWith;            // a conversion fails with this text when set
    EngineErrorCode failCode = EngineErrorCode::unspecified; // and this engine code
    std::function<void()> during; // runs while a conversion is under way
    int made = 0;

    EagleImportSetup::Dependencies deps(const QString &root)
    {
        return {.pickFolder = [this](QString title) -> QCoro::Task<std::optional<QString>> {
                    titles.append(title);
                    if (folders.isEmpty())
                        co_return std::nullopt;
                    co_return folders.takeFirst();
                },
                .convert = [this](QString source, QString manifest) -> QCoro::Task<void> {
                    converts.append({source, manifest});
                    if (during)
                        during();
                    if (!failWith.isEmpty())
                        throw AppException(failWith, failCode);
                    QFile file(manifest);
                    file.open(QIODevice::WriteOnly);
                    file.write("{}");
                    co_return;
                },
                .newManifestPath = [this, root] { return root + QStringLiteral("/m%1.qimport").arg(++made); },
                .texts = []() -> const AppLocalizations & { return Localization::textsFor(nullptr); }};
    }
};

} // namespace

class EagleImportSetupTest : public QObject {
    Q_OBJECT
    quonta_test::DuplicateDialogWindow m_shown;
    QTemporaryDir m_dir;

    QQuickItem *item(const QString &name) { return quonta_test::shownItem(m_shown.window->contentItem(), name); }
    void click(const QString &name)
    {
        QQuickItem *target = item(name);
        QVERIFY2(target, qPrintable(name));
        QTest::mouseClick(m_shown.window.get(), Qt::LeftButton, {}, target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }

private slots:
    void initTestCase()
    {
        const QString failure = m_shown.open();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void suggestsTheLibrarysName()
    {
        QCOMPARE(EagleImportSetup::suggestedName(QString()), QString());
        QCOMPARE(EagleImportSetup::suggestedName("/p/Photos.library"), "Photos");
        QCOMPARE(EagleImportSetup::suggestedName("/p/Family.library/"), "Family");
        QCOMPARE(EagleImportSetup::suggestedName("/p/Old.Library"), "Old.Library");
        QCOMPARE(EagleImportSetup::suggestedName("/p/a.library.library"), "a.library");
    }

    // The name follows the chosen library until the user types one; nothing is converted
    // before the source, the name and the parent folder are there; a failure stays on the line.
    void checksBeforeConvertingAndReportsFailures()
    {
        Recorder r;
        EagleImportSetup setup(r.deps(m_dir.path()), true, std::nullopt);
        r.folders = {"/p/Family.library", "/p/Trips.library", "/p/Other.library"};
        quonta::waitFor(setup.chooseSource());
        QCOMPARE(setup.libraryName(), "Family");
        quonta::waitFor(setup.chooseSource());
        QCOMPARE(setup.libraryName(), "Trips");
        setup.setLibraryName("Mine");
        quonta::waitFor(setup.chooseSource());
        QCOMPARE(setup.libraryName(), "Mine");
        QCOMPARE(setup.sourcePath(), "/p/Other.library");

        const AppLocalizations &t = Localization::textsFor(nullptr);
        quonta::waitFor(setup.finishSetup());
        QCOMPARE(setup.errorText(), t.eagleSetupNeedDestination());
        setup.setLibraryName("x");
        QCOMPARE(setup.errorText(), QString()); // typing clears it
        r.folders = {"/p/parent"};
        quonta::waitFor(setup.chooseDestination());
        setup.setLibraryName("   ");
        quonta::waitFor(setup.finishSetup());
        QCOMPARE(setup.errorText(), t.eagleSetupNeedDestination());
        QVERIFY(r.converts.isEmpty());
        QCOMPARE(r.titles, (QStringList{3, t.eagleSetupSourcePlaceholder()} << t.eagleSetupDestinationPlaceholder()));

        r.failWith = QStringLiteral("Not a library of the expected kind");
        setup.setLibraryName("  Mine ");
        quonta::waitFor(setup.finishSetup());
        QCOMPARE(setup.errorText(), QStringLiteral("Failed to parse Eagle library: Not a library of the expected kind"));
        QVERIFY(!setup.analyzing());
        QVERIFY(!setup.plan());

        // A folder that is no such library is said in the user's words.
        r.failCode = EngineErrorCode::notALibrary;
        quonta::waitFor(setup.finishSetup());
        QCOMPARE(setup.errorText(), QStringLiteral("Failed to parse Eagle library: That folder is not an Eagle library."));
        r.failCode = EngineErrorCode::unspecified;

        r.failWith.clear();
        QSignalSpy finished(&setup, &EagleImportSetup::finished);
        quonta::waitFor(setup.finishSetup());
        QCOMPARE(finished.count(), 1);
        const EagleImportPlan plan = *setup.plan();
        QCOMPARE(plan.sourcePath, "/p/Other.library");
        QCOMPARE(plan.libraryName, std::optional<QString>("Mine"));
        QCOMPARE(plan.destinationLibraryPath(), std::optional<QString>("/p/parent/Mine.quonta"));
        QCOMPARE(r.converts.last(), (QStringList{"/p/Other.library", plan.manifestPath}));

        Recorder none;
        EagleImportSetup empty(none.deps(m_dir.path()), false, std::nullopt);
        quonta::waitFor(empty.finishSetup());
        QCOMPARE(empty.errorText(), t.eagleSetupNeedSource());
    }

    // Back from the review, an unchanged library keeps its manifest; once that file is gone, or
    // another library is chosen, it is converted again into a new one. Into this library the
    // plan has no destination.
    void reusesAnUnchangedLibrarysManifest()
    {
        Recorder r;
        const QString kept = m_dir.filePath(QStringLiteral("kept.qimport"));
        QFile file(kept);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const EagleImportPlan last{"/p/A.library", kept, std::nullopt, std::nullopt};
        EagleImportSetup again(r.deps(m_dir.path()), false, last);
        quonta::waitFor(again.finishSetup());
        QVERIFY(r.converts.isEmpty());
        QCOMPARE(again.plan()->manifestPath, kept);
        QCOMPARE(again.plan()->destinationLibraryPath(), std::nullopt);
        QCOMPARE(again.plan()->libraryName, std::nullopt);

        QVERIFY(QFile::remove(kept));
        EagleImportSetup gone(r.deps(m_dir.path()), false, last);
        quonta::waitFor(gone.finishSetup());
        QCOMPARE(r.converts.size(), 1);
        QVERIFY(gone.plan()->manifestPath != kept);

        r.folders = {"/p/B.library"};
        EagleImportSetup other(r.deps(m_dir.path()), false, EagleImportPlan{"/p/A.library", gone.plan()->manifestPath, {}, {}});
        quonta::waitFor(other.chooseSource());
        quonta::waitFor(other.finishSetup());
        QCOMPARE(r.converts.size(), 2);
        QCOMPARE(r.converts.last().first(), "/p/B.library");
    }

    void theDialogAnswersItsPlan_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("continueLabel");
        QTest::newRow("en") << "en" << "Continue";
        QTest::newRow("fr") << "fr" << "Continuer";
    }
    void theDialogAnswersItsPlan()
    {
        QFETCH(QString, language);
        QFETCH(QString, continueLabel);
        m_shown.ui.localization()->apply(language);
        const AppLocalizations &t = Localization::textsFor(m_shown.overlay);
        Recorder r;
        r.folders = {"/home/me/Pictures/Photos.library", "/home/me/Libraries"};
        auto deps = r.deps(m_dir.path());
        deps.texts = nullptr; // the window's language
        std::optional<std::optional<EagleImportPlan>> answer;
        const auto showingBody = [&]() -> QCoro::Task<void> {
            auto showing = EagleImportSetupDialog::show(m_shown.dialogs.get(), deps, true, std::nullopt);
            answer = co_await showing;
        };
        auto showing = showingBody();
        QTRY_VERIFY(item("eagleSetupContinue"));
        QCOMPARE(item("eagleSetupStep")->property("text").toString(), t.eagleSetupStep());
        QVERIFY(item("eagleSetupName"));
        QCOMPARE(item("eagleSetupContinueLabel")->property("text").toString(), continueLabel);
        click("eagleSetupContinue");
        QTRY_COMPARE(item("eagleSetupError")->property("text").toString(), t.eagleSetupNeedSource());
        QVERIFY(testsupport::saveShot(m_shown.window.get(), QStringLiteral("eagle-setup-empty-%1.png").arg(language)));
        click("eagleSetupSourceButton");
        QTRY_COMPARE(item("eagleSetupName")->property("text").toString(), QStringLiteral("Photos"));
        click("eagleSetupDestinationButton");
        QTRY_COMPARE(item("eagleSetupDestinationValue")->property("text").toString(), QStringLiteral("/home/me/Libraries"));
        QVERIFY(testsupport::saveShot(m_shown.window.get(), QStringLiteral("eagle-setup-filled-%1.png").arg(language)));
        QVERIFY(!item("eagleSetupError"));
        bool checked = false;
        r.during = [&] {
            // While the engine converts, nothing can be pressed and the button says so.
            QVERIFY(!item("eagleSetupContinue")->isEnabled());
            QVERIFY(!item("eagleSetupCancel")->isEnabled());
            QCOMPARE(item("eagleSetupContinueLabel")->property("text").toString(), t.eagleSetupAnalyzing());
            checked = true;
        };
        click("eagleSetupContinue");
        QTRY_VERIFY(answer.has_value());
        QVERIFY(answer->has_value());
        QCOMPARE((*answer)->destinationLibraryPath(), std::optional<QString>("/home/me/Libraries/Photos.quonta"));
        QCOMPARE(r.converts.size(), 1);
        QVERIFY(checked);
        r.during = nullptr;

        // Into this library: no name or place to choose; Cancel answers nothing.
        answer.reset();
        const auto cancellingBody = [&]() -> QCoro::Task<void> {
            auto showing = EagleImportSetupDialog::show(m_shown.dialogs.get(), deps, false, std::nullopt);
            answer = co_await showing;
        };
        auto cancelling = cancellingBody();
        QTRY_VERIFY(item("eagleSetupCancel"));
        QVERIFY(!item("eagleSetupName"));
        QCOMPARE(item("eagleSetupDescription")->property("text").toString(), t.eagleSetupDescriptionImport());
        QVERIFY(testsupport::saveShot(m_shown.window.get(), QStringLiteral("eagle-setup-import-%1.png").arg(language)));
        click("eagleSetupCancel");
        QTRY_VERIFY(answer.has_value());
        QVERIFY(!answer->has_value());
    }
};

QTEST_MAIN(EagleImportSetupTest)
#include "eagle_import_setup_test.moc"
