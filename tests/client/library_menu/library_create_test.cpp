// "Create New Library..." from the library menu, against the real engine: the new library
// opens in this window although the loopback resolve reports the engine's current library as
// open in a window, and a refused name asks again with the typed text and the reason in the
// user's language.
#include "api/init.h"
#include "app/shell/library_actions.h"
#include "core/library/library_controller.h"
#include "core/providers/app_scope.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "localization/localization.h"
#include "support/test_window.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using quonta_test::TestWindow;

class LibraryCreateTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_appData;
    QTemporaryDir m_libraries;
    QString m_first;

private slots:
    void initTestCase()
    {
        try {
            quonta::waitFor(EngineLib::instance().init());
            quonta::waitFor(api::setupAppDataDir(m_appData.path()));
            m_first = quonta::waitFor(api::createLibrary({.name = QStringLiteral("First.quonta"), .parentDir = m_libraries.path()}));
        } catch (const std::exception &e) {
            QFAIL(qPrintable(QStringLiteral("engine set-up: ") + QString::fromUtf8(e.what())));
        }
    }

    void createdLibraryOpensHere_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("reason");
        QTest::newRow("en") << "en" << "A library name cannot contain “/” and cannot be “.” or “..”.";
        QTest::newRow("fr") << "fr" << "Le nom d’une bibliothèque ne peut pas contenir « / » ni être « . » ou « .. ».";
    }

    void createdLibraryOpensHere()
    {
        QFETCH(QString, language);
        QFETCH(QString, reason);
        // The window's language and toasts.
        Localization localization(nullptr);
        localization.apply(language);
        QuontaSnackBar toastBar({});
        quonta::waitFor(api::loadLibrary(m_first));

        TestWindow window;
        AppScope scope;
        LibraryController::Dependencies controllerDeps;
        WindowService *service = window.service.get();
        controllerDeps.windowService = [service] { return service; };
        controllerDeps.searchIndexDelayMs = 0;
        LibraryController controller(scope, controllerDeps);
        quonta::waitFor(controller.switchLibrary(m_first));

        LibraryActions::Dependencies deps;
        deps.scope = &scope;
        deps.controller = &controller;
        deps.localization = &localization;
        deps.snackBar = &toastBar;
        QStringList resolved;
        // What the loopback API answers: the engine's current library is open in a window.
        deps.openState = [&resolved](QString path) -> QCoro::Task<LibraryOpenState> {
            resolved.append(path);
            co_return LibraryOpenState{QStringLiteral("some-id"), true, LibraryOpenStateStatus::resolved};
        };
        QStringList restored;
        deps.restoreLibraryWindow = [&restored](QString id) -> QCoro::Task<DesktopLibraryRestoreOutcome> {
            restored.append(id);
            co_return DesktopLibraryRestoreOutcome::activated;
        };
        // The first name is refused; the dialog comes back with it and the reason.
        const QString name = QStringLiteral("Trips ") + language;
        QList<QVariantMap> inputs;
        DialogHost dialogs({.overlay = {}, .responder = [&](const QString &type, const QVariantMap &properties) -> std::optional<QVariant> {
            if (type == QLatin1String("FolderPickerDialog"))
                return QVariant(m_libraries.path());
            if (type == QLatin1String("GlassInputDialog")) {
                inputs.append(properties);
                return QVariant(inputs.size() == 1 ? QStringLiteral("a/b") : name);
            }
            return QVariant();
        }});
        deps.dialogs = &dialogs;
        LibraryActions actions(deps);
        QStringList toasts;
        auto c = connect(&toastBar, &QuontaSnackBar::shown, this, [&](const QString &m) { toasts.append(m); });
        QObject view;
        quonta::waitFor(actions.createNewLibrary(&view));
        disconnect(c);

        QCOMPARE(inputs.size(), 2);
        QVERIFY(!inputs[0].contains(QStringLiteral("errorText")));
        QCOMPARE(inputs[1].value(QStringLiteral("initialValue")).toString(), QStringLiteral("a/b"));
        QCOMPARE(inputs[1].value(QStringLiteral("errorText")).toString(), reason);
        QVERIFY(toasts.isEmpty());

        // The window shows the new library: the controller switched, the window registry holds
        // its id, and no other window was asked to come forward.
        const QString created = QDir(m_libraries.path()).filePath(name + QStringLiteral(".quonta"));
        QCOMPARE(quonta::waitFor(controller.currentLibraryProvider()->future()), created);
        QCOMPARE(window.library(), std::optional<QString>(api::getCurrentLibraryId()));
        QVERIFY(restored.isEmpty());
        QVERIFY(resolved.isEmpty());
    }
};

QTEST_MAIN(LibraryCreateTest)
#include "library_create_test.moc"
