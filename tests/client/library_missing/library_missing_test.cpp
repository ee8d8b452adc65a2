// The library-missing recovery screen: locating and forgetting against the real engine, each
// case on an app-data folder of its own, and the screen rendered offscreen in both languages.
#include "api/init.h"
#include "support/screenshots.h"
#include "app/shell/shell.h"
#include "core/library/library_controller.h"
#include "core/providers/app_scope.h"
#include "app/shell/library_missing_controller.h"
#include "core/utils/app_exception.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "localization/localization.h"
#include "routing/app_router.h"
#include "theme/theme_fonts.h"
#include "widgets/qml_dialog.h"
#include "widgets/window_ui.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Plays the recovery from a library folder that has gone: locate() and forget() are called on a
// LibraryMissingController against the real engine, and theScreen() loads the QML screen and
// presses its Locate button. The outcomes compared are the router's location, the controller's
// error text and the engine's list of known libraries. Router, localization and dialog host are
// members shared by the cases, so init() sets language and route again before each data row. The
// locate and forget cases also make an Engine, whose new app-data folder keeps them from seeing
// one another's libraries, and FolderAnswer plays the user in the folder chooser.
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ShellPlugin)

namespace {

// The engine on a fresh app-data folder: no library known until a case creates some.
struct Engine {
    // Deleted together with the struct, so the Engine has to stay alive for as long as a case
    // talks to the engine.
    QTemporaryDir appData;
    // Parent folder of what create() makes. locate() renames a library within it, which keeps the
    // move on one file system.
    QTemporaryDir libraries;

    Engine() { quonta::waitFor(api::setupAppDataDir(appData.path())); }

    // Returns the new library's path. The engine knows the library from then on and lists
    // libraries in the order they were created, which forget() relies on when it compares whole
    // lists.
    QString create(const QString &name) { return quonta::waitFor(api::createLibrary({.name = name, .parentDir = libraries.path()})); }
    // The user moved the folder away behind the engine's back.
    static void lose(const QString &path) { QVERIFY(QDir(path).removeRecursively()); }
    static QStringList known() { return quonta::waitFor(api::getKnownLibraries()); }
};

// Answers the folder chooser through `slot` (the window's dialog answers) while it lives, and
// remembers the title it was opened with.
struct FolderAnswer {
    // Stays empty until the chooser is asked for, so comparing it also shows that the chooser was
    // opened.
    QString title;
    DialogHost::Responder &slot;

    // The stored function captures `this`, so the object must stay where it is while installed. An
    // invalid QVariant as the answer means that the user cancelled; that differs from nullopt,
    // which leaves the dialog unanswered.
    FolderAnswer(DialogHost::Responder &slot, const QVariant &answer) : slot(slot)
    {
        slot = [this, answer](const QString &type, const QVariantMap &properties) -> std::optional<QVariant> {
            if (type != QLatin1String("FolderPickerDialog"))
                return std::nullopt;
            title = properties.value(QStringLiteral("title")).toString();
            return answer;
        };
    }
    // Without this the slot would keep a function that points to a destroyed object.
    ~FolderAnswer() { slot = {}; }
};

// Lets the engine itself refuse the path and returns its text, so the expected messages follow the
// engine's wording instead of repeating it. An empty result means that the library did load.
QString engineFailure(const QString &path)
{
    try {
        quonta::waitFor(api::loadLibrary(path));
    } catch (const std::exception &e) {
        return errorText(e);
    }
    return {};
}

} // namespace

class LibraryMissingTest : public QObject {
    Q_OBJECT
    // Libraries open through the window's controller, as in the program.
    AppScope m_scope;
    // Takes the scope by reference and therefore comes after it. The cast gives the lambda the
    // return type WindowService *, where a bare nullptr would give it another; the controller
    // works without a window service here.
    LibraryController m_libraries{m_scope, {.windowService = [] { return static_cast<WindowService *>(nullptr); }}};
    AppRouter m_router{[]() -> QCoro::Task<DesktopReleaseFeatureVisibility> { co_return DesktopReleaseFeatureVisibility{}; }};
    DialogHost::Responder m_respond;
    // There is no overlay to put a dialog on, so a case that reaches the folder chooser installs a
    // FolderAnswer first.
    DialogHost m_dialogs{{.overlay = {}, .responder = [this](const QString &type, const QVariantMap &properties) {
                              return m_respond ? m_respond(type, properties) : std::nullopt;
                          }}};
    // What the screen made by QML reaches.
    Shell m_shell{nullptr};
    // The window's language, theme and the rest behind the QML singletons.
    WindowUi m_ui{WindowUi::Dependencies{}};

    // Hands out the addresses of the members, so what a controller does to the router can be read
    // from m_router afterwards. A controller built from this must not outlive the test object.
    LibraryMissingController::Dependencies deps() { return {.libraries = &m_libraries, .router = &m_router, .dialogs = &m_dialogs, .localization = m_ui.localization()}; }

private slots:
    void initTestCase()
    {
        quonta::waitFor(EngineLib::instance().init());
        // The screen made by QML finds its objects through the shell. Giving it the same three
        // keeps m_router and m_respond valid for theScreen() as well.
        m_shell.setLibraryController(&m_libraries);
        m_shell.setRouter(&m_router);
        m_shell.setDialogs(&m_dialogs);
    }

    void init()
    {
        m_ui.localization()->apply(QStringLiteral("en"));
        // Starting on the recovery route gives the location checks their meaning: a case that
        // expects kLibraryMissing shows that nothing navigated away. The path here is a filler, as
        // locate() and forget() hand their own to the controller.
        m_router.go(AppRouter::kLibraryMissing, QStringLiteral("/somewhere/Gone.quonta"));
    }

    // Cancelling is not an error and leaves no message. The refused folder runs in two languages
    // because the prefix is translated while the engine's text follows it as it is. The library
    // row alone leaves the screen.
    void locate_data()
    {
        QTest::addColumn<QString>("answer"); // "cancel", "plain folder" or "library"
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("errorPrefix"); // empty: no message
        QTest::addColumn<QString>("location");
        QTest::newRow("cancelled") << "cancel" << "en" << "" << AppRouter::kLibraryMissing;
        QTest::newRow("refused folder") << "plain folder" << "en" << "Failed to load library: " << AppRouter::kLibraryMissing;
        QTest::newRow("refused folder, French") << "plain folder" << "fr" << "Échec du chargement de la bibliothèque : "
                                                << AppRouter::kLibraryMissing;
        QTest::newRow("a library") << "library" << "en" << "" << AppRouter::kHome;
    }

    void locate()
    {
        QFETCH(QString, answer);
        QFETCH(QString, language);
        QFETCH(QString, errorPrefix);
        QFETCH(QString, location);
        m_ui.localization()->apply(language);
        Engine engine;
        // The user moved the library folder: the engine still knows it by its old path.
        const QString missing = engine.create(QStringLiteral("Photos"));
        const QString library = engine.libraries.filePath(QStringLiteral("Photos moved"));
        // Renamed and not deleted, so there is a real library to find at the new path while the
        // engine's list still has the old one.
        QVERIFY(QDir().rename(missing, library));
        QTemporaryDir plainFolder;
        // The cancelled row gets the plain folder here too, but its picker answers with an invalid
        // value and the path goes unused.
        const QString chosen = answer == QLatin1String("library") ? library : plainFolder.path();
        FolderAnswer picker(m_respond, answer == QLatin1String("cancel") ? QVariant() : QVariant(chosen));

        LibraryMissingController controller(deps());
        controller.setLibraryPath(missing);
        // Blocks until the task has finished, so the results below can be compared without
        // polling.
        quonta::waitFor(controller.locate());

        QCOMPARE(picker.title, m_ui.localization()->current().libraryNotFoundLocateTitle());
        QCOMPARE(m_router.location(), location);
        if (errorPrefix.isEmpty()) {
            QCOMPARE(controller.error(), QString());
        } else {
            // Asks the engine about the same folder once more. The check for an empty text
            // matters: if the engine accepted the folder, the comparison would be against the bare
            // prefix.
            const QString engineText = engineFailure(chosen);
            QVERIFY(!engineText.isEmpty());
            QCOMPARE(controller.error(), errorPrefix + engineText);
        }
        if (answer == QLatin1String("library")) {
            // Stays busy until the navigation disposes of the screen.
            QVERIFY(controller.isProcessing());
            // The moved library is now open and known by its new path. The check asks for
            // membership and not for the whole list, so it leaves open whether the old path is
            // still in it.
            QCOMPARE(quonta::waitFor(api::getCurrentLibrary()), library);
            QVERIFY(Engine::known().contains(library));
        } else {
            QVERIFY(!controller.isProcessing());
            // After a cancel or a refusal the list is as it was, with the old path alone.
            QCOMPARE(Engine::known(), QStringList{missing});
        }
    }

    // What is left decides where forgetting leads: with no other library to the welcome page, with
    // two others to the home page. Without a path there is nothing to forget and the screen stays.
    void forget_data()
    {
        QTest::addColumn<int>("others");        // libraries known besides the missing one
        QTest::addColumn<bool>("unknownPath");  // the screen was not told the path
        QTest::addColumn<QString>("location");
        QTest::newRow("the only library") << 0 << false << AppRouter::kWelcome;
        QTest::newRow("one of several") << 2 << false << AppRouter::kHome;
        QTest::newRow("unknown path") << 1 << true << AppRouter::kLibraryMissing;
    }

    void forget()
    {
        QFETCH(int, others);
        QFETCH(bool, unknownPath);
        QFETCH(QString, location);
        Engine engine;
        const QString missing = engine.create(QStringLiteral("Missing"));
        QStringList remaining;
        for (int i = 0; i < others; ++i)
            remaining << engine.create(QStringLiteral("Other%1").arg(i));
        Engine::lose(missing);
        // Checks the starting point: the engine does not drop a library just because its folder
        // has vanished, so the later change in the list comes from forget().
        QCOMPARE(Engine::known(), QStringList{missing} + remaining);

        LibraryMissingController controller(deps());
        controller.setLibraryPath(unknownPath ? AppRouter::kUnknownPath : missing);
        // Without a path the controller refuses to forget. forget() is called below all the same,
        // to show that it then does nothing.
        QCOMPARE(controller.canForget(), !unknownPath);
        quonta::waitFor(controller.forget());

        QCOMPARE(controller.error(), QString());
        QCOMPARE(m_router.location(), location);
        if (unknownPath) {
            // Nothing was asked of the engine: the missing library is still known.
            QVERIFY(!controller.isProcessing());
            QCOMPARE(Engine::known(), QStringList{missing} + remaining);
            return;
        }
        QCOMPARE(Engine::known(), remaining);
        // With two others, Other0 is opened, the first in the list. With none there is no library
        // whose path could be compared.
        if (!remaining.isEmpty())
            QCOMPARE(quonta::waitFor(api::getCurrentLibrary()), remaining.constFirst());
    }

    void forgetFailureKeepsTheUserOnTheScreen()
    {
        // The first remaining library is gone too: the engine refuses to open it.
        Engine engine;
        const QString missing = engine.create(QStringLiteral("Missing"));
        const QString alsoGone = engine.create(QStringLiteral("AlsoGone"));
        Engine::lose(missing);
        Engine::lose(alsoGone);
        // Applied before the failure happens, so that the message is put together in French.
        m_ui.localization()->apply(QStringLiteral("fr"));

        LibraryMissingController controller(deps());
        controller.setLibraryPath(missing);
        quonta::waitFor(controller.forget());

        QVERIFY(!controller.isProcessing());
        // The error comes from opening AlsoGone, the next library in the list, and not from the
        // missing one, so the expected text is the engine's refusal of that path.
        QCOMPARE(controller.error(), QStringLiteral("Échec de l'oubli de la bibliothèque : ") + engineFailure(alsoGone));
        QCOMPARE(m_router.location(), AppRouter::kLibraryMissing);
    }

    void theScreen_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("forgetOffered");
        QTest::addColumn<bool>("locateRefused"); // Locate pressed, a folder the engine refuses
        QTest::addColumn<QString>("shot");
        // The paths in these rows are there to be displayed; no such folders need to exist.
        const QString path = QStringLiteral("/home/ada/Pictures/Design References 2024.quonta");
        const QString longPath = QStringLiteral("/mnt/archive-drive/studio/clients/northwind/2019/photography/")
                                 + QStringLiteral("retouched-finals/exports/references/Design References 2019 (old copy).quonta");
        QTest::newRow("English") << "en" << path << true << false << "missing-en";
        QTest::newRow("French") << "fr" << path << true << false << "missing-fr";
        QTest::newRow("unknown path") << "en" << AppRouter::kUnknownPath << false << false << "missing-unknown";
        QTest::newRow("refused folder, long path") << "en" << longPath << true << true << "missing-error";
    }

    void theScreen()
    {
        QFETCH(QString, language);
        QFETCH(QString, path);
        QFETCH(bool, forgetOffered);
        QFETCH(bool, locateRefused);
        QFETCH(QString, shot);
        m_ui.localization()->apply(language);
        registerThemeFonts();
        // Declared before the window, which is therefore destroyed first. A new engine for each
        // row builds the screen afresh in the row's language.
        QQmlEngine qml;
        qml.addImportPath(QStringLiteral("qrc:/"));
        quonta::provideToQml(qml, &m_shell);
        m_ui.provideTo(qml);
        QQmlComponent component(&qml);
        // The URL places the inline text in the app's QML folder, so LibraryMissingScreen is found
        // there without an import. The named file does not have to exist, as the text is given
        // directly.
        component.setData(R"(
            import QtQuick
            Window {
                width: 900; height: 640; visible: true
                property alias path: screen.libraryPath
                LibraryMissingScreen { id: screen; anchors.fill: parent }
            })", QUrl::fromLocalFile(QStringLiteral(QUONTA_APP_QML_DIR "/ScreenHost.qml")));
        // create() leaves the object to the caller, hence the unique_ptr. The cast yields null if
        // the QML did not compile, and the next line prints why.
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(window, qPrintable(component.errorString()));
        // The alias passes this on to the screen's libraryPath.
        window->setProperty("path", path);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        auto *forget = window->findChild<QQuickItem *>(QStringLiteral("libraryMissingForget"));
        auto *locate = window->findChild<QQuickItem *>(QStringLiteral("libraryMissingLocate"));
        auto *shownPath = window->findChild<QQuickItem *>(QStringLiteral("libraryMissingPath"));
        QVERIFY(forget && locate && shownPath);
        // The Forget button exists in each row, even where it is hidden, so finding it says
        // nothing yet about its being offered.
        QCOMPARE(forget->isVisible(), forgetOffered);
        QVERIFY(locate->isVisible());
        // `text` keeps the full path even when the item cuts it for display, so this holds for the
        // long path too.
        QCOMPARE(shownPath->property("text").toString(), path);
        // Without Forget, Locate takes the whole row.
        if (!forgetOffered)
            QCOMPARE(locate->width(), locate->parentItem()->width());
        else
            QCOMPARE(locate->width(), forget->width());

        if (locateRefused) {
            // The button reaches the controller, and the failure comes back with the buttons.
            QTemporaryDir plainFolder;
            FolderAnswer picker(m_respond, QVariant(plainFolder.path()));
            QTest::mouseClick(window.get(), Qt::LeftButton, {}, locate->mapToScene(QPointF(locate->width() / 2, 10)).toPoint());
            auto *error = window->findChild<QQuickItem *>(QStringLiteral("libraryMissingError"));
            QVERIFY(error);
            // The click returns before the controller has heard from the engine, so the message is
            // waited for.
            QTRY_VERIFY(error->isVisible());
            // Compares the beginning alone; how the engine ends its sentence is left open.
            QVERIFY(error->property("text").toString().startsWith(QStringLiteral("Failed to load library: Not a Quonta library")));
            QVERIFY(locate->isVisible());
            // A long path keeps to two lines.
            QCOMPARE(shownPath->property("lineCount").toInt(), 2);
            // Two lines alone could mean that the path just fits; this shows that it was really
            // cut.
            QVERIFY(shownPath->property("truncated").toBool());
        }

        QVERIFY(testsupport::saveShot(window.get(), shot + QStringLiteral(".png")));
    }

};

QTEST_MAIN(LibraryMissingTest)
#include "library_missing_test.moc"
