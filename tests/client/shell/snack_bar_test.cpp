// The one toast of the window, shown in the router's root overlay of a real (offscreen) view.
#include "routing/app_router.h"
#include "support/screenshots.h"
#include "theme/theme.h"
#include "theme/theme_fonts.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"
#include "widgets/window_ui.h"
#include "bridge/wait_for.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Drives the toast and a popup dialog from C++ inside a real QML window. initTestCase builds that
// window once, and the tests share it together with m_ui, so those that depend on m_showInOverlay
// set it themselves. The overlay reaches the toast through a callback that reads this flag, which
// lets a test withdraw the overlay without rebuilding anything. The queue test uses bars of its
// own, to choose its own timing and overlay. The imports here link the static QML plugins into the
// test program, so that the engine can find their modules.
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)

namespace {

// Joins the texts in sorted order, so the result doesn't depend on where the items sit in the
// tree: "Undo" and "Moved" give "Moved|Undo".
QString textsOf(QQuickItem *item)
{
    QStringList texts;
    // What is on screen: the texts of visible text items.
    for (QQuickItem *child : item->findChildren<QQuickItem *>()) {
        const QVariant text = child->property("text");
        // An item under a hidden parent counts as invisible too. The class name check leaves out
        // other items with a text property, such as a button, whose label would otherwise be
        // counted twice.
        if (child->isVisible() && text.isValid() && !text.toString().isEmpty()
            && QByteArray(child->metaObject()->className()).contains("Text"))
            texts.append(text.toString());
    }
    texts.sort();
    return texts.join(QLatin1Char('|'));
}

} // namespace

class SnackBarTest : public QObject {
    Q_OBJECT
    bool m_showInOverlay = true;
    // Owned by the window, and null until initTestCase has found it.
    QQuickItem *m_overlay = nullptr;
    // The window's toast and theme, made before the engine; the overlay is this window's.
    WindowUi m_ui{{.overlay = [this] { return m_showInOverlay ? m_overlay : nullptr; }}};
    // Members are destroyed in reverse order, so the engine goes before m_ui, whose objects its
    // QML may still be using.
    QQmlEngine m_engine;
    // Declared last so that the window is destroyed first, while its engine still exists.
    std::unique_ptr<QQuickWindow> m_window;

private slots:
    void initTestCase()
    {
        registerThemeFonts();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        m_ui.provideTo(m_engine);
        QQmlComponent host(&m_engine);
        // The overlay comes after the backdrop because later siblings are painted on top. The
        // address below serves as the base for this inline source.
        host.setData(R"(
            import QtQuick
            import Quonta.Widgets
            Window {
                width: 900; height: 500; visible: true
                QuontaAppBackdrop {
                    anchors.fill: parent
                    Rectangle { x: 300; y: 380; width: 300; height: 80; color: Qt.rgba(0.2, 0.4, 0.8, 1) }
                }
                Item { objectName: "overlay"; anchors.fill: parent }
            })", QUrl(QStringLiteral("qrc:/test/Host.qml")));
        // A failed create gives null, which the next check reports with the component's own
        // errors.
        m_window.reset(qobject_cast<QQuickWindow *>(host.create()));
        QVERIFY2(m_window, qPrintable(host.errorString()));
        m_overlay = m_window->findChild<QQuickItem *>(QStringLiteral("overlay"));
        QVERIFY(m_overlay);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void popupDialogsOpenFromCpp()
    {
        DialogHost dialogs({.overlay = [this] { return m_overlay; }});
        QVariantMap properties;
        properties.insert(QStringLiteral("title"), QStringLiteral("Forget Library"));
        properties.insert(QStringLiteral("message"), QStringLiteral("Sure?"));
        properties.insert(QStringLiteral("confirmLabel"), QStringLiteral("Forget"));
        // The answer is pending until the dialog finishes, so the test can go on to find the
        // dialog and answer it.
        auto answer = dialogs.show(QStringLiteral("Quonta.Widgets"), QStringLiteral("GlassConfirmationDialog"), properties);
        QObject *dialog = nullptr;
        // The macro evaluates the whole expression again on each try, running the event loop in
        // between, so the search is repeated until the dialog exists. Only the start of the class
        // name is compared, as QML adds a generated ending to it.
        QTRY_VERIFY((dialog = [&]() -> QObject * {
            for (QObject *child : m_overlay->children())
                if (QByteArray(child->metaObject()->className()).startsWith("GlassConfirmationDialog"))
                    return child;
            return nullptr;
        }()));
        QTRY_VERIFY(dialog->property("opened").toBool());
        // An untyped QML function parameter is a QVariant to the meta-object system, so a plain
        // bool argument would not match the method.
        QMetaObject::invokeMethod(dialog, "finish", Q_ARG(QVariant, true));
        const QVariant result = quonta::waitFor(std::move(answer));
        QCOMPARE(result, QVariant(true));
    }

    void withoutAnOverlayNothingIsShown()
    {
        m_showInOverlay = false;
        m_ui.snackBar()->showMessage(QStringLiteral("Export complete"));
        QVERIFY(!m_ui.snackBar()->showing());
        m_ui.snackBar()->hide(); // nothing showing: nothing happens
    }

    void aNewToastReplacesTheOldOne()
    {
        m_showInOverlay = true;
        m_ui.snackBar()->showMessage(QStringLiteral("First"));
        // A guarded pointer, because the old card may be deleted once it is replaced. The check
        // below accepts either a deleted card or a hidden one.
        QPointer<QQuickItem> first = m_ui.snackBar()->card();
        QVERIFY(first);
        m_ui.snackBar()->showMessage(QStringLiteral("Second, a longer message that has to wrap inside the card because it is long"),
                                     {.actionLabel = QStringLiteral("Remove"), .onAction = [] {}});
        QQuickItem *second = m_ui.snackBar()->card();
        QVERIFY(second && second != first);
        QVERIFY(!first || !first->isVisible());
        // "Remove" comes first only because the texts are sorted.
        QCOMPARE(textsOf(second), QStringLiteral("Remove|Second, a longer message that has to wrap inside the card because it is long"));
        QVERIFY(testsupport::saveShot(m_window.get(), QStringLiteral("snack-bar.png")));
        // The card keeps within 360 wide.
        QQuickItem *frame = nullptr;
        for (QQuickItem *item : second->findChildren<QQuickItem *>())
            if (QByteArray(item->metaObject()->className()).startsWith("GlassModalContainer"))
                frame = item;
        QVERIFY(frame);
        QVERIFY(frame->width() <= 360);
        m_ui.snackBar()->hide();
        QVERIFY(!m_ui.snackBar()->showing());
    }

    void queuedMessagesTakeTurnsInOrder()
    {
        QCOMPARE(QuontaSnackBar::Dependencies{}.queuedDuration, std::chrono::milliseconds(4000));
        // A short turn of 30 ms keeps the test from waiting out the 4 second default for each
        // message.
        QuontaSnackBar bar({.overlay = [this] { return m_overlay; }, .queuedDuration = std::chrono::milliseconds(30)});
        QStringList order;
        connect(&bar, &QuontaSnackBar::shown, this, [&](const QString &m) { order << m; });
        bar.enqueue(QStringLiteral("Saved"));
        bar.enqueue(QStringLiteral("Tag added"));
        bar.enqueue(QStringLiteral("Removed"));
        // Only the first message is shown at once; the other two wait for their turn.
        QCOMPARE(order, QStringList{"Saved"});
        QCOMPARE(textsOf(bar.card()), QStringLiteral("Saved"));
        // A plain toast takes the card; the queue goes on after it.
        bar.showMessage(QStringLiteral("Plain"), {.duration = std::chrono::milliseconds(30)});
        // "Plain" cuts "Saved" short, which does not come back, while the two waiting messages
        // keep their order behind it.
        QTRY_COMPARE(order, (QStringList{"Saved", "Plain", "Tag added", "Removed"}));
        QTRY_VERIFY(!bar.showing());
        // A dismissed one gives way to the next at once.
        bar.enqueue(QStringLiteral("One"));
        bar.enqueue(QStringLiteral("Two"));
        bar.dismiss();
        // Compared without waiting, so the next message must already be on the card when dismiss
        // returns.
        QCOMPARE(textsOf(bar.card()), QStringLiteral("Two"));
        bar.dismiss();
        QVERIFY(!bar.showing());

        // Without a window nothing waits: each is told in order.
        QuontaSnackBar hidden({});
        QStringList told;
        connect(&hidden, &QuontaSnackBar::shown, this, [&](const QString &m) { told << m; });
        hidden.enqueue(QStringLiteral("a"));
        hidden.enqueue(QStringLiteral("b"));
        // Both are announced before enqueue returns, with no turn to wait for.
        QCOMPARE(told, (QStringList{"a", "b"}));
    }

    void theButton_data()
    {
        QTest::addColumn<bool>("withAction");
        QTest::addColumn<bool>("withUndo");
        QTest::addColumn<QString>("actionLabel");
        QTest::addColumn<QString>("buttonText"); // empty: no button
        QTest::addColumn<QString>("runs");
        QTest::newRow("undo only") << false << true << QString() << "Undo" << "undo";
        // With both callbacks the action wins, though the button still reads "Undo" as no label
        // was given.
        QTest::newRow("action and undo") << true << true << QString() << "Undo" << "action";
        QTest::newRow("labelled action") << true << false << "Retirer" << "Retirer" << "action";
        // A label alone makes no button, and triggering the action then only closes the toast.
        QTest::newRow("label without callback") << false << false << "Open" << QString() << QString();
    }

    void theButton()
    {
        QFETCH(bool, withAction);
        QFETCH(bool, withUndo);
        QFETCH(QString, actionLabel);
        QFETCH(QString, buttonText);
        QFETCH(QString, runs);
        m_showInOverlay = true;
        QStringList ran;
        // Records that the toast had already closed when the callback ran, which leaves the bar
        // free for a toast the callback may show itself.
        bool goneBeforeCallback = false;
        SnackBarOptions options;
        if (!actionLabel.isEmpty())
            options.actionLabel = actionLabel;
        if (withAction)
            options.onAction = [&] {
                goneBeforeCallback = !m_ui.snackBar()->showing();
                ran.append(QStringLiteral("action"));
            };
        if (withUndo)
            options.onUndo = [&] {
                goneBeforeCallback = !m_ui.snackBar()->showing();
                ran.append(QStringLiteral("undo"));
            };
        m_ui.snackBar()->showMessage(QStringLiteral("Moved 3 assets to folder"), options);
        QQuickItem *card = m_ui.snackBar()->card();
        QVERIFY(card);
        const QString message = QStringLiteral("Moved 3 assets to folder");
        // Follows the sorting in textsOf: the message begins with "M", ahead of "Retirer" and
        // "Undo". A label that sorts before it would need the other order.
        const QString expected = buttonText.isEmpty() ? message : message + QLatin1Char('|') + buttonText;
        QCOMPARE(textsOf(card), expected);
        m_ui.snackBar()->triggerAction();
        QVERIFY(!m_ui.snackBar()->showing());
        // The joined list also shows that just one callback ran, once; both would give
        // "action,undo".
        QCOMPARE(ran.join(','), runs);
        // With no callback the flag stays false, so it is checked only in rows that run one.
        if (!runs.isEmpty())
            QVERIFY(goneBeforeCallback);
    }

    void itLeavesAfterItsDuration()
    {
        m_showInOverlay = true;
        m_ui.snackBar()->showMessage(QStringLiteral("Saved"), {.duration = std::chrono::milliseconds(50)});
        QVERIFY(m_ui.snackBar()->showing());
        // Keeps the event loop running while it waits, so that the 50 ms can run out and the toast
        // can close.
        QTRY_VERIFY(!m_ui.snackBar()->showing());
    }
};

QTEST_MAIN(SnackBarTest)
#include "snack_bar_test.moc"
