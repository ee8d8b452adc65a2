// Hoverable, buttons, tooltip, the two dialogs and the window controls in a real offscreen window.
#include "theme/theme.h"
#include "theme/theme_fonts.h"
#include "widgets/window_ui.h"
#include "support/screenshots.h"

#include <QDir>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Drives the kit's QML pieces in one shown window and checks the colours, sizes and answers they
// expose as properties. initTestCase builds the host window once; each test then compiles a
// snippet, through place() for items on the host's stage or popup() for dialogs, sends mouse and
// key events to the window, and waits for the properties to follow. cleanup() empties the stage
// after every test and data row. Window, engine and theme are shared, so a test that resizes the
// window or changes its state has to put it back.
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)

QByteArray piece(const char *name); // the QML snippets, kept apart from the class moc reads

namespace {

// A property that does not exist gives an invalid colour, not an error, so the failure shows up in
// the comparison that follows.
QColor colorOf(QObject *item, const char *property = "color")
{
    return item->property(property).value<QColor>();
}

// Allows for rounding: channels may differ by less than 0.01, which is two steps of 255 but not
// three. Alpha counts too, and so do the channels under a zero alpha: transparent white is not the
// same as Qt::transparent, which is black.
bool sameColor(const QColor &a, const QColor &b)
{
    auto near = [](qreal x, qreal y) { return qAbs(x - y) < 0.01; };
    return near(a.redF(), b.redF()) && near(a.greenF(), b.greenF()) && near(a.blueF(), b.blueF())
        && near(a.alphaF(), b.alphaF());
}

// Works on a copy, so the scheme colour passed in stays as it was.
QColor withAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(alpha);
    return c;
}

// Gives the point that mouse events take, in window coordinates. An item of 120 by 40 placed at
// (100, 100) gives (160, 120).
QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

} // namespace

class KitTest : public QObject {
    Q_OBJECT
    // The window's theme and the rest behind the QML singletons, made before the engine.
    WindowUi m_ui{WindowUi::Dependencies{}};
    // Members are destroyed in reverse order: first the window, then the engine its QML runs on,
    // then the UI behind the singletons.
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Not owned here: it is an item of the host window, set by initTestCase and valid as long as
    // that window.
    QQuickItem *m_stage = nullptr;

    // Compiles a snippet and puts the item on the stage. Null means either that the snippet failed
    // to build or that its root is not an item; in the second case the object lives on under the
    // stage, but the caller gets no pointer to it, so dialogs a test has to drive go through
    // popup().
    QQuickItem *place(const QByteArray &qml)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Quonta.Widgets\n" + qml, QUrl(QStringLiteral("qrc:/test/Piece.qml")));
        QObject *object = component.create();
        if (!object) {
            // The caller sees only null, so the reason has to be logged here.
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        auto *item = qobject_cast<QQuickItem *>(object);
        if (!item) { // a popup: its own item is not what we place
            object->setParent(m_stage);
            object->setProperty("parent", QVariant::fromValue(m_window->contentItem()));
            return nullptr;
        }
        // The visual parent puts the item in the scene; the QObject parent on the next line gives
        // it an owner, through which clearStage() finds and deletes it.
        item->setParentItem(m_stage);
        item->setParent(m_stage);
        return item;
    }

    // Like place(), but returns the object itself, since a dialog is not an item. The stage owns
    // it for clean-up only; the test still has to set its "parent" property to the window's
    // content item before opening it.
    QObject *popup(const QByteArray &qml)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport QtQuick.Controls.Basic\nimport Quonta.Widgets\n" + qml,
                          QUrl(QStringLiteral("qrc:/test/Dialog.qml")));
        QObject *object = component.create(m_engine.rootContext());
        if (!object)
            qWarning().noquote() << component.errorString();
        else
            object->setParent(m_stage);
        return object;
    }

    // A failed QVERIFY returns from this helper only: the test is marked as failed, yet its
    // remaining steps still run.
    void shoot(const QString &name) { QVERIFY(testsupport::saveShot(m_window.get(), name + QStringLiteral(".png"))); }

    // Empties the stage in two passes, first by ownership, then by visual parent for items that
    // something else owns.
    void clearStage()
    {
        // Takes the pointer off the pieces first, so that the next one does not begin hovered.
        QTest::mouseMove(m_window.get(), QPoint(1, 1));
        // Direct children only: deleting an object deletes its own children, so a recursive list
        // would hold pointers already freed by the time they are reached.
        qDeleteAll(m_stage->findChildren<QObject *>(Qt::FindDirectChildrenOnly));
        // childItems() returns a list by value, so deleting items does not disturb the loop.
        for (QQuickItem *child : m_stage->childItems())
            delete child;
    }

private slots:
    // Runs once before the tests. Fonts, import path and UI come ahead of the host because the
    // host itself already contains a Quonta widget.
    void initTestCase()
    {
        registerThemeFonts();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        m_ui.provideTo(m_engine);
        QQmlComponent host(&m_engine);
        host.setData(piece("host"), QUrl(QStringLiteral("qrc:/test/Host.qml")));
        // The host's root is an ApplicationWindow, so the cast holds; a failed build leaves null
        // for the next check to report.
        m_window.reset(qobject_cast<QQuickWindow *>(host.create()));
        QVERIFY2(m_window, qPrintable(host.errorString()));
        m_stage = m_window->findChild<QQuickItem *>(QStringLiteral("stage"));
        QVERIFY(m_stage);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Qt Test calls this after each data row as well, even a failed one, so a check that returned
    // early leaves no pieces for the next row.
    void cleanup() { clearStage(); }

    // Selection beats hover for the background, as the last row shows, while either one is enough
    // for the active foreground.
    void hoverableLook_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<QString>("background"); // "none", "hover", "selected"
        QTest::addColumn<bool>("active");
        QTest::newRow("idle") << false << false << "none" << false;
        QTest::newRow("hovered") << false << true << "hover" << true;
        QTest::newRow("selected") << true << false << "selected" << true;
        QTest::newRow("selected and hovered") << true << true << "selected" << true;
    }

    // Builds the piece with its selected flag fixed, moves the pointer on or off it, and compares
    // look and size. With a hover padding of 6 the width grows from 120 to 120 + 2 * 6 = 132; the
    // hover scale of 1.1 does not enter the implicit width.
    void hoverableLook()
    {
        QFETCH(bool, selected);
        QFETCH(bool, hovered);
        QFETCH(QString, background);
        QFETCH(bool, active);
        // The replacement is case-sensitive, so isSelected, selectedColor and selectedBorder in
        // the same snippet are left alone.
        QQuickItem *item = place(QByteArray(piece("hoverableLook")).replace("SELECTED", selected ? "true" : "false"));
        QVERIFY(item);
        QTest::mouseMove(m_window.get(), hovered ? centreOf(item) : QPoint(5, 5));
        // Waits for the hover flag before the look is read, since the checks below depend on it.
        QTRY_COMPARE(item->property("hovered").toBool(), hovered);
        auto *box = item->findChild<QQuickItem *>(QStringLiteral("hoverBackground"));
        QVERIFY(box);
        const QColor expected = background == QLatin1String("hover") ? QColor("#336699")
            : background == QLatin1String("selected") ? QColor("#993366") : QColor(Qt::transparent);
        // Polled, so a colour that takes a few frames to settle still passes; a failure prints the
        // colour actually found, alpha included.
        QTRY_VERIFY2(sameColor(colorOf(box), expected), qPrintable(colorOf(box).name(QColor::HexArgb)));
        QCOMPARE(item->property("foreground").value<QColor>(), active ? QColor("#00ff00") : QColor("#0000ff"));
        const int border = box->property("border").value<QObject *>()->property("width").toInt();
        // Selected comes before hovered: a piece that is both has the border of 3, not 2.
        QCOMPARE(border, selected ? 3 : hovered ? 2 : 1);
        // Padding and scale follow the hover flag only, selected or not.
        QTRY_COMPARE(item->implicitWidth(), hovered ? 132.0 : 120.0);
        if (!selected)
            shoot(hovered ? QStringLiteral("hoverable-hovered") : QStringLiteral("hoverable-idle"));
    }

    // Covers the primary tap, the secondary press and a piece with no tap action. The second piece
    // sits at x 300, clear of the first at x 100, so both can be on the stage at once.
    void hoverableTaps()
    {
        QQuickItem *item = place(piece("hoverableTaps"));
        QVERIFY(item);
        const QPoint at = centreOf(item);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(item->property("taps").toInt(), 1);
        // The secondary press reports at the press, before any release.
        QTest::mousePress(m_window.get(), Qt::RightButton, {}, at);
        // The snippet starts press as null; the handler stores the details there, so a value means
        // it ran.
        QTRY_VERIFY(item->property("press").isValid() && !item->property("press").isNull());
        const QVariantMap press = item->property("press").toMap();
        // The press is in the middle of an 80 wide item, so its local x is 40, while in the window
        // it is 140.
        QCOMPARE(press.value(QStringLiteral("localX")).toInt(), 40);
        // Lets go of the right button so that it is not still down during the next click.
        QTest::mouseRelease(m_window.get(), Qt::RightButton, {}, at);

        // Without a tap action a tap does nothing, but the hover look still shows.
        QQuickItem *plain = place(piece("hoverablePlain"));
        QVERIFY(plain);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(plain));
        // No separate move was sent: the click alone has to bring up the hover look.
        QTRY_VERIFY(plain->property("hovered").toBool());
    }

    // Face and foreground are property names of the colour scheme, apart from "transparent", which
    // the test handles itself. Only the secondary variant draws a border.
    void buttonVariants_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("face");       // scheme colour name or "transparent"
        QTest::addColumn<QString>("foreground");
        QTest::addColumn<int>("border");
        QTest::newRow("primary") << "Primary" << "primary" << "onPrimary" << 0;
        QTest::newRow("secondary") << "Secondary" << "transparent" << "onSurface" << 1;
        QTest::newRow("text") << "Text" << "transparent" << "onSurface" << 0;
        QTest::newRow("destructive") << "Destructive" << "error" << "onError" << 0;
    }

    // Checks the resting face first, then hovers and clicks the same button.
    void buttonVariants()
    {
        QFETCH(QString, variant);
        QFETCH(QString, face);
        QFETCH(QString, foreground);
        QFETCH(int, border);
        // Only the upper-case marker changes: QuontaButton.Variant.VARIANT becomes
        // QuontaButton.Variant.Primary, and the enum name Variant stays.
        QQuickItem *button = place(QByteArray(piece("button")).replace("VARIANT", variant.toUtf8()));
        QVERIFY(button);
        const QVariant scheme = QVariant::fromValue(m_ui.theme()->colorScheme());
        // Reads a scheme colour by the name in the table, through the gadget's meta-object. The
        // scheme variant above has to outlive these calls, because the property is read straight
        // from its memory. A misspelt name gives an invalid colour, not a compile error.
        auto schemeColor = [&](const QString &name) {
            const QMetaObject &meta = ThemeColorScheme::staticMetaObject;
            const QMetaProperty p = meta.property(meta.indexOfProperty(name.toUtf8()));
            return p.readOnGadget(scheme.constData()).value<QColor>();
        };
        auto *faceItem = button->findChild<QQuickItem *>(QStringLiteral("buttonFace"));
        auto *label = button->findChild<QQuickItem *>(QStringLiteral("buttonLabel"));
        QVERIFY(faceItem && label);
        const QColor expectedFace = face == QLatin1String("transparent") ? QColor(Qt::transparent) : schemeColor(face);
        QVERIFY(sameColor(colorOf(faceItem), expectedFace));
        QVERIFY(sameColor(colorOf(label), schemeColor(foreground)));
        QCOMPARE(faceItem->property("border").value<QObject *>()->property("width").toInt(), border);
        QTest::mouseMove(m_window.get(), centreOf(button));
        QTRY_VERIFY(button->property("hovered").toBool());
        QVERIFY(sameColor(colorOf(label), schemeColor(foreground))); // the foreground stays in every state
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(button));
        QTRY_COMPARE(button->property("presses").toInt(), 1);
        shoot(QStringLiteral("button-") + variant.toLower() + QStringLiteral("-hovered"));
    }

    // Checks both directions, showing on hover and hiding once the pointer leaves. QTRY_VERIFY
    // gives up after five seconds by default, so a delay before showing has to stay under that.
    void tooltipShowsOnHover()
    {
        QQuickItem *tip = place(piece("tooltip"));
        QVERIFY(tip);
        QVERIFY(!tip->property("shown").toBool());
        QTest::mouseMove(m_window.get(), centreOf(tip));
        QTRY_VERIFY(tip->property("shown").toBool());
        shoot(QStringLiteral("tooltip"));
        QTest::mouseMove(m_window.get(), QPoint(5, 5));
        QTRY_VERIFY(!tip->property("shown").toBool());
    }

    // An icon given by its name draws as the icon font's one glyph for it, not as the name's
    // letters beside the label: the button's icon slot, and the icon of both tooltip bubbles.
    void iconNamesDrawAsTheirGlyph_data()
    {
        QTest::addColumn<QByteArray>("qml");
        // True for the tooltips. It decides both whether the pointer has to move in first and
        // which object name the icon is looked up by.
        QTest::addColumn<bool>("hover");
        QTest::newRow("button") << QByteArray(R"(QuontaButton { x: 100; y: 100; label: "Add Rule"; icon: "add" })") << false;
        QTest::newRow("tooltip") << QByteArray(R"(QuontaTooltip { x: 300; y: 200; message: "3D Gallery"; icon: "view_in_ar"
                                                    Rectangle { width: 28; height: 28; color: "grey" } })")
                                 << true;
        QTest::newRow("side tooltip") << QByteArray(R"(QuontaTooltip { x: 300; y: 200; message: "Masonry"; icon: "dashboard"
                                                         side: QuontaTooltip.Side.Right
                                                         Rectangle { width: 28; height: 28; color: "grey" } })")
                                      << true;
    }

    // Tells a glyph from spelled-out letters by width alone, so it does not depend on which glyph
    // the font draws.
    void iconNamesDrawAsTheirGlyph()
    {
        QFETCH(QByteArray, qml);
        QFETCH(bool, hover);
        QQuickItem *item = place(qml);
        QVERIFY(item);
        if (hover) {
            QTest::mouseMove(m_window.get(), centreOf(item));
            QTRY_VERIFY(item->property("shown").toBool());
        }
        QQuickItem *icon = nullptr;
        const QString name = QString::fromLatin1(hover ? "tooltipIcon" : "buttonIcon");
        // The bubble belongs to its tooltip, the side bubble to the window.
        auto findIcon = [&] {
            // Looks under the piece first, then in the whole window, where the side bubble lives.
            // Each call stores its result in icon, so the checks after the wait use the item found
            // last.
            icon = item->findChild<QQuickItem *>(name);
            return icon ? icon : (icon = m_window->contentItem()->findChild<QQuickItem *>(name));
        };
        QTRY_VERIFY(findIcon() && icon->isVisible());
        // The limit grows with the size: at 20 a glyph may be 25 wide. A size of zero is ruled
        // out, because an empty icon would then meet a limit of zero.
        const qreal size = icon->property("size").toReal();
        QVERIFY(size > 0);
        // One square glyph; the name in letters is wider than two of them.
        QTRY_VERIFY2(icon->implicitWidth() <= size * 1.25,
                     qPrintable(QStringLiteral("%1 wide at size %2").arg(icon->implicitWidth()).arg(size)));
        // The row's tag becomes part of the file name, so "side tooltip" is saved as
        // icon-name-side-tooltip and the rows do not share a shot.
        shoot(QStringLiteral("icon-name-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    }

    // The host is 720 wide and the target 40. At 300 there are 380 left on the right; at 670 the
    // target ends at 710, and the 10 that remain cannot hold the gap of 8 and the bubble, so it
    // opens to the left.
    void sideTooltip_data()
    {
        QTest::addColumn<int>("targetX");
        QTest::addColumn<bool>("opensRight");
        QTest::newRow("room on the right") << 300 << true;
        QTest::newRow("at the right edge") << 670 << false;
    }

    void sideTooltip()
    {
        QFETCH(int, targetX);
        QFETCH(bool, opensRight);
        QQuickItem *tip = place(QByteArray(piece("sideTooltip")).replace("TARGET_X", QByteArray::number(targetX)));
        QVERIFY(tip);
        QTest::mouseMove(m_window.get(), centreOf(tip));
        QTRY_VERIFY(tip->property("shown").toBool());
        // The bubble belongs to the window, not to the tooltip item, so it is fetched through the
        // tooltip's own property.
        auto *bubble = tip->property("sideBubble").value<QQuickItem *>();
        QVERIFY(bubble);
        QVERIFY(bubble->width() <= 260);
        // To the right the bubble starts at 300 + 40 + 8 = 348; to the left its right edge ends at
        // 670 - 8 = 662, whatever its width.
        if (opensRight)
            QCOMPARE(bubble->x(), targetX + 40 + 8.0);
        else
            QCOMPARE(bubble->x() + bubble->width(), targetX - 8.0);
        // The target's middle is at 300 + 20 = 320, which puts the top of the bubble at 304, on
        // either side.
        QCOMPARE(bubble->y(), 300 + 20 - 16.0);
        shoot(QStringLiteral("side-tooltip-") + (opensRight ? QStringLiteral("right") : QStringLiteral("left")));
        // A target that goes away takes its bubble with it.
        QPointer<QQuickItem> watched = bubble;
        delete tip;
        // The QPointer turns null once the bubble is destroyed; polling allows for a deletion that
        // waits for the event loop.
        QTRY_VERIFY(!watched);
    }

    // Three outcomes besides a plain true: false for Cancel, an empty variant for a dismissal
    // without a choice, and the snippet's untouched "open" when nothing was answered.
    void confirmationAnswers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QVariant>("answer");
        QTest::newRow("confirm") << "confirm" << QVariant(true);
        QTest::newRow("cancel") << "cancel" << QVariant(false);
        QTest::newRow("escape") << "escape" << QVariant();
        QTest::newRow("barrier") << "barrier" << QVariant();
        QTest::newRow("enter does nothing") << "enter" << QVariant(QStringLiteral("open"));
    }

    // Opens the dialog anew for each row, ends it in the way the row names, and compares what it
    // answered.
    void confirmationAnswers()
    {
        QFETCH(QString, how);
        QFETCH(QVariant, answer);
        QObject *dialog = popup(piece("confirmation"));
        QVERIFY(dialog);
        dialog->setProperty("parent", QVariant::fromValue(m_window->contentItem()));
        QMetaObject::invokeMethod(dialog, "open");
        // A popup counts as opened only when its enter transition is over, so the clicks below
        // meet buttons that have stopped moving.
        QTRY_VERIFY(dialog->property("opened").toBool());
        auto *confirm = dialog->findChild<QQuickItem *>(QStringLiteral("confirmButton"));
        auto *cancel = dialog->findChild<QQuickItem *>(QStringLiteral("cancelButton"));
        QVERIFY(confirm && cancel);
        // Destructive unless told otherwise, and "Cancel" whatever the language.
        auto *face = confirm->findChild<QQuickItem *>(QStringLiteral("buttonFace"));
        QVERIFY(sameColor(colorOf(face), m_ui.theme()->colorScheme().error));
        QCOMPARE(cancel->property("label").toString(), QStringLiteral("Cancel"));
        if (how == QLatin1String("confirm")) {
            QTest::mouseMove(m_window.get(), centreOf(confirm));
            shoot(QStringLiteral("confirmation-dialog"));
            QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(confirm));
        } else if (how == QLatin1String("cancel")) {
            QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(cancel));
        } else if (how == QLatin1String("escape")) {
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        } else if (how == QLatin1String("barrier")) {
            // A point near the window's corner, outside the dialog, so the click lands on the
            // barrier.
            QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(10, 10));
        } else {
            QTest::keyClick(m_window.get(), Qt::Key_Return);
            // Nothing signals that a key was ignored, so the test gives the dialog a moment to
            // react and then checks that it is still open.
            QTest::qWait(50);
            QVERIFY(dialog->property("opened").toBool());
        }
        QTRY_COMPARE(dialog->property("answer"), answer);
        // Each answer also closes the dialog; polling covers its exit transition. The Enter row is
        // left open for cleanup() to delete.
        if (how != QLatin1String("enter"))
            QTRY_VERIFY(!dialog->property("visible").toBool());
    }

    // The width follows the parent even before the dialog opens: 400 in the normal window, but 360
    // once the window itself is only 400 wide.
    void confirmationNarrowsInASmallWindow()
    {
        QObject *dialog = popup(piece("confirmationPrimary"));
        QVERIFY(dialog);
        dialog->setProperty("parent", QVariant::fromValue(m_window->contentItem()));
        QCOMPARE(dialog->property("width").toReal(), 400.0);
        m_window->resize(400, 480);
        QTRY_COMPARE(dialog->property("width").toReal(), 360.0);
        // Back to the host's own size, since the tests share this window.
        m_window->resize(720, 480);
        QMetaObject::invokeMethod(dialog, "open");
        auto *confirm = dialog->findChild<QQuickItem *>(QStringLiteral("confirmButton"));
        auto *face = confirm->findChild<QQuickItem *>(QStringLiteral("buttonFace"));
        // This snippet sets isDestructive to false, so the confirm button has the primary colour
        // where the other dialog has the error colour.
        QVERIFY(sameColor(colorOf(face), m_ui.theme()->colorScheme().primary));
        QMetaObject::invokeMethod(dialog, "close");
    }

    // The answer is trimmed, and text that is blank after trimming is not accepted: the dialog
    // stays open, by button and by Enter alike.
    void inputDialog_data()
    {
        QTest::addColumn<QString>("typed");   // empty: keep the initial value
        QTest::addColumn<QString>("how");     // "confirm", "enter", "cancel"
        QTest::addColumn<QVariant>("answer"); // "open": still showing
        QTest::newRow("trimmed on confirm") << "  Summer trip  " << "confirm" << QVariant(QStringLiteral("Summer trip"));
        QTest::newRow("trimmed on enter") << "  Summer trip  " << "enter" << QVariant(QStringLiteral("Summer trip"));
        QTest::newRow("blank stays open") << "   " << "confirm" << QVariant(QStringLiteral("open"));
        QTest::newRow("blank enter stays open") << "   " << "enter" << QVariant(QStringLiteral("open"));
        QTest::newRow("cancel") << "New name" << "cancel" << QVariant();
        QTest::newRow("escape") << "New name" << "escape" << QVariant();
    }

    // Types over the initial value, ends the dialog as the row says, and expects either an answer
    // and a closed dialog or neither.
    void inputDialog()
    {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(QVariant, answer);
        QObject *dialog = popup(piece("input"));
        QVERIFY(dialog);
        dialog->setProperty("parent", QVariant::fromValue(m_window->contentItem()));
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        auto *field = dialog->findChild<QQuickItem *>(QStringLiteral("inputField"));
        QVERIFY(field);
        // The whole old value is selected, so typing replaces it.
        QTRY_VERIFY(field->hasActiveFocus());
        QCOMPARE(field->property("selectedText").toString(), QStringLiteral("Holidays"));
        // True for just one row, so the shot is written once, before any typing, with the old
        // value still selected.
        if (how == QLatin1String("confirm") && typed.trimmed().isEmpty() == false)
            shoot(QStringLiteral("input-dialog"));
        // Sent as single key presses, which limits the typed text to Latin-1 characters. The first
        // one replaces the selected "Holidays".
        for (const QChar c : typed)
            QTest::keyClick(m_window.get(), c.toLatin1());
        // The field keeps the surrounding spaces; only the answer is trimmed.
        QCOMPARE(field->property("text").toString(), typed);
        if (how == QLatin1String("confirm"))
            QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                              centreOf(dialog->findChild<QQuickItem *>(QStringLiteral("confirmButton"))));
        else if (how == QLatin1String("enter"))
            QTest::keyClick(m_window.get(), Qt::Key_Return);
        else if (how == QLatin1String("cancel"))
            QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                              centreOf(dialog->findChild<QQuickItem *>(QStringLiteral("cancelButton"))));
        else
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        // A refusal gives no signal to wait for, so the test waits briefly, checks that the dialog
        // is open and unanswered, and then closes it itself.
        if (answer == QVariant(QStringLiteral("open"))) {
            QTest::qWait(50);
            QVERIFY(dialog->property("opened").toBool());
            QCOMPARE(dialog->property("answer"), answer);
            QMetaObject::invokeMethod(dialog, "close");
        } else {
            QTRY_COMPARE(dialog->property("answer"), answer);
            QTRY_VERIFY(!dialog->property("visible").toBool());
        }
    }

    // With no initial value there is nothing to select: the caret stays at 0 and the hint is set
    // as the placeholder.
    void inputDialogWithEmptyValueShowsTheHint()
    {
        QObject *dialog = popup(piece("inputEmpty"));
        QVERIFY(dialog);
        dialog->setProperty("parent", QVariant::fromValue(m_window->contentItem()));
        QMetaObject::invokeMethod(dialog, "open");
        auto *field = dialog->findChild<QQuickItem *>(QStringLiteral("inputField"));
        QTRY_VERIFY(field->hasActiveFocus());
        QCOMPARE(field->property("cursorPosition").toInt(), 0);
        QCOMPARE(field->property("placeholderText").toString(), QStringLiteral("Smart folder name"));
        QMetaObject::invokeMethod(dialog, "close");
    }

    // Runs the three window buttons against the real host window. The order matters, because each
    // click changes the state of the window that the next step starts from.
    void windowControls()
    {
        // The snippet's x depends on its parent, which is missing while it is being created; the
        // binding moves the controls to the right edge once place() has set the parent.
        QQuickItem *controls = place(piece("windowControls"));
        QVERIFY(controls);
        auto *minimise = controls->findChild<QQuickItem *>(QStringLiteral("minimiseButton"));
        auto *maximise = controls->findChild<QQuickItem *>(QStringLiteral("maximiseButton"));
        auto *close = controls->findChild<QQuickItem *>(QStringLiteral("closeButton"));
        QVERIFY(minimise && maximise && close);
        QCOMPARE(close->width(), 46.0);
        QCOMPARE(close->height(), 40.0);

        // Only the close button turns red, with a white cross.
        QTest::mouseMove(m_window.get(), centreOf(close));
        // Polled because the hover colour follows the pointer only after events are handled.
        QTRY_VERIFY(sameColor(colorOf(close), QColor(0xE8, 0x11, 0x23)));
        QCOMPARE(colorOf(close, "iconColor"), QColor(Qt::white));
        shoot(QStringLiteral("window-controls-close-hovered"));
        QTest::mouseMove(m_window.get(), centreOf(maximise));
        const QColor onSurface = m_ui.theme()->colorScheme().onSurface;
        // Hover tints the maximise button with 12 percent of the surface's foreground colour; the
        // close button has to be back at its resting 3.5 percent by then.
        QTRY_VERIFY(sameColor(colorOf(maximise), withAlpha(onSurface, 0.12)));
        QVERIFY(sameColor(colorOf(close), withAlpha(onSurface, 0.035)));

        // Maximise toggles.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(maximise));
        QTRY_COMPARE(m_window->visibility(), QWindow::Maximized);
        // The centre is worked out again: the controls keep to the right edge, so the button has
        // moved with the maximised window.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(maximise));
        QTRY_COMPARE(m_window->visibility(), QWindow::Windowed);

        // Closing is a request the window can refuse, so the close policy gets its say.
        QSignalSpy closing(m_window.get(), SIGNAL(closing(QQuickCloseEvent *)));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(close));
        // The spy was attached before the click, so one click has to give exactly one request.
        QTRY_COMPARE(closing.count(), 1);

        // Nothing here refuses the request, so the window is brought back before the minimise
        // button can be clicked.
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(minimise));
        QTRY_COMPARE(m_window->visibility(), QWindow::Minimized);
        // Leaves the shared window restored, not minimised, for whatever runs next.
        m_window->showNormal();
    }
};

// Creates the GUI application before the KitTest object, whose members already build an engine and
// the window UI.
QTEST_MAIN(KitTest)
#include "kit_test.moc"
