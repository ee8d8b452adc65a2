// The theme against the real engine on temporary libraries: it follows the scope's open
// library and keeps its choices in that library's settings.
#include "api/init.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/app_settings/settings_repository.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "theme/theme.h"
#include "theme/theme_notifier.h"
#include "theme/theme_scope.h"
#include "core/runtime/runtime_scope.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class ThemeEngineTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_appData;
    QTemporaryDir m_libraries;

private slots:
    void initTestCase()
    {
        quonta::waitFor(EngineLib::instance().init());
        quonta::waitFor(api::setupAppDataDir(m_appData.path()));
        quonta::waitFor(api::createLibrary({.name = QStringLiteral("First.quonta"), .parentDir = m_libraries.path()}));
    }

    void followsTheOpenLibrary()
    {
        SettingsRepository settings;
        quonta::waitFor(settings.setSetting(QStringLiteral("current_theme_id"), QStringLiteral("frost_blue")));
        quonta::waitFor(settings.setSetting(QStringLiteral("theme_accent_color"), QStringLiteral("4294901760")));

        AppScope scope;
        Theme windowTheme(nullptr);
        Theme *theme = &windowTheme;
        ThemeNotifier *notifier = installThemeProvider(scope, windowTheme);
        QCOMPARE(theme->notifier(), notifier);
        QSignalSpy loaded(notifier, &ThemeNotifier::loadFinished);

        // Before the bridge reports ready there is no library: the default theme, nothing read.
        QTRY_COMPARE(RuntimeScope::of(scope).libraryPathProvider()->peek().isLoading(), false);
        QCOMPARE(theme->current(), ThemeNotifier::defaultTheme());
        QCOMPARE(loaded.count(), 0);

        RuntimeScope::of(scope).bridgeInitializationProvider()->markInitialized();
        QTRY_COMPARE(loaded.count(), 1);
        QCOMPARE(notifier->libraryPath(), quonta::waitFor(api::getCurrentLibrary()));
        QCOMPARE(theme->current().id(), QStringLiteral("frost_blue"));
        QCOMPARE(theme->current().accentColor(), QRgb(0xFFFF0000));

        // A preset chosen in the view is stored in the library, its overrides dropped.
        theme->setTheme(QStringLiteral("midnight_purple"));
        QCOMPARE(theme->current().id(), QStringLiteral("midnight_purple"));
        QTRY_COMPARE(quonta::waitFor(settings.getSetting(QStringLiteral("current_theme_id"))),
                     std::optional<QString>(QStringLiteral("midnight_purple")));
        QTRY_COMPARE(quonta::waitFor(settings.getSetting(QStringLiteral("theme_accent_color"))), std::nullopt);

        // Another library has its own look: the default until it stores one.
        quonta::waitFor(api::createLibrary({.name = QStringLiteral("Second.quonta"), .parentDir = m_libraries.path()}));
        scope.resetForLibrarySwitch();
        QTRY_COMPARE(loaded.count(), 2);
        QCOMPARE(notifier->libraryPath(), quonta::waitFor(api::getCurrentLibrary()));
        QCOMPARE(theme->current(), ThemeNotifier::defaultTheme());
    }
};

QTEST_MAIN(ThemeEngineTest)
#include "theme_engine_test.moc"
