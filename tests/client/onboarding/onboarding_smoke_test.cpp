// Onboarding on screen, offscreen, against the real engine: a new library is created from the
// welcome screen to the completion, clicking as a user would; the folder chooser is answered by
// the test through the window's dialogs, which onboarding reaches through the window's shell. With QUONTA_SHOT_DIR set to a folder, every step is also pictured there, in
// English and in French.
#include "api/init.h"
#include "support/screenshots.h"
#include "api/settings.h"
#include "app/shell/shell.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "localization/localization.h"
#include "onboarding_coordinator.h"
#include "routing/app_router.h"
#include "theme/theme_fonts.h"
#include "features/icons/icon_resolver.h"
#include "features/onboarding/onboarding_palette.h"
#include "features/onboarding/step_controllers.h"
#include "widgets/qml_dialog.h"
#include "widgets/window_ui.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_OnboardingPlugin)

namespace {

constexpr auto kHost = R"(
import QtQuick
import QtQuick.Window
import Quonta.Onboarding
Window {
    width: 1400; height: 900; visible: true; color: "#111318"
    property alias onboarding: onboarding
    Onboarding { id: onboarding; anchors.fill: parent }
})";

QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

} // namespace

class OnboardingSmokeTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_appData;
    // What start-up hands a window's QML engine, made before the engine.
    WindowUi m_ui{WindowUi::Dependencies{}};
    IconResolver m_icons{nullptr};
    PlatformAppearance m_appearance{nullptr};
    // The window's router, whose root overlay onboarding's dialogs use.
    AppRouter m_router{[]() -> QCoro::Task<DesktopReleaseFeatureVisibility> { co_return DesktopReleaseFeatureVisibility{}; }};
    // The window's dialogs, answered by the test, and the shell onboarding finds them in.
    DialogHost::Responder m_respond;
    DialogHost m_dialogs{{.overlay = [this] { return m_router.rootOverlay(); },
                          .responder = [this](const QString &type, const QVariantMap &properties) {
                              return m_respond ? m_respond(type, properties) : std::nullopt;
                          }}};
    Shell m_shell{nullptr};
    QQmlEngine m_engine;

    struct Screen {
        std::unique_ptr<QQuickWindow> window;
        QQuickItem *onboarding = nullptr;
        OnboardingCoordinator *coordinator = nullptr;
    };

    Screen open()
    {
        Screen s;
        QQmlComponent host(&m_engine);
        host.setData(kHost, QUrl(QStringLiteral("qrc:/test/Host.qml")));
        s.window.reset(qobject_cast<QQuickWindow *>(host.create()));
        if (!s.window) {
            qWarning().noquote() << host.errorString();
            return s;
        }
        s.onboarding = s.window->property("onboarding").value<QQuickItem *>();
        s.coordinator = s.onboarding->property("coordinator").value<OnboardingCoordinator *>();
        return s;
    }

    // The last visible item of that name in the visual tree: a newer step layer wins over one
    // that is fading out. Repeated items are only reachable this way.
    QQuickItem *find(const Screen &s, const char *name)
    {
        QQuickItem *found = nullptr;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            for (QQuickItem *child : item->childItems()) {
                if (!child->isVisible())
                    continue;
                if (child->objectName() == QLatin1String(name))
                    found = child;
                walk(child);
            }
        };
        walk(s.onboarding);
        return found;
    }

    void click(const Screen &s, QQuickItem *item)
    {
        QTest::mouseClick(s.window.get(), Qt::LeftButton, {}, centreOf(item));
    }

    void shoot(const Screen &s, const QString &name)
    {
        QVERIFY(testsupport::saveShot(s.window.get(), QStringLiteral("onboarding-%1-%2.png").arg(name, m_ui.localization()->localeName())));
    }

private slots:
    void initTestCase()
    {
        registerThemeFonts();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        m_ui.provideTo(m_engine);
        quonta::provideToQml(m_engine, &m_icons);
        quonta::provideToQml(m_engine, &m_appearance);
        quonta::provideToQml(m_engine, &m_router);
        m_shell.setRouter(&m_router);
        m_shell.setDialogs(&m_dialogs);
        quonta::provideToQml(m_engine, &m_shell);
        quonta::waitFor(EngineLib::instance().init());
        quonta::waitFor(api::setupAppDataDir(m_appData.filePath(QStringLiteral("data"))));
    }

    void cleanup() { m_respond = {}; }

    // Welcome, create with a typed name, a chosen look and a chosen folder, then the card and
    // the end: the engine has the new library open with that look.
    void createALibraryEndToEnd_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("French") << "fr";
    }

    void createALibraryEndToEnd()
    {
        QFETCH(QString, language);
        m_ui.localization()->apply(language);
        QTemporaryDir parent;
        m_respond = [&](const QString &type, const QVariantMap &) -> std::optional<QVariant> {
            if (type == QLatin1String("FolderPickerDialog"))
                return QVariant(parent.path());
            return std::nullopt;
        };

        Screen s = open();
        QVERIFY(s.window && s.coordinator);
        QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
        QSignalSpy finished(s.coordinator, &OnboardingCoordinator::finished);
        shoot(s, QStringLiteral("1-welcome"));

        QQuickItem *createButton = nullptr;
        QTRY_VERIFY((createButton = find(s, "createLibraryButton")) && createButton->opacity() > 0.99);
        click(s, createButton);
        QTRY_COMPARE(s.coordinator->step(), OnboardingStep::create);
        // The welcome screen below takes no clicks now.
        click(s, find(s, "openLibraryButton"));
        QCOMPARE(s.coordinator->step(), OnboardingStep::create);

        QQuickItem *nameField = nullptr;
        QTRY_VERIFY((nameField = find(s, "libraryNameField")) != nullptr);
        QCOMPARE(nameField->property("text").toString(), m_ui.localization()->current().onboardingDefaultLibraryName());
        shoot(s, QStringLiteral("2-create"));
        nameField->setProperty("text", QStringLiteral("Field Notes"));
        click(s, find(s, "vibeHeader"));
        QQuickItem *light = nullptr;
        QTRY_VERIFY((light = find(s, "vibe-clean_light")) != nullptr);
        QTest::qWait(600); // the section has opened and the form has settled around it
        click(s, light);
        QQuickItem *swatch = nullptr;
        QTRY_VERIFY((swatch = find(s, "swatch-frost_blue")) != nullptr);
        QTest::qWait(600);
        click(s, swatch);
        QTRY_VERIFY(swatch->property("selected").toBool());
        shoot(s, QStringLiteral("3-create-light"));
        click(s, find(s, "createButton"));

        QTRY_COMPARE(s.coordinator->step(), OnboardingStep::complete);
        shoot(s, QStringLiteral("6-complete"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        const QString library = QDir(parent.path()).filePath(QStringLiteral("Field Notes.quonta"));
        QCOMPARE(quonta::waitFor(api::getCurrentLibrary()), library);
        QCOMPARE(quonta::waitFor(api::getSetting(QStringLiteral("current_theme_id"))), std::optional<QString>(QStringLiteral("frost_blue")));
    }

    // The open step's panel for a folder that is not a library, and the migrate step with the
    // message of a conversion this engine cannot do yet.
    void openAndMigrateShowTheirErrors_data()
    {
        createALibraryEndToEnd_data();
    }

    void openAndMigrateShowTheirErrors()
    {
        QFETCH(QString, language);
        m_ui.localization()->apply(language);
        QTemporaryDir plain;
        m_respond = [&](const QString &type, const QVariantMap &) -> std::optional<QVariant> {
            if (type == QLatin1String("FolderPickerDialog"))
                return QVariant(plain.path());
            return std::nullopt;
        };
        Screen s = open();
        QVERIFY(s.window && s.coordinator);
        QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));

        s.coordinator->openLibrary();
        QQuickItem *errorText = nullptr;
        QTRY_VERIFY((errorText = find(s, "openErrorText")) != nullptr);
        QCOMPARE(errorText->property("text").toString(), m_ui.localization()->current().onboardingNotALibraryFolder());
        QVERIFY(find(s, "openLibraryPanel"));
        shoot(s, QStringLiteral("4-open-error"));
        click(s, find(s, "cancelButton"));
        QTRY_COMPARE(s.coordinator->step(), OnboardingStep::welcome);

        s.coordinator->migrate();
        QQuickItem *eagle = nullptr;
        QTRY_VERIFY((eagle = find(s, "source-eagle")) != nullptr);
        shoot(s, QStringLiteral("5-migrate"));
        QTest::qWait(400);
        click(s, eagle);
        QQuickItem *toast = s.onboarding->findChild<QQuickItem *>(QStringLiteral("onboardingToast"));
        QVERIFY(toast);
        // The user reads why in their own language, never the engine's function name.
        QTRY_VERIFY(toast->property("message").toString().contains(QStringLiteral("not an Eagle library"))
                    || toast->property("message").toString().contains(QStringLiteral("pas une bibliothèque Eagle")));
        QVERIFY(!toast->property("message").toString().contains(QStringLiteral("generateEagleQimport")));
        QCOMPARE(s.coordinator->step(), OnboardingStep::migrate);
        shoot(s, QStringLiteral("5-migrate-error"));
    }
};

QTEST_MAIN(OnboardingSmokeTest)
#include "onboarding_smoke_test.moc"
