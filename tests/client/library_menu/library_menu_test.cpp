// The library menu opened through the context menu manager in a real offscreen window: which
// rows can be picked and the ids they answer.
#include "localization/localization.h"
#include "support/screenshots.h"
#include "theme/theme_fonts.h"
#include "widgets/context_menu_manager.h"
#include "widgets/qml_dialog.h"
#include "widgets/window_ui.h"

#include "support/settled.h"

#include <QDir>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <memory>

// Opens the library menu in a 720 by 480 window and checks its rows, their order, labels and
// state, and the answer it settles with. open() starts showLibraryMenu without blocking and
// returns a Pick, whose done and value the tests watch while they act on the menu. Rows are found
// by walking the visible item tree and driven with synthetic mouse and key events. The tests share
// one window, engine and language, so an open menu or a changed language would carry over into the
// next test.
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)

namespace {

// The three paths stand for the three states a library row can have: current, open in another
// window, and closed. A row's id is a prefix plus the path, so these strings come back in the
// answers.
const QString kCurrent = QStringLiteral("/home/ada/Libraries/Photos.quonta");
const QString kElsewhere = QStringLiteral("/home/ada/Libraries/Client Work.quonta");
const QString kClosed = QStringLiteral("/home/ada/Libraries/Archive 2019.quonta");

using Pick = quonta_test::Settled<std::optional<QString>>;

// Scene coordinates are the window's own, which is what the QTest mouse functions take. The item
// must not be null.
QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

} // namespace

class LibraryMenuTest : public QObject {
    Q_OBJECT
    // The window's language, theme and the rest behind the QML singletons, made before the engine.
    WindowUi m_ui{WindowUi::Dependencies{}};
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QQuickItem> m_overlay;
    // The overlay is looked up when a menu is shown, not here, where it is still null.
    DialogHost m_dialogs{{.overlay = [this] { return m_overlay.data(); }}};

    // Opens the menu with the three libraries; `withCurrent` false: no current library known.
    std::shared_ptr<Pick> open(bool withCurrent)
    {
        // Shared between the caller and the settling code, so the test can look at done while the
        // menu is still open.
        auto pick = std::make_shared<Pick>();
        const QList<LibraryMenuEntry> libraries = {
            {kCurrent, QStringLiteral("Photos")},
            {kElsewhere, QStringLiteral("Client Work")},
            {kClosed, QStringLiteral("Archive 2019")},
        };
        // kCurrent is left out on purpose: with withCurrent false nothing marks it as open, and
        // its row becomes one that can be picked.
        const QSet<QString> openPaths = {kElsewhere};
        quonta_test::settle(ContextMenuManager::showLibraryMenu(m_dialogs, QPointF(60, 40), withCurrent ? std::optional(kCurrent) : std::nullopt,
                                                    libraries, openPaths),
                pick);
        return pick;
    }

    // The visible rows from top to bottom.
    QList<QQuickItem *> rows() const
    {
        // Rows made by a Repeater have no QObject parent: walk the visual tree.
        QList<QQuickItem *> found;
        // Depth-first from the content item; the order of finding means nothing, as the rows are
        // sorted afterwards.
        QList<QQuickItem *> pending{m_window->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeLast();
            // Skips the whole subtree too, so rows of a closed submenu are not counted.
            if (!item->isVisible())
                continue;
            if (item->objectName() == QLatin1String("libraryMenuRow"))
                found.append(item);
            pending.append(item->childItems());
        }
        // Top to bottom by scene position; rows at the same height, as a submenu row beside its
        // parent may be, go left to right.
        std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
            const QPointF pa = a->mapToScene(QPointF()), pb = b->mapToScene(QPointF());
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        return found;
    }

    // Walks the tree anew on each call and gives null while the row is not shown. Tests therefore
    // poll it both for the menu to appear and, negated, for it to go away.
    QQuickItem *row(const QString &id) const
    {
        for (QQuickItem *item : rows())
            if (item->property("itemId").toString() == id)
                return item;
        return nullptr;
    }

    // Looks at direct children only. A null row, a row without the forget control and a hidden
    // control all give null, so the caller sees one "cannot be forgotten" case.
    static QQuickItem *forgetOf(QQuickItem *row)
    {
        if (!row)
            return nullptr;
        for (QQuickItem *child : row->childItems())
            if (child->objectName() == QLatin1String("libraryMenuForget"))
                return child->isVisible() ? child : nullptr;
        return nullptr;
    }

    // The item is dereferenced for its centre, so callers make sure the row is shown first.
    void click(QQuickItem *item) { QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(item)); }

    // A failing QVERIFY returns from this helper only: the failure is recorded, but the calling
    // test runs on.
    void shoot(const QString &name) { QVERIFY(testsupport::saveShot(m_window.get(), name + QStringLiteral(".png"))); }

private slots:
    void initTestCase()
    {
        registerThemeFonts();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        m_ui.provideTo(m_engine);
        QQmlComponent host(&m_engine);
        // The overlay item fills the window at z 100, so what is placed in it lies above the
        // backdrop.
        host.setData(R"(
            import QtQuick
            import QtQuick.Controls.Basic
            import Quonta.Widgets
            ApplicationWindow {
                width: 720; height: 480; visible: true
                QuontaAppBackdrop { anchors.fill: parent }
                Item { objectName: "overlay"; anchors.fill: parent; z: 100 }
            })", QUrl(QStringLiteral("qrc:/test/Host.qml")));
        // A failed create or a root that is no window leaves m_window null, and the next check
        // prints the component's errors.
        m_window.reset(qobject_cast<QQuickWindow *>(host.create()));
        QVERIFY2(m_window, qPrintable(host.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_overlay = m_window->findChild<QQuickItem *>(QStringLiteral("overlay"));
    }

    void cleanupTestCase()
    {
        m_overlay = nullptr;
        m_ui.localization()->apply(QStringLiteral("en"));
    }

    void rowsAndTheirIds()
    {
        // Set here as well, so the English labels below do not depend on which language an earlier
        // test left behind.
        m_ui.localization()->apply(QStringLiteral("en"));
        auto pick = open(true);
        // The "create_new" row is there whatever libraries are passed, so it serves as the sign
        // that the menu is up.
        QTRY_VERIFY(row(QStringLiteral("create_new")));

        // Libraries in the given order, open ones checked and closed to picking and forgetting.
        struct Expected {
            QString id;
            bool enabled;
            bool checked;
            QString forget;
            QString label;
        };
        // Of the three libraries only kClosed is enabled, unchecked and has a forget id; the
        // current one and the one open elsewhere look the same.
        const QList<Expected> expected = {
            {"switch:" + kCurrent, false, true, {}, "Photos"},
            {"switch:" + kElsewhere, false, true, {}, "Client Work"},
            {"switch:" + kClosed, true, false, "forget:" + kClosed, "Archive 2019"},
            {"create_new", true, false, {}, "Create New Library..."},
            {"create_from_app", true, false, {}, "Create from Existing Library"},
            {"open_existing", true, false, {}, "Open Existing..."},
            {"export_library_pack", true, false, {}, "Export Library as Quonta Pack"},
        };
        QStringList shown;
        for (QQuickItem *item : rows())
            shown << item->property("itemId").toString();
        QStringList wanted;
        for (const Expected &e : expected)
            wanted << e.id;
        // Comparing the whole list catches extra, missing and reordered rows, and guarantees that
        // row(e.id) below is not null. The submenu's row must not be visible yet.
        QCOMPARE(shown, wanted);
        for (const Expected &e : expected) {
            QQuickItem *item = row(e.id);
            QCOMPARE(item->isEnabled(), e.enabled);
            QCOMPARE(item->property("checked").toBool(), e.checked);
            QCOMPARE(item->property("label").toString(), e.label);
            QQuickItem *forget = forgetOf(item);
            // No forget control counts as an empty string, which matches the {} entries in the
            // table.
            QCOMPARE(forget ? forget->property("itemId").toString() : QString(), e.forget);
        }

        // The submenu's one row, shown while its parent row is hovered.
        QTest::mouseMove(m_window.get(), centreOf(row(QStringLiteral("create_from_app"))));
        QTRY_VERIFY(row(QStringLiteral("create_eagle")));
        QCOMPARE(row(QStringLiteral("create_eagle"))->property("label").toString(), QStringLiteral("Convert Eagle Library"));
        shoot(QStringLiteral("library-menu"));

        // Open libraries cannot be picked; a closed one switches.
        click(row("switch:" + kCurrent));
        click(row("switch:" + kElsewhere));
        // That nothing happens cannot be waited for, so the event loop gets 50 ms in which a wrong
        // pick would show up.
        QTest::qWait(50);
        QVERIFY(!pick->done);
        click(row("switch:" + kClosed));
        QTRY_VERIFY(pick->done);
        QCOMPARE(pick->value, std::optional<QString>("switch:" + kClosed));
        // Waits until the menu has left the shared window; otherwise the next test could find
        // these old rows.
        QTRY_VERIFY(!row(QStringLiteral("create_new")));
    }

    void picks_data()
    {
        QTest::addColumn<QString>("target"); // the row clicked; "forget" its close action; "escape"
        QTest::addColumn<QString>("answer"); // empty: nothing picked
        // The first column is what the test does, the second what the menu answers: here the click
        // lands on the control inside kClosed's row, and the answer starts with "forget:" instead
        // of "switch:".
        QTest::newRow("forget a closed library") << "forget" << "forget:" + kClosed;
        QTest::newRow("create new") << "create_new" << "create_new";
        QTest::newRow("convert an Eagle library") << "create_eagle" << "create_eagle";
        QTest::newRow("open existing") << "open_existing" << "open_existing";
        QTest::newRow("dismissed") << "escape" << "";
    }

    void picks()
    {
        QFETCH(QString, target);
        QFETCH(QString, answer);
        auto pick = open(true);
        QTRY_VERIFY(row(QStringLiteral("create_new")));
        if (target == QLatin1String("escape")) {
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        } else if (target == QLatin1String("forget")) {
            QQuickItem *forget = forgetOf(row("switch:" + kClosed));
            QVERIFY(forget);
            click(forget);
        } else {
            // The submenu's row is shown only while its parent is hovered, so the pointer goes
            // there first and the test waits for the row.
            if (target == QLatin1String("create_eagle")) {
                QTest::mouseMove(m_window.get(), centreOf(row(QStringLiteral("create_from_app"))));
                QTRY_VERIFY(row(target));
            }
            QVERIFY(row(target));
            click(row(target));
        }
        QTRY_VERIFY(pick->done);
        // The table's empty string stands for no value: "escape" expects std::nullopt, not an
        // optional holding "".
        QCOMPARE(pick->value, answer.isEmpty() ? std::nullopt : std::optional(answer));
        QTRY_VERIFY(!row(QStringLiteral("create_new")));
    }

    // The library's pack export closes the menu, enabled while the window has a library.
    void packExportIsOffered()
    {
        m_ui.localization()->apply(QStringLiteral("fr"));
        // Without a current library kCurrent is an ordinary closed row, while the export row must
        // still be listed.
        auto pick = open(false);
        QTRY_VERIFY(row(QStringLiteral("create_new")));
        QVERIFY(row(QStringLiteral("export_library_pack")));
        // Last after sorting by height, so the export row is the lowest one in the menu.
        QCOMPARE(rows().last()->property("itemId").toString(), QStringLiteral("export_library_pack"));
        QCOMPARE(row(QStringLiteral("export_library_pack"))->property("label").toString(),
                 QStringLiteral("Exporter la bibliothèque comme pack Quonta"));
        QCOMPARE(row(QStringLiteral("open_existing"))->property("label").toString(), QStringLiteral("Ouvrir une bibliothèque existante..."));
        // Only the library open elsewhere is checked now.
        QVERIFY(row("switch:" + kCurrent)->isEnabled());
        QVERIFY(!row("switch:" + kElsewhere)->isEnabled());
        shoot(QStringLiteral("library-menu-fr"));
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(pick->done);
        QCOMPARE(pick->value, std::nullopt);
        m_ui.localization()->apply(QStringLiteral("en"));
    }

    // The submenu lies beside its row, never over it: on the right where the window has room,
    // on the left near the window's right edge.
    void submenuBesideItsRow_data()
    {
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<bool>("onTheRight");
        // In a window 720 wide, x = 40 leaves 680 to the right of the menu's position, while x =
        // 520 leaves only 200.
        QTest::newRow("room on the right") << QPointF(40, 40) << true;
        QTest::newRow("near the right edge") << QPointF(520, 40) << false;
    }

    void submenuBesideItsRow()
    {
        QFETCH(QPointF, position);
        QFETCH(bool, onTheRight);
        auto pick = std::make_shared<Pick>();
        quonta_test::settle(ContextMenuManager::showLibraryMenu(m_dialogs, position, std::optional(kCurrent), {{kCurrent, QStringLiteral("Photos")}}, {}), pick);
        QTRY_VERIFY(row(QStringLiteral("create_from_app")));
        QQuickItem *parentRow = row(QStringLiteral("create_from_app"));
        QTest::mouseMove(m_window.get(), centreOf(parentRow));
        QTRY_VERIFY(row(QStringLiteral("create_eagle")));
        // Positions are settled during polish, so rectangles read before it could be out of date.
        QVERIFY(QQuickTest::qWaitForPolish(m_window.get()));
        QQuickItem *sub = row(QStringLiteral("create_eagle"));
        // Both rectangles are taken in scene coordinates, since the two rows have different
        // parents and their local positions cannot be compared.
        const QRectF parentRect = parentRow->mapRectToScene(QRectF(0, 0, parentRow->width(), parentRow->height()));
        const QRectF subRect = sub->mapRectToScene(QRectF(0, 0, sub->width(), sub->height()));
        // Rectangles that merely share an edge do not intersect, so a submenu flush against its
        // row passes.
        QVERIFY2(!parentRect.intersects(subRect), qPrintable(QStringLiteral("row %1,%2 %3x%4 submenu %5,%6 %7x%8")
                                                                .arg(parentRect.x()).arg(parentRect.y()).arg(parentRect.width()).arg(parentRect.height())
                                                                .arg(subRect.x()).arg(subRect.y()).arg(subRect.width()).arg(subRect.height())));
        // Not overlapping could also mean lying above or below, so the side is checked on its own.
        QCOMPARE(subRect.left() >= parentRect.right(), onTheRight);
        QVERIFY(subRect.right() <= m_window->width());
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(pick->done);
    }
};

QTEST_MAIN(LibraryMenuTest)
#include "library_menu_test.moc"
