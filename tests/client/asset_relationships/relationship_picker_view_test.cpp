// The relationship picker in a real offscreen window over the real engine: opened from a card's
// Link submenu it shows the library grid beside the workspace (stacked under 700 wide, the
// toolbar's actions wrapped under 740), opened with assets it reviews them, and confirming there
// makes the links. Pictures in English and French with QUONTA_SHOT_DIR.
#include "../asset_grid_frame/grid_window.h"
#include "api/api_server.h"
#include "api/assets/read.h"
#include "asset_menus.h"
#include "features/asset_relationships/relationship_link_flow.h"
#include "features/asset_relationships/relationship_picker_state.h"
#include "localization/localization.h"
#include "support/temporary_libraries.h"
#include "widgets/qml_dialog.h"

// Drives the relationship picker with real mouse events or through RelationshipLinkFlow::open,
// then reads the resulting QML items by object name. initTestCase builds one library, window,
// dialog host and menu object, which the test slots share. Popups, layouts and engine answers
// arrive later than the call that causes them, so the slots poll with QTRY macros before they
// touch an item. After each slot, cleanup closes a picker left open and restores the window's size
// and language, so no slot depends on how the one before it ended.
Q_IMPORT_QML_PLUGIN(Quonta_ContextMenuPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetRelationshipsPlugin)

class RelationshipPickerViewTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    GridWindow m_window;
    // Index 0 anchors the submenu and breakpoint tests, 1 anchors the review, and 2 and 3 are the
    // assets linked to it.
    QStringList m_ids;
    // Declared before m_menus, which keeps a raw pointer to it: members are destroyed in reverse
    // order, so the menus go first.
    std::unique_ptr<DialogHost> m_dialogs;
    std::unique_ptr<AssetMenus> m_menus;

    QQuickWindow *window() const { return m_window.stage.window(); }
    // Depth-first search of the visual children, the parent tested before its children and the
    // first match returned. A null root gives null, so callers can search under a popup that does
    // not exist yet.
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
    QQuickItem *onStage(const QString &name) const { return findItem(m_window.stage.stage(), name); }
    // Searches QObject children, not visual ones, since the popup is reached as an object whose
    // contentItem holds the visuals. Null means no picker exists, which the tests take as the sign
    // that it has closed.
    QObject *picker() const
    {
        for (QObject *o : m_window.stage.stage()->findChildren<QObject *>(QStringLiteral("relationshipPicker")))
            return o;
        return nullptr;
    }
    // Starts at the popup's contentItem. With no picker the content is null and so is the result,
    // which lets a QTRY loop call this from before the picker opens.
    QQuickItem *inPicker(const QString &name) const
    {
        auto *popup = picker();
        auto *content = popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
        return findItem(content, name);
    }
    // Scene coordinates are what QTest's mouse functions take for a window. The item must not be
    // null, so callers wait for it first.
    static QPoint centreOf(QQuickItem *item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }
    // Passes over cards that are hidden or have no width, because a click at the centre of one
    // would not land on the asset.
    QQuickItem *card(const QString &assetId) const
    {
        for (QQuickItem *item : m_window.grid->findChildren<QQuickItem *>(QStringLiteral("assetGridItemCard")))
            if (item->property("assetId").toString() == assetId && item->isVisible() && item->width() > 0)
                return item;
        return nullptr;
    }
    // Hands out raw pointers into the fixture, so a flow must end before the fixture does. The
    // texts are looked up when called, so they follow the language applied last.
    RelationshipLinkFlow::Dependencies flowDeps()
    {
        RelationshipLinkFlow::Dependencies deps;
        deps.scope = m_window.scope.get();
        deps.dialogs = m_dialogs.get();
        deps.toast = [this](const QString &message, SnackBarOptions options) { m_window.stage.ui().snackBar()->showMessage(message, std::move(options)); };
        deps.texts = [this]() -> const AppLocalizations & { return Localization::textsFor(m_window.grid); };
        return deps;
    }

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("PickerView"));
        QList<std::pair<QString, QImage>> pictures;
        const QList<QColor> colours{QColor(0x3b, 0x82, 0xf6), QColor(0xef, 0x44, 0x44), QColor(0x10, 0xb9, 0x81), QColor(0xf5, 0x9e, 0x0b)};
        // One plain picture per colour, view/picture-0.png to view/picture-3.png; the different
        // colours keep any two files from having the same content.
        for (int i = 0; i < colours.size(); ++i) {
            QImage image(320, 240, QImage::Format_RGB32);
            image.fill(colours[i]);
            pictures.append({QStringLiteral("view/picture-%1.png").arg(i), image});
        }
        m_ids = m_libraries.importPictures(pictures);
        QVERIFY(m_window.open(QSize(1100, 720)));
        // The slots look up cards straight away, so the setup does not go on until all four
        // imports are shown.
        QTRY_COMPARE_WITH_TIMEOUT(m_window.shownCount(), 4, 20000);
        // The port that startApiServer yields goes into the window's scope before the dialogs and
        // menus are made, so whatever reads the server state there finds it set.
        RuntimeScope::of(*m_window.scope).localServerStateProvider()->setPort(quonta::waitFor(api::startApiServer()));
        m_dialogs = std::make_unique<DialogHost>(
            DialogHost::Dependencies{.overlay = [this] { return m_window.stage.stage(); }, .responder = {}, .preferences = {}});
        m_window.grid->setProperty("dialogs", QVariant::fromValue(m_dialogs.get()));
        m_menus = std::make_unique<AssetMenus>();
        // An object made in C++ has no QML context of its own; borrowing the grid's gives the
        // menus an engine and context to create their QML in.
        QQmlEngine::setContextForObject(m_menus.get(), qmlContext(m_window.grid));
        m_menus->setScope(m_window.scope.get());
        m_menus->setDialogs(m_dialogs.get());
        m_menus->setToasts(m_window.stage.ui().snackBar());
        // Connected by signature text, which Qt resolves at run time: a changed signal or slot
        // still compiles, prints a warning, and no menu opens.
        connect(m_window.grid, SIGNAL(assetMenuRequested(QString, QPointF)), m_menus.get(), SLOT(showAssetMenu(QString, QPointF)));
    }

    void cleanupTestCase()
    {
        // The menus point at the window's scope and snack bar, so they go before the window
        // closes.
        m_menus.reset();
        m_window.close();
    }

    void cleanup()
    {
        // Runs after a failed slot too, which may have returned with its picker still open.
        // Finishing with an empty QVariant closes it without a result.
        if (auto *popup = picker())
            QMetaObject::invokeMethod(popup, "finish", Q_ARG(QVariant, QVariant()));
        // Closing is not immediate, and a picker still there would be the one the next slot finds.
        QTRY_VERIFY_WITH_TIMEOUT(picker() == nullptr, 5000);
        m_window.stage.window()->resize(1100, 720);
        m_window.stage.ui().localization()->apply(QStringLiteral("en"));
    }

    // The Link submenu of a card, then "Add references…": the picker opens on the library grid.
    void linkSubmenuOpensThePicker()
    {
        // The whole path runs once per language, so the picker must be gone at the end of the
        // first round for the second right click to reach the card.
        for (const char *language : {"en", "fr"}) {
            m_window.stage.ui().localization()->apply(QString::fromLatin1(language));
            QQuickItem *target = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((target = card(m_ids[0])) != nullptr, 10000);
            QTest::mouseClick(window(), Qt::RightButton, {}, centreOf(target));
            QQuickItem *link = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((link = onStage(QStringLiteral("contextMenuRow_link_menu"))) != nullptr, 5000);
            // Hovering alone has to open the submenu; no click is sent to this row.
            QTest::mouseMove(window(), centreOf(link));
            QTRY_VERIFY_WITH_TIMEOUT(onStage(QStringLiteral("contextSubmenu_link_menu")) != nullptr, 3000);
            QTest::qWait(250); // past the submenu's entry, as a pointer resting on the row
            // One pixel aside, so the pointer's position really changes while it stays on the row.
            QTest::mouseMove(window(), centreOf(link) + QPoint(1, 0));
            QQuickItem *references = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((references = onStage(QStringLiteral("contextMenuRow_link_add_reference"))) != nullptr, 3000);
            m_window.stage.shoot(QStringLiteral("link-submenu-") + QString::fromLatin1(language));
            QTest::mouseMove(window(), centreOf(references));
            QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(references));
            QTRY_VERIFY_WITH_TIMEOUT(picker() != nullptr, 5000);
            QTRY_VERIFY_WITH_TIMEOUT(inPicker(QStringLiteral("relationshipPickerGrid")) != nullptr, 5000);
            QQuickItem *title = inPicker(QStringLiteral("relationshipPickerTitle"));
            QVERIFY(title);
            // The title shows that the picker takes the language applied before it opened.
            QCOMPARE(title->property("text").toString(), QString::fromLatin1(language) == QLatin1String("fr") ? QStringLiteral("Références")
                                                                                                             : QStringLiteral("References"));
            m_window.stage.shoot(QStringLiteral("picker-choose-") + QString::fromLatin1(language));
            // An empty result chooses nothing, so this round links no assets.
            QMetaObject::invokeMethod(picker(), "finish", Q_ARG(QVariant, QVariant()));
            QTRY_VERIFY_WITH_TIMEOUT(picker() == nullptr, 5000);
        }
    }

    // 699 wide the workspace stands above the grid, 700 wide beside it; the toolbar keeps its
    // actions in its row from 740 on.
    void bodyAndToolbarFollowTheirBreakpoints()
    {
        const Asset anchor = *quonta::waitFor(api::getAssetById(m_ids[0]));
        // No assets are passed, so the picker starts on choosing, with the workspace and grid
        // whose layout is measured here.
        RelationshipLinkFlow::open(flowDeps(), anchor, {RelationshipRolePreset::version, false});
        QTRY_VERIFY_WITH_TIMEOUT(inPicker(QStringLiteral("relationshipPickerWorkspace")) != nullptr, 5000);
        QQuickItem *workspace = inPicker(QStringLiteral("relationshipPickerWorkspace"));
        // The sideBySide and wide properties are read from the direct parents of the workspace and
        // the title, so wrapping either in another item would break these lookups.
        QQuickItem *layout = workspace->parentItem();
        QQuickItem *toolbar = inPicker(QStringLiteral("relationshipPickerTitle"))->parentItem();
        // The flag is the expected value of sideBySide in the first loop and of the toolbar's wide
        // in the second.
        struct Width {
            qreal width;
            bool sideBySide;
        };
        // The picker is the window less 32, so its body and toolbar are as wide as asked.
        for (const Width w : {Width{699, false}, Width{700, true}}) {
            // A window of 731 gives a body of 699, and 732 gives 700, so one pixel separates the
            // two layouts.
            window()->resize(int(w.width) + 32, 720);
            // The layout follows the resize later, so the width is awaited before the properties
            // that depend on it are compared.
            QTRY_COMPARE_WITH_TIMEOUT(layout->width(), w.width, 3000);
            QCOMPARE(layout->property("sideBySide").toBool(), w.sideBySide);
            // Beside the grid the workspace keeps a fixed 300; stacked, it takes the full 699.
            QCOMPARE(workspace->width(), w.sideBySide ? 300.0 : w.width);
        }
        // Windows of 771 and 772 put the toolbar at 739 and 740, either side of its own
        // breakpoint.
        for (const Width w : {Width{739, false}, Width{740, true}}) {
            window()->resize(int(w.width) + 32, 720);
            QTRY_COMPARE_WITH_TIMEOUT(toolbar->width(), w.width, 3000);
            QCOMPARE(toolbar->property("wide").toBool(), w.sideBySide);
        }
    }

    // Opened with dropped assets, the picker reviews them; confirming there links them.
    void reviewConfirmsTheChosenAssets()
    {
        for (const char *language : {"en", "fr"}) {
            m_window.stage.ui().localization()->apply(QString::fromLatin1(language));
            const Asset anchor = *quonta::waitFor(api::getAssetById(m_ids[1]));
            QList<Asset> others{*quonta::waitFor(api::getAssetById(m_ids[2])), *quonta::waitFor(api::getAssetById(m_ids[3]))};
            // The fourth argument makes the difference: with assets already given, the picker
            // opens on the review instead of the grid.
            RelationshipLinkFlow::open(flowDeps(), anchor, {RelationshipRolePreset::region, false}, others);
            QQuickItem *confirm = nullptr;
            // The button may be found while it is still hidden, so the wait asks for both.
            QTRY_VERIFY_WITH_TIMEOUT((confirm = inPicker(QStringLiteral("relationshipConfirm"))) != nullptr && confirm->isVisible(), 5000);
            m_window.stage.shoot(QStringLiteral("picker-review-") + QString::fromLatin1(language));
            // Only the English round confirms, and its picker has to close before the French one
            // opens. The French round takes its picture and leaves the closing to cleanup.
            if (QString::fromLatin1(language) == QLatin1String("en")) {
                QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(confirm));
                // The picker goes away by itself once confirmed; the longer limit leaves time for
                // the link requests.
                QTRY_VERIFY_WITH_TIMEOUT(picker() == nullptr, 10000);
            }
        }
    }
};

QTEST_MAIN(RelationshipPickerViewTest)
#include "relationship_picker_view_test.moc"
