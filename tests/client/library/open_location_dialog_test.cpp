// The open-location question rendered offscreen: its answer carries the choice and the
// "Don't show again" box; Escape answers nothing.
#include "bridge/wait_for.h"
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

Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ShellPlugin)

class OpenLocationDialogTest : public QObject {
    Q_OBJECT
    // The window's language, theme and the rest behind the QML singletons, made before the engine.
    WindowUi m_ui{WindowUi::Dependencies{}};
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QQuickItem> m_overlay;
    DialogHost m_dialogs{{.overlay = [this] { return m_overlay.data(); }}};

    // Popups live in the window's overlay, an item child (not a QObject child) of the content.
    static QQuickItem *findIn(QQuickItem *item, const QString &name)
    {
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems())
            if (QQuickItem *found = findIn(child, name))
                return found;
        return nullptr;
    }
    QQuickItem *find(const char *name) { return findIn(m_window->contentItem(), QLatin1String(name)); }
    // Nothing when it does not show within five seconds.
    QQuickItem *waitFor(const char *name)
    {
        QQuickItem *item = nullptr;
        QTest::qWaitFor([&] { return (item = find(name)) && item->isVisible(); }, 5000);
        return item && item->isVisible() ? item : nullptr;
    }
    // Whether the dialog finished its entrance (a popup is "opened" once it has).
    bool dialogOpened() const
    {
        const auto objects = m_window->findChildren<QObject *>();
        return std::any_of(objects.begin(), objects.end(),
                           [](QObject *o) { return o->inherits("QQuickPopup") && o->property("opened").toBool(); });
    }
    void click(QQuickItem *item)
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::KeyboardModifiers(), centre.toPoint());
    }

private slots:
    void initTestCase()
    {
        registerThemeFonts();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        m_ui.provideTo(m_engine);
        QQmlComponent host(&m_engine);
        host.setData(R"(
            import QtQuick
            Window {
                width: 900; height: 560; visible: true; color: Qt.rgba(0.11, 0.12, 0.15, 1)
                Item { anchors.fill: parent }
            })", QUrl());
        m_window.reset(qobject_cast<QQuickWindow *>(host.create()));
        QVERIFY2(m_window, qPrintable(host.errorString()));
        // The window's one item is the overlay (no quoted text in the QML above: moc misreads
        // quotes inside raw strings).
        m_overlay = m_window->contentItem()->childItems().value(0);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void aChoiceCarriesTheRememberBox()
    {
        auto answer = m_dialogs.show(QStringLiteral("Quonta.Shell"), QStringLiteral("LibraryOpenLocationDialog"));
        QQuickItem *button = waitFor("newWindowButton");
        QQuickItem *row = waitFor("rememberRow");
        QVERIFY(button && row);
        QTRY_VERIFY_WITH_TIMEOUT(dialogOpened(), 5000);
        click(row);
        const QString dir = qEnvironmentVariable("QUONTA_SHOT_DIR");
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
        QVERIFY(!quonta::waitFor(std::move(answer)).isValid());
    }
};

QTEST_MAIN(OpenLocationDialogTest)
#include "open_location_dialog_test.moc"
