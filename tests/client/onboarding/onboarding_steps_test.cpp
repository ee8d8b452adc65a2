// The onboarding step machine, the migrate step's hand-over and the private folders of converted
// manifests. No engine.
#include "app/shell/app_initialization_controller.h"
#include "onboarding_coordinator.h"
#include "features/onboarding/library_operations.h"
#include "features/onboarding/migration_manifests.h"
#include "features/onboarding/onboarding_palette.h"
#include "features/onboarding/step_controllers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

// QTest::addColumn refuses to compile for a type Qt's meta-type system does not know, so the event
// enum is declared here before the step machine table uses it as a column.
Q_DECLARE_METATYPE(OnboardingEvent)

namespace {

// Brings a new coordinator to the wanted step by sending it real events, so the start of each
// table row is itself reached through the step machine. The parent owns the result; callers do not
// delete it.
OnboardingCoordinator *coordinatorAt(OnboardingStep step, QObject *parent)
{
    auto *c = new OnboardingCoordinator(parent);
    switch (step) {
    case OnboardingStep::welcome: break;
    case OnboardingStep::create: c->send(OnboardingEvent::createLibrary); break;
    case OnboardingStep::open: c->send(OnboardingEvent::openLibrary); break;
    case OnboardingStep::migrate: c->send(OnboardingEvent::migrate); break;
    // There is no direct way from welcome to complete, because libraryReady is ignored on the
    // welcome step. The path therefore goes through create first.
    case OnboardingStep::complete:
        c->send(OnboardingEvent::createLibrary);
        c->send(OnboardingEvent::libraryReady);
        break;
    }
    return c;
}

// WCAG contrast ratio of two opaque colours.
double contrast(const QColor &a, const QColor &b)
{
    // Turns each sRGB channel into linear light and weights the three for the eye's sensitivity:
    // black gives 0 and white gives 1. The grey #808080 comes to about 0.216.
    auto luminance = [](const QColor &c) {
        auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    };
    const double x = luminance(a), y = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter and the result
    // runs from 1 to 21. White on black is 1.05 / 0.05 = 21; white on #808080 is 1.05 / 0.266,
    // about 3.9.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

} // namespace

// The tests drive the coordinator and the static helpers of the step controllers directly, with no
// window. Table-driven tests pair a _data slot, which fills the rows, with the slot of the same
// name, which runs once for each row. Every test builds the objects it needs itself, so no state
// passes from one to the next.
class OnboardingStepsTest : public QObject {
    Q_OBJECT

private slots:
    void stepMachine_data()
    {
        using S = OnboardingStep;
        using E = OnboardingEvent;
        QTest::addColumn<OnboardingStep>("from");
        QTest::addColumn<OnboardingEvent>("event");
        QTest::addColumn<OnboardingStep>("to"); // equal to `from`: the event is ignored there
        QTest::newRow("welcome: create") << S::welcome << E::createLibrary << S::create;
        QTest::newRow("welcome: open") << S::welcome << E::openLibrary << S::open;
        QTest::newRow("welcome: migrate") << S::welcome << E::migrate << S::migrate;
        QTest::newRow("welcome: back ignored") << S::welcome << E::back << S::welcome;
        // A library can only complete onboarding from the create or open step; reported on the
        // welcome step, it changes nothing.
        QTest::newRow("welcome: library ready ignored") << S::welcome << E::libraryReady << S::welcome;
        QTest::newRow("create: back") << S::create << E::back << S::welcome;
        QTest::newRow("create: library created") << S::create << E::libraryReady << S::complete;
        QTest::newRow("create: welcome buttons ignored") << S::create << E::openLibrary << S::create;
        QTest::newRow("create: manifest ignored") << S::create << E::manifestReady << S::create;
        QTest::newRow("open: cancelled") << S::open << E::back << S::welcome;
        QTest::newRow("open: library opened") << S::open << E::libraryReady << S::complete;
        QTest::newRow("open: welcome buttons ignored") << S::open << E::migrate << S::open;
        QTest::newRow("migrate: back") << S::migrate << E::back << S::welcome;
        // A chosen manifest leads to create and not to complete, since its contents still need a
        // library to go into. This is also why the next row but one ignores libraryReady here.
        QTest::newRow("migrate: manifest chosen") << S::migrate << E::manifestReady << S::create;
        QTest::newRow("migrate: no library yet") << S::migrate << E::libraryReady << S::migrate;
        QTest::newRow("complete: back ignored") << S::complete << E::back << S::complete;
        QTest::newRow("complete: stays") << S::complete << E::createLibrary << S::complete;
    }

    void stepMachine()
    {
        QFETCH(OnboardingStep, from);
        QFETCH(OnboardingEvent, event);
        QFETCH(OnboardingStep, to);
        QObject owner;
        OnboardingCoordinator *c = coordinatorAt(from, &owner);
        // Checks the helper first: if its events no longer reach the starting step, the row fails
        // here and not with a misleading result below.
        QCOMPARE(c->step(), from);
        QSignalSpy changes(c, &OnboardingCoordinator::stepChanged);
        // The return value, the step, the signal and the static next() must all agree. For
        // "welcome: back ignored", send returns false, the step stays welcome, stepChanged is not
        // emitted and next() is empty.
        QCOMPARE(c->send(event), to != from);
        QCOMPARE(c->step(), to);
        QCOMPARE(changes.count(), to != from ? 1 : 0);
        QCOMPARE(OnboardingCoordinator::next(from, event).has_value(), to != from);
    }

    // The text form is the enum's type name, a dot and the value's name. The exact strings are
    // fixed here, so renaming an enum value without its text, or the reverse, shows up.
    void textForms()
    {
        QCOMPARE(toString(OnboardingStep::welcome), QStringLiteral("OnboardingStep.welcome"));
        QCOMPARE(toString(OnboardingStep::complete), QStringLiteral("OnboardingStep.complete"));
        QCOMPARE(toString(MigrateStep::selectApp), QStringLiteral("MigrateStep.selectApp"));
        QCOMPARE(toString(MigrateStep::loading), QStringLiteral("MigrateStep.loading"));
    }

    // The card shows first; the owner's callback runs once, later, however often the screens
    // report a library.
    void completionRunsOnceAfterTheCard()
    {
        OnboardingCoordinator c;
        int completions = 0;
        c.setOnComplete([&] { ++completions; });
        QSignalSpy finished(&c, &OnboardingCoordinator::finished);
        c.openLibrary();
        c.libraryReady();
        QCOMPARE(c.step(), OnboardingStep::complete);
        // No event loop has run since libraryReady, so a count of 0 shows that completion is
        // deferred and not run inside the call.
        QCOMPARE(finished.count(), 0);
        QCOMPARE(completions, 0);
        // A second report while the card is already showing must neither restart the step nor arm
        // another completion.
        c.libraryReady();
        QVERIFY(finished.wait(5000));
        QCOMPARE(completions, 1);
        // Waits a full completion delay more, plus a margin. A second completion armed by the
        // repeated report would have fired by then and raised the count to 2.
        QTest::qWait(OnboardingCoordinator::kCompletionDelayMs + 100);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(c.step(), OnboardingStep::complete);
    }

    // The migrate step's hand-over lives in the root, survives step changes, and the create
    // step reads it from there.
    void handOverGoesThroughTheRoot()
    {
        // The root is declared before the coordinator that points to it, so it is destroyed after
        // it.
        AppInitializationController root({});
        OnboardingCoordinator c;
        c.setHandOver(&root);
        QSignalSpy changed(&c, &OnboardingCoordinator::suggestedLibraryNameChanged);
        c.migrate();
        c.setSuggestedLibraryName(QStringLiteral("Travel"));
        c.setPendingManifestPath(QStringLiteral("/tmp/archive.qimport"));
        // Goes forward to create and then back to welcome, so the values have to outlast two step
        // changes after the migrate step that set them.
        c.continueToCreate();
        c.back();
        QCOMPARE(c.step(), OnboardingStep::welcome);
        QCOMPARE(root.suggestedLibraryName(), QStringLiteral("Travel"));
        QCOMPARE(root.pendingManifestPath(), QStringLiteral("/tmp/archive.qimport"));
        QCOMPARE(c.suggestedLibraryName(), QStringLiteral("Travel"));
        // Only a lower bound is checked: what matters is that a listener on the coordinator hears
        // of the new name, though the value is held by the root.
        QVERIFY(changed.count() >= 1);
    }

    void suggestedNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("eagle");
        QTest::addColumn<QString>("suggested");
        QTest::newRow("eagle library") << "/home/u/Travel.library" << true << "Travel";
        QTest::newRow("eagle, trailing slash") << "/home/u/Travel.library/" << true << "Travel";
        // For Eagle folders ".library" is removed wherever it stands in the name, not just at the
        // end, so "a.library.b.library" becomes "a.b".
        QTest::newRow("eagle, every occurrence") << "/data/a.library.b.library" << true << "a.b";
        QTest::newRow("eagle, other name kept") << "/data/Photos" << true << "Photos";
        QTest::newRow("manifest") << "/x/archive.qimport" << false << "archive";
        // For manifests only the last extension goes: "my.archive.qimport" keeps its inner dot and
        // becomes "my.archive".
        QTest::newRow("manifest with dots") << "/x/my.archive.qimport" << false << "my.archive";
    }

    void suggestedNames()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, eagle);
        QFETCH(QString, suggested);
        QCOMPARE(eagle ? MigrateLibraryController::suggestedNameForEagleFolder(chosen)
                       : MigrateLibraryController::suggestedNameForManifest(chosen),
                 suggested);
    }

    void libraryNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << "Photos" << "Photos.quonta";
        QTest::newRow("already a library name") << "Photos.quonta" << "Photos.quonta";
        // The check for an existing extension is case-sensitive. "Photos.QUONTA" does not count as
        // a library name and gets ".quonta" appended.
        QTest::newRow("upper-case extension") << "Photos.QUONTA" << "Photos.QUONTA.quonta";
        QTest::newRow("spaces inside") << "Holiday Photos" << "Holiday Photos.quonta";
    }

    void libraryNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, folder);
        QCOMPARE(LibraryOperations::libraryFolderName(typed), folder);
    }

    void chosenOpenPaths_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("folder");
        QTest::newRow("library folder") << "/a/Photos.quonta" << "/a/Photos.quonta";
        // Choosing the database file inside a library stands for choosing the library, so the path
        // goes up one level.
        QTest::newRow("its database") << "/a/Photos.quonta/quonta_library.db" << "/a/Photos.quonta";
        // A folder without the library extension comes back unchanged; this function does not
        // reject it.
        QTest::newRow("other folder") << "/a/Photos" << "/a/Photos";
    }

    void chosenOpenPaths()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, folder);
        QCOMPARE(OpenLibraryController::libraryFolderFor(chosen), folder);
    }

    // Converted manifests live alone in folders only this user can open, and go when they are
    // no longer wanted.
    void manifestFoldersArePrivateAndRemoved()
    {
        MigrationManifests manifests;
        const QString first = manifests.create();
        const QString second = manifests.create();
        const QFileInfo folder(QFileInfo(first).absolutePath());
        QVERIFY(folder.isDir());
        QVERIFY(QFileInfo(first).absolutePath() != QFileInfo(second).absolutePath());
        // Masks out the owner's bits and requires that nothing is left for group or others.
        QCOMPARE(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                         | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
        QVERIFY(QRegularExpression(QStringLiteral("^eagle_import_\\d+\\.qimport$")).match(QFileInfo(first).fileName()).hasMatch());
        QVERIFY(manifests.owns(first));
        QVERIFY(!manifests.owns(QStringLiteral("/tmp/archive.qimport")));

        QFile file(first);
        // Puts a real file in the folder, so the removal below is tested on a folder that is not
        // empty.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{}");
        file.close();
        manifests.keepOnly(second);
        // The static exists() looks at the disk again, whereas the folder object may still hold
        // what it read before the removal.
        QVERIFY(!QFileInfo::exists(folder.absoluteFilePath()) && !QFileInfo::exists(first));
        QVERIFY(QFileInfo(QFileInfo(second).absolutePath()).isDir());
        manifests.release(second);
        QVERIFY(!QFileInfo(QFileInfo(second).absolutePath()).exists());
        QVERIFY(!manifests.owns(second));
    }

    // Whatever the seed, text stays readable on the surfaces it is drawn on.
    void schemeKeepsTextReadable_data()
    {
        QTest::addColumn<QColor>("seed");
        QTest::addColumn<bool>("dark");
        // Five seeds, each in dark and light, give ten rows. The grey one has no hue, which a
        // scheme derived from a hue has to cope with.
        for (const char *seed : {"#8CA7FF", "#FFB300", "#E91E63", "#00C853", "#808080"}) {
            QTest::addRow("%s dark", seed) << QColor(QString::fromLatin1(seed)) << true;
            QTest::addRow("%s light", seed) << QColor(QString::fromLatin1(seed)) << false;
        }
    }

    void schemeKeepsTextReadable()
    {
        QFETCH(QColor, seed);
        QFETCH(bool, dark);
        const OnboardingColorScheme s = OnboardingColorScheme::fromSeed(seed, dark);
        QCOMPARE(s.isDark, dark);
        // In WCAG terms 7 is the enhanced level for normal text, 4.5 the minimum for it and 3 the
        // minimum for large text. The main text on the plain surface is held to the strictest of
        // them.
        QVERIFY(contrast(s.onSurface, s.surface) >= 7);
        QVERIFY(contrast(s.onSurface, s.surfaceContainerHigh) >= 4.5);
        QVERIFY(contrast(s.onSurfaceVariant, s.surfaceContainerHigh) >= 3);
        QVERIFY(contrast(s.onPrimary, s.primary) >= 3);
        QCOMPARE(s.surface.lightnessF() < 0.5, dark);
    }
};

// Runs on a QCoreApplication, so no display is needed; its event loop still serves the delayed
// completion.
QTEST_GUILESS_MAIN(OnboardingStepsTest)
#include "onboarding_steps_test.moc"
