// The open-location question rendered offscreen: its answer carries the choice and the
// "Don't show again" box; Escape answers nothing.
#include "bridge/wait_for.h"
#include "support/scene_items.h"
#include "theme/theme_fonts.h"
#include "widgets/qml_dialog.h"
#include "widgets/window_ui.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Shows LibraryOpenLocationDialog through a DialogHost and checks what the pending answer resolves
// to. The window, engine and overlay are built once in initTestCase and shared by both tests. Each
// test starts show(), waits for an item and then for the popup to count as opened, sends mouse or
// key input, and only then waits for the answer: a map for a choice, an invalid QVariant for
// Escape.
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ShellPlugin)

class OpenLocationDialogTest : public QObject {
    Q_OBJECT
    // The window's language, theme and the rest behind the QML singletons, made before the engine.
    WindowUi m_ui{WindowUi::Dependencies{}};
    // Members are destroyed in reverse order: the window goes before its engine, and the engine
    // before the objects m_ui provided to it.
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QQuickItem> m_overlay;
    // The lambda reads m_overlay at call time, so the host can be built while it is still null;
    // initTestCase must fill it before the first show().
    DialogHost m_dialogs{{.overlay = [this] { return m_overlay.data(); }}};

    QQuickItem *waitFor(const char *name) { return quonta_test::waitForShownItem(m_window.get(), QLatin1String(name)); }
    bool dialogOpened() const { return quonta_test::popupOpened(m_window.get()); }
    void click(QQuickItem *item) { quonta_test::clickCentre(m_window.get(), item); }

private slots:
    void initTestCase()
    {
        registerThemeFonts();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        m_ui.provideTo(m_engine);
        QString error;
        m_window = quonta_test::makeDialogWindow(m_engine, 900, 560, &error);
        QVERIFY2(m_window, qPrintable(error));
        m_overlay = quonta_test::overlayOf(m_window.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void aChoiceCarriesTheRememberBox()
    {
        auto answer = m_dialogs.show(QStringLiteral("Quonta.Shell"), QStringLiteral("LibraryOpenLocationDialog"));
        QQuickItem *button = waitFor("newWindowButton");
        QQuickItem *row = waitFor("rememberRow");
        QVERIFY(button && row);
        // A shown button does not yet mean an opened popup, so input waits for both.
        QTRY_VERIFY_WITH_TIMEOUT(dialogOpened(), 5000);
        click(row);
        const QString dir = qEnvironmentVariable("QUONTA_SHOT_DIR");
        // The picture is taken after the tick and before the click that answers the dialog.
        if (!dir.isEmpty())
            m_window->grabWindow().save(dir + QStringLiteral("/open-location-dialog.png"));
        click(button);
        const QVariantMap result = quonta::waitFor(std::move(answer)).toMap();
        QCOMPARE(result.value(QStringLiteral("behavior")).toString(), QStringLiteral("newWindow"));
        QCOMPARE(result.value(QStringLiteral("remember")).toBool(), true);
    }

    void escapeAnswersNothing()
    {
        auto answer = m_dialogs.show(QStringLiteral("Quonta.Shell"), QStringLiteral("LibraryOpenLocationDialog"));
        QVERIFY(waitFor("currentWindowButton"));
        QTRY_VERIFY_WITH_TIMEOUT(dialogOpened(), 5000);
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        // An invalid variant keeps "no answer" apart from a map with default values.
        QVERIFY(!quonta::waitFor(std::move(answer)).isValid());
    }
};

QTEST_MAIN(OpenLocationDialogTest)
#include "open_location_dialog_test.moc"
