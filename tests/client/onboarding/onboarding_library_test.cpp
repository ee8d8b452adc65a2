// Creating and opening libraries the way onboarding does, against the real engine on a
// temporary application-data folder; the folder choosers are answered by the window's dialogs,
// which the test hands the coordinator.
#include "api/init.h"
#include "core/library/library_controller.h"
#include "api/settings.h"
#include "core/providers/app_scope.h"
#include "core/utils/app_exception.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "localization/localization.h"
#include "onboarding_coordinator.h"
#include "features/onboarding/library_operations.h"
#include "features/onboarding/step_controllers.h"
#include "widgets/qml_dialog.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString failureOf(QCoro::Task<void> task)
{
    try {
        quonta::waitFor(std::move(task));
    } catch (const std::exception &e) {
        return onboardingErrorText(e);
    }
    return {};
}

QStringList migrationFolders()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("quonta-migration-*")}, QDir::Dirs);
}

} // namespace

class OnboardingLibraryTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_appData;
    QTemporaryDir m_parent;
    // This process's temporary folder: the migration's manifest folders are counted in it, and
    // the other onboarding tests make theirs in the shared one at the same time.
    QTemporaryDir m_tmp;
    // Libraries open through the window's controller, as in the program.
    AppScope m_scope;
    LibraryController m_libraries{m_scope, {.windowService = [] { return static_cast<WindowService *>(nullptr); }}};
    // The window's dialogs, answered by the test (see answerDialogs()).
    DialogHost::Responder m_respond;
    DialogHost m_dialogs{{.overlay = {}, .responder = [this](const QString &type, const QVariantMap &properties) {
                              return m_respond ? m_respond(type, properties) : std::nullopt;
                          }}};

    // What the window hands onboarding.
    OnboardingCoordinator::Dependencies window(AppScope *scope = nullptr)
    {
        return {.scope = scope, .libraries = &m_libraries, .dialogs = &m_dialogs};
    }

    // Answers every dialog of the given type with `answer` (an invalid value: cancelled).
    void answerDialogs(const QString &type, const QVariant &answer, QStringList *titles = nullptr)
    {
        m_respond = [type, answer, titles](const QString &typeName, const QVariantMap &properties) -> std::optional<QVariant> {
            if (typeName != type)
                return std::nullopt;
            if (titles)
                titles->append(properties.value(QStringLiteral("title")).toString());
            return answer;
        };
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
        QCOMPARE(QDir::tempPath(), QDir(m_tmp.path()).canonicalPath());
        quonta::waitFor(EngineLib::instance().init());
        quonta::waitFor(api::setupAppDataDir(m_appData.filePath(QStringLiteral("data"))));
    }

    void cleanup() { m_respond = {}; }

    void createNewLibrary_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("themeId");
        QTest::newRow("extension appended") << "Photos" << "Photos.quonta" << "clean_light";
        QTest::newRow("extension kept") << "Archive.quonta" << "Archive.quonta" << "deep_blue";
        QTest::newRow("upper-case extension is not ours") << "Scans.QUONTA" << "Scans.QUONTA.quonta" << "quonta_dark";
    }

    // The library is made once, becomes the engine's current and known library, and keeps
    // the chosen look.
    void createNewLibrary()
    {
        QFETCH(QString, typed);
        QFETCH(QString, folder);
        QFETCH(QString, themeId);
        const QString path = quonta::waitFor(LibraryOperations::createNewLibrary(themeId, typed, m_parent.path()));
        QCOMPARE(QFileInfo(path).fileName(), folder);
        QVERIFY(QFileInfo(path + QStringLiteral("/quonta_library.db")).isFile());
        QCOMPARE(quonta::waitFor(api::getCurrentLibrary()), path);
        QVERIFY(quonta::waitFor(api::getKnownLibraries()).contains(path));
        QCOMPARE(quonta::waitFor(api::getSetting(QStringLiteral("current_theme_id"))), std::optional<QString>(themeId));
    }

    void createFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent"); // "<parent>": the test's folder
        QTest::addColumn<QString>("error");
        QTest::newRow("parent gone") << "Photos" << "/nonexistent/quonta-parent"
                                     << "Exception: Failed to create library: Library path does not exist: /nonexistent/quonta-parent";
        QTest::newRow("name leaves the parent") << "../Escape" << "<parent>"
                                                << "Exception: Failed to create library: Invalid library name: ../Escape.quonta";
    }

    void createFailures()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QString, error);
        const QString where = parent == QLatin1String("<parent>") ? m_parent.path() : parent;
        const QString before = quonta::waitFor(api::getCurrentLibrary());
        QCOMPARE(failureOf([](QString n, QString p) -> QCoro::Task<void> {
                     co_await LibraryOperations::createNewLibrary(QStringLiteral("quonta_dark"), n, p);
                 }(name, where)),
                 error);
        QCOMPARE(quonta::waitFor(api::getCurrentLibrary()), before);
    }

    // The create step asks for a parent first, then reports the library to the coordinator.
    void createStepAsksForTheFolderFirst()
    {
        QTemporaryDir parent;
        QStringList titles;
        answerDialogs(QStringLiteral("FolderPickerDialog"), parent.path(), &titles);
        AppScope scope;
        OnboardingCoordinator coordinator(window(&scope));
        coordinator.createLibrary();
        CreateLibraryController controller;
        controller.setCoordinator(&coordinator);
        QSignalSpy selections(coordinator.librarySelection(), &LibrarySelection::stateChanged);

        quonta::waitFor(controller.create(QStringLiteral("  Holiday  "), QStringLiteral("frost_blue")));

        QCOMPARE(titles, QStringList{QStringLiteral("Select Parent Folder")});
        QCOMPARE(controller.parentFolder(), parent.path());
        QCOMPARE(coordinator.step(), OnboardingStep::complete);
        QCOMPARE(selections.count(), 1);
        QVERIFY(controller.creating());
        QCOMPARE(quonta::waitFor(api::getCurrentLibrary()), QDir(parent.path()).filePath(QStringLiteral("Holiday.quonta")));
    }

    // A failed create brings the form back with the reason in the user's words (never the
    // engine's text), the folder, the typed name and the chosen theme kept; a cancelled
    // folder chooser changes nothing.
    void createStepFailureAndCancel()
    {
        QTemporaryDir parent;
        QDir(parent.path()).mkpath(QStringLiteral("Busy.quonta/keep"));
        OnboardingCoordinator coordinator(window());
        coordinator.createLibrary();
        CreateLibraryController controller;
        controller.setCoordinator(&coordinator);

        answerDialogs(QStringLiteral("FolderPickerDialog"), QVariant());
        quonta::waitFor(controller.create(QStringLiteral("Busy"), QStringLiteral("quonta_dark")));
        QVERIFY(controller.parentFolder().isEmpty());
        QVERIFY(controller.errorText().isEmpty());

        answerDialogs(QStringLiteral("FolderPickerDialog"), parent.path());
        quonta::waitFor(controller.create(QStringLiteral("Busy"), QStringLiteral("quonta_dark")));
        QCOMPARE(controller.errorText(), QStringLiteral("A library or other files are already there. Choose another name or folder."));
        QCOMPARE(controller.typedName(), QStringLiteral("Busy"));
        QCOMPARE(controller.chosenThemeId(), QStringLiteral("quonta_dark"));
        QVERIFY(!controller.creating());
        QCOMPARE(controller.parentFolder(), parent.path());
        QCOMPARE(coordinator.step(), OnboardingStep::create);
    }

    void openStep_data()
    {
        QTest::addColumn<QString>("chosen");  // relative to a fresh folder; empty: cancelled
        QTest::addColumn<QString>("error");    // the panel's text; empty: no panel
        QTest::addColumn<OnboardingStep>("step");
        QTest::newRow("cancelled") << "" << "" << OnboardingStep::welcome;
        QTest::newRow("a folder that is not a library")
            << "Pictures" << "Please select a folder ending in .quonta" << OnboardingStep::open;
        QTest::newRow("upper-case extension") << "Old.QUONTA" << "Please select a folder ending in .quonta" << OnboardingStep::open;
        QTest::newRow("named like a library, but empty")
            << "Empty.quonta" << "That folder is not a Quonta library."
            << OnboardingStep::open;
        QTest::newRow("a library") << "Good.quonta" << "" << OnboardingStep::complete;
        QTest::newRow("its database file") << "Good.quonta/quonta_library.db" << "" << OnboardingStep::complete;
    }

    void openStep()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, error);
        QFETCH(OnboardingStep, step);
        QTemporaryDir root;
        QDir(root.path()).mkpath(QStringLiteral("Pictures"));
        QDir(root.path()).mkpath(QStringLiteral("Old.QUONTA"));
        QDir(root.path()).mkpath(QStringLiteral("Empty.quonta"));
        const QString good = quonta::waitFor(api::createLibrary({.name = QStringLiteral("Good.quonta"), .parentDir = root.path()}));
        quonta::waitFor(api::loadLibrary(quonta::waitFor(api::getKnownLibraries()).constFirst()));

        answerDialogs(QStringLiteral("FolderPickerDialog"), chosen.isEmpty() ? QVariant() : QVariant(QDir(root.path()).filePath(chosen)));
        OnboardingCoordinator coordinator(window());
        coordinator.openLibrary();
        OpenLibraryController controller;
        controller.setCoordinator(&coordinator);
        quonta::waitFor(controller.pickFolder());
        // A good library keeps the loading card up until the completion card replaces it.
        QTRY_VERIFY(!controller.loading() || coordinator.step() == OnboardingStep::complete);

        QCOMPARE(controller.errorText(), QString(error).replace(QStringLiteral("<root>"), root.path()));
        QCOMPARE(coordinator.step(), step);
        if (step == OnboardingStep::complete)
            QCOMPARE(quonta::waitFor(api::getCurrentLibrary()), good);
    }

    // The manifest chooser hands the file on; the Eagle conversion this engine lacks is a clear
    // message in the user's language, leaves the hand-over alone and no manifest folder behind.
    void migrateStep()
    {
        // The window's language, as onboarding reaches it through its coordinator.
        Localization localization(nullptr);
        localization.apply(QStringLiteral("en"));
        OnboardingCoordinator coordinator(window());
        coordinator.setLocalization(&localization);
        coordinator.migrate();
        {
            MigrateLibraryController controller;
            controller.setCoordinator(&coordinator);
            answerDialogs(QStringLiteral("QimportFileDialog"), QStringLiteral("/data/exports/archive.qimport"));
            quonta::waitFor(controller.importManifest());
            QCOMPARE(controller.step(), MigrateStep::loading);
        }
        QCOMPARE(coordinator.step(), OnboardingStep::create);
        QCOMPARE(coordinator.suggestedLibraryName(), QStringLiteral("archive"));
        QCOMPARE(coordinator.pendingManifestPath(), QStringLiteral("/data/exports/archive.qimport"));

        coordinator.back();
        coordinator.migrate();
        QTemporaryDir eagle;
        const QStringList foldersBefore = migrationFolders();
        for (const QString language : {QStringLiteral("en"), QStringLiteral("fr")}) {
            localization.apply(language);
            MigrateLibraryController controller;
            controller.setCoordinator(&coordinator);
            QSignalSpy failed(&controller, &MigrateLibraryController::failed);
            answerDialogs(QStringLiteral("FolderPickerDialog"), eagle.path());
            quonta::waitFor(controller.importEagleLibrary());
            QCOMPARE(failed.count(), 1);
            QCOMPARE(failed.constFirst().constFirst().toString(),
                     language == QLatin1String("en") ? QStringLiteral("That folder is not an Eagle library.")
                                                      : QStringLiteral("Ce dossier n'est pas une bibliothèque Eagle."));
            QCOMPARE(controller.step(), MigrateStep::selectApp);
        }
        QCOMPARE(coordinator.step(), OnboardingStep::migrate);
        QCOMPARE(coordinator.suggestedLibraryName(), QStringLiteral("archive"));
        QCOMPARE(migrationFolders(), foldersBefore);
    }
};

QTEST_GUILESS_MAIN(OnboardingLibraryTest)
#include "onboarding_library_test.moc"
