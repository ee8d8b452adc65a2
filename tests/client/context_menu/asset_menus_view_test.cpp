// The grid's menus in a real offscreen window over the real engine: a right click on a card
// opens its menu at the pointer, hovering a row with children opens its submenu beside it, a
// pick runs the row's action and closes the menu, a click beside it closes it without one; the
// selection's, the Trash's and the empty area's menus open the same way. Pictures of each, in
// English and French.
#include "../asset_grid_frame/grid_window.h"
#include "api/assets/read.h"
#include "api/assets/write.h"
#include "api/init.h"
#include "asset_action_rules.h"
#include "asset_menus.h"
#include "core/grid/grid_selection.h"
#include "localization/localization.h"
#include "support/temporary_libraries.h"
#include "widgets/qml_dialog.h"

#include <QClipboard>
#include <QGuiApplication>

Q_IMPORT_QML_PLUGIN(Quonta_ContextMenuPlugin)

class AssetMenusViewTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    GridWindow m_window;
    QStringList m_ids;
    std::unique_ptr<DialogHost> m_dialogs;
    std::unique_ptr<AssetMenus> m_menus;

    QQuickWindow *window() const { return m_window.stage.window(); }
    QQuickItem *menu() const
    {
        for (QQuickItem *child : m_window.stage.stage()->childItems())
            if (child->objectName() == QLatin1String("quontaContextMenu"))
                return child;
        return nullptr;
    }
    // Rows are made by a Repeater: they are found through the item tree, not the object tree.
    static QQuickItem *findItem(QQuickItem *root, const QString &name)
    {
        if (!root)
            return nullptr;
        if (root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems())
            if (QQuickItem *found = findItem(child, name))
                return found;
        return nullptr;
    }
    QQuickItem *inMenu(const QString &name) const { return findItem(menu(), name); }
    static QPoint centreOf(QQuickItem *item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }
    // The on-screen card of `assetId`.
    QQuickItem *card(const QString &assetId) const
    {
        for (QQuickItem *item : m_window.grid->findChildren<QQuickItem *>(QStringLiteral("assetGridItemCard")))
            if (item->property("assetId").toString() == assetId && item->isVisible() && item->width() > 0)
                return item;
        return nullptr;
    }
    void rightClickCard(const QString &assetId)
    {
        QQuickItem *target = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((target = card(assetId)) != nullptr, 10000);
        QTest::mouseClick(window(), Qt::RightButton, {}, centreOf(target));
        QTRY_VERIFY_WITH_TIMEOUT(menu() != nullptr, 5000);
    }
    void closeMenu()
    {
        if (menu())
            QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(2, window()->height() - 2));
        QTRY_VERIFY_WITH_TIMEOUT(menu() == nullptr, 3000);
    }
    GridSelectionNotifier *selection() const { return GridScope::of(*m_window.scope).gridSelectionProvider(); }

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("MenuView"));
        QList<std::pair<QString, QImage>> pictures;
        const QList<QColor> colours{QColor(0x3b, 0x82, 0xf6), QColor(0xef, 0x44, 0x44), QColor(0x10, 0xb9, 0x81), QColor(0xf5, 0x9e, 0x0b)};
        for (int i = 0; i < colours.size(); ++i) {
            QImage image(320, 240, QImage::Format_RGB32);
            image.fill(colours[i]);
            pictures.append({QStringLiteral("view/picture-%1.png").arg(i), image});
        }
        m_ids = m_libraries.importPictures(pictures);
        QCOMPARE(m_ids.size(), 4);
        QVERIFY(m_window.open(QSize(1100, 720)));
        QTRY_COMPARE_WITH_TIMEOUT(m_window.shownCount(), 4, 20000);
        m_dialogs = std::make_unique<DialogHost>(
            DialogHost::Dependencies{.overlay = [this] { return m_window.stage.stage(); }, .responder = {}, .preferences = {}});
        m_window.grid->setProperty("dialogs", QVariant::fromValue(m_dialogs.get()));
        m_menus = std::make_unique<AssetMenus>();
        // Of the window's QML engine, as the window makes it: its texts follow the window's language.
        QQmlEngine::setContextForObject(m_menus.get(), qmlContext(m_window.grid));
        m_menus->setScope(m_window.scope.get());
        m_menus->setDialogs(m_dialogs.get());
        m_menus->setOpenUrl([](const QUrl &) { return true; });
        connect(m_window.grid, SIGNAL(assetMenuRequested(QString, QPointF)), m_menus.get(), SLOT(showAssetMenu(QString, QPointF)));
        connect(m_window.grid, SIGNAL(backgroundMenuRequested(QPointF)), m_menus.get(), SLOT(showBackgroundMenu(QPointF)));
    }

    void cleanupTestCase()
    {
        closeMenu();
        m_menus.reset();
        m_window.close();
    }

    void cleanup()
    {
        closeMenu();
        m_window.stage.ui().localization()->apply(QStringLiteral("en"));
    }

    void aCardsMenuOpensAtThePointerAndItsSubmenuBesideItsRow()
    {
        selection()->deselectAll();
        for (const char *language : {"en", "fr"}) {
            m_window.stage.ui().localization()->apply(QString::fromLatin1(language));
            rightClickCard(m_ids[0]);
            QQuickItem *panel = inMenu(QStringLiteral("contextMenuPanel"));
            QVERIFY(panel);
            QQuickItem *name = inMenu(QStringLiteral("contextMenuHeaderName"));
            QVERIFY(name);
            QCOMPARE(name->property("text").toString(), QStringLiteral("picture-0.png"));
            // The click selected the card, as a left click would.
            QCOMPARE(selection()->selectedIds(), QStringList{m_ids[0]});
            QQuickItem *copy = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((copy = inMenu(QStringLiteral("contextMenuRow_copy_submenu"))) != nullptr, 3000);
            QTest::mouseMove(window(), centreOf(copy));
            QTRY_VERIFY_WITH_TIMEOUT(inMenu(QStringLiteral("contextSubmenu_copy_submenu")) != nullptr, 3000);
            // Past the panels' entry the pointer moves on the row (the offscreen platform re-sends
            // no hover when the submenu appears under a still pointer): the submenu is beside its
            // row, on the side with room.
            QTest::qWait(250);
            QTest::mouseMove(window(), centreOf(copy) + QPoint(1, 0));
            QQuickItem *submenu = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((submenu = inMenu(QStringLiteral("contextSubmenu_copy_submenu"))) != nullptr, 3000);
            const QPointF rowTopRight = copy->mapToScene(QPointF(copy->width(), 0));
            const double rowLeft = copy->mapToScene(QPointF(0, 0)).x();
            QVERIFY2(qAbs(submenu->x() - (rowTopRight.x() + 1)) < 1.5 || qAbs(submenu->x() + submenu->width() - (rowLeft - 1)) < 1.5,
                     qPrintable(QStringLiteral("%1 vs %2").arg(submenu->x()).arg(rowTopRight.x())));
            m_window.stage.shoot(QStringLiteral("menu-asset-submenu-") + QString::fromLatin1(language));
            closeMenu();
        }
    }

    // A card's menu opened where it fits neither below nor above the pointer moves until it lies
    // whole inside the window: every row shows without scrolling.
    void aMenuThatFitsTheWindowLiesWhollyInsideIt()
    {
        selection()->deselectAll();
        for (const char *language : {"en", "fr"}) {
            m_window.stage.ui().localization()->apply(QString::fromLatin1(language));
            const double pointerY = window()->height() / 2.0 - 20;
            QMetaObject::invokeMethod(m_menus.get(), "showAssetMenu", Q_ARG(QString, m_ids[0]), Q_ARG(QPointF, QPointF(300, pointerY)));
            QTRY_VERIFY_WITH_TIMEOUT(menu() != nullptr, 5000);
            QQuickItem *panel = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((panel = inMenu(QStringLiteral("contextMenuPanel"))) && panel->height() > 0, 3000);
            const double content = panel->property("contentHeight").toDouble();
            // The fixture is one where the menu is taller than the room on either side.
            QVERIFY2(content > window()->height() - pointerY && content > pointerY, qPrintable(QString::number(content)));
            QTRY_COMPARE_WITH_TIMEOUT(panel->height(), content, 3000);
            const QRectF shown(panel->mapToScene(QPointF(0, 0)), QSizeF(panel->width(), panel->height()));
            QVERIFY2(shown.top() >= 8 - 0.5 && shown.bottom() <= window()->height() - 8 + 0.5,
                     qPrintable(QStringLiteral("%1..%2 in %3").arg(shown.top()).arg(shown.bottom()).arg(window()->height())));
            QVERIFY(inMenu(QStringLiteral("contextMenuRow_trash")));
            m_window.stage.shoot(QStringLiteral("menu-asset-inside-window-") + QString::fromLatin1(language));
            closeMenu();
        }
    }

    void pickingASubmenuRowRunsItAndClosesTheMenu()
    {
        selection()->deselectAll();
        QGuiApplication::clipboard()->clear();
        rightClickCard(m_ids[1]);
        QQuickItem *copy = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((copy = inMenu(QStringLiteral("contextMenuRow_copy_submenu"))) != nullptr, 3000);
        QTest::mouseMove(window(), centreOf(copy));
        QQuickItem *submenu = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((submenu = inMenu(QStringLiteral("contextSubmenu_copy_submenu"))) != nullptr, 3000);
        QQuickItem *path = findItem(submenu, QStringLiteral("contextMenuRow_copy_path"));
        QVERIFY(path);
        // Along the row into the submenu: it stays open on the way.
        QTest::mouseMove(window(), QPoint(centreOf(copy).x() + int(copy->width() / 2) - 2, centreOf(copy).y()));
        QTest::mouseMove(window(), centreOf(path));
        QTest::qWait(200);
        QVERIFY(inMenu(QStringLiteral("contextSubmenu_copy_submenu")));
        QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(path));
        QTRY_VERIFY_WITH_TIMEOUT(menu() == nullptr, 3000);
        const QString library = quonta::waitFor(api::getCurrentLibrary());
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), absoluteAssetPath(library, *quonta::waitFor(api::getAssetById(m_ids[1]))), 5000);
    }

    void aClickBesideTheMenuClosesItAndReachesNothingBelow()
    {
        selection()->deselectAll();
        rightClickCard(m_ids[2]);
        // Another card whose centre the menu's panel leaves uncovered: a click on the panel
        // would be a pick (or a submenu's row), not a click beside the menu.
        QQuickItem *panel = inMenu(QStringLiteral("contextMenuPanel"));
        QVERIFY(panel);
        const QRectF covered = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
        QQuickItem *other = nullptr;
        for (const QString &id : {m_ids[3], m_ids[0], m_ids[1]})
            if (QQuickItem *candidate = card(id); !other && candidate && !covered.contains(centreOf(candidate)))
                other = candidate;
        QVERIFY(other);
        QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(other));
        QTRY_VERIFY_WITH_TIMEOUT(menu() == nullptr, 3000);
        // The click only closed the menu: the other card was not selected by it.
        QCOMPARE(selection()->selectedIds(), QStringList{m_ids[2]});
    }

    void theSelectionsTheTrashsAndTheEmptyAreasMenus()
    {
        for (const char *language : {"en", "fr"}) {
            m_window.stage.ui().localization()->apply(QString::fromLatin1(language));
            selection()->selectAll({m_ids[0], m_ids[1], m_ids[2]});
            rightClickCard(m_ids[1]);
            QVERIFY(inMenu(QStringLiteral("contextMenuRow_multi_rating_submenu")));
            QTest::mouseMove(window(), centreOf(inMenu(QStringLiteral("contextMenuRow_multi_rating_submenu"))));
            QTRY_VERIFY_WITH_TIMEOUT(inMenu(QStringLiteral("contextSubmenu_multi_rating_submenu")) != nullptr, 3000);
            QTest::mouseMove(window(), centreOf(inMenu(QStringLiteral("contextMenuRow_multi_rating_submenu"))) + QPoint(1, 0));
            m_window.stage.shoot(QStringLiteral("menu-multi-") + QString::fromLatin1(language));
            closeMenu();

            selection()->deselectAll();
            QTest::mouseClick(window(), Qt::RightButton, {}, QPoint(window()->width() - 20, window()->height() - 20));
            QTRY_VERIFY_WITH_TIMEOUT(menu() != nullptr, 5000);
            QVERIFY(inMenu(QStringLiteral("contextMenuRow_refresh_grid")));
            m_window.stage.shoot(QStringLiteral("menu-background-") + QString::fromLatin1(language));
            closeMenu();
        }
        quonta::waitFor(api::moveAssetsToTrash({m_ids[3]}));
        m_window.setFilter(AssetFilter::trash());
        QTRY_COMPARE_WITH_TIMEOUT(m_window.shownCount(), 1, 20000);
        for (const char *language : {"en", "fr"}) {
            m_window.stage.ui().localization()->apply(QString::fromLatin1(language));
            rightClickCard(m_ids[3]);
            QVERIFY(inMenu(QStringLiteral("contextMenuRow_delete_forever")));
            m_window.stage.shoot(QStringLiteral("menu-trash-") + QString::fromLatin1(language));
            closeMenu();
        }
    }
};

QTEST_MAIN(AssetMenusViewTest)
#include "asset_menus_view_test.moc"
