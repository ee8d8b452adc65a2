// The create page and the board workspace in an offscreen window against the real engine on a
// temporary library, through the flow a user takes: the empty landing, New Board, Add Assets
// with two ticked in the kit's picker (in the order ticked), a card dragged, Back to the landing
// that lists the board with its two items; the list form and a search without match; a save
// refused because the board changed elsewhere shows the reload banner, and Reload clears it.
// Pictures in English and French with QUONTA_SHOT_DIR.
#include "../widgets/offscreen_stage.h"
#include "api/assets/read.h"
#include "api/boards.h"
#include "api/init.h"
#include "app/shell/shell.h"
#include "asset_picker_controller.h"
#include "bridge/wait_for.h"
#include "logic/board_edit_session.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_scope.h"
#include "core/utils/qml_facade.h"
#include "features/icons/icon_resolver.h"
#include "localization/localization.h"
#include "support/scene_items.h"
#include "support/screenshots.h"
#include "support/temporary_libraries.h"
#include "ui/board_asset_card.h"
#include "ui/board_workspace_model.h"
#include "ui/create_page_model.h"
#include "widgets/qml_dialog.h"

#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML module is available only if the program refers to its plugin class, and
// each of these macros makes that reference. Without the one for a module, an import of it from
// the QML placed below could not be resolved.
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ShortcutsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetGridPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetGridLayoutPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetPickerPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_BoardsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CreatePlugin)

namespace {
// Milliseconds, as an upper bound: the QTRY macros poll and go on as soon as their condition
// holds.
constexpr int kWait = 20000;
} // namespace

// The slots run in the order of their declaration and build on each other. The first test leaves a
// page on the stage and one board in the library, the second opens that board through the same
// page, and the third clears the stage but still needs the stored board.
class BoardsViewTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    OffscreenStage m_stage;
    IconResolver m_icons{nullptr};
    std::unique_ptr<AppScope> m_scope;
    std::unique_ptr<DialogHost> m_dialogs;
    std::unique_ptr<Shell> m_shell;
    QStringList m_ids;
    // Set by the first test and used by the second; the third sets it back to null when it clears
    // the stage.
    QQuickItem *m_page = nullptr;

    // Gives null when no such item is shown, so the tests use it both to wait for an item and to
    // check that one is absent.
    QQuickItem *shown(const QString &name) const { return quonta_test::shownItem(m_stage.window()->contentItem(), name); }
    // Reads the model from the page at each call and does not check m_page, so a page must be on
    // the stage.
    CreatePageModel *page() const { return qvariant_cast<CreatePageModel *>(m_page->property("model")); }
    void click(QQuickItem *target)
    {
        // A failing QVERIFY returns from this helper only; the calling test goes on to its next
        // line.
        QVERIFY(target);
        // Pending layout is finished first, because the click goes to the centre of the target as
        // it is at that moment.
        QVERIFY(QQuickTest::qWaitForPolish(m_stage.window()));
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, Qt::NoModifier, centreOf(target));
    }
    void shootBoth(const QString &name)
    {
        // English comes last and so stays applied for the steps that follow each pair of pictures.
        for (const char *language : {"fr", "en"}) {
            m_stage.ui().localization()->apply(QString::fromLatin1(language));
            QVERIFY(testsupport::saveShot(m_stage.window(), QStringLiteral("boards-%1-%2.png").arg(name, QLatin1String(language))));
        }
    }
    AssetPickerController *picker() const
    {
        // The dialog host uses the stage as its overlay, so an open picker is looked for among the
        // stage's direct children. A child without a "controller" property yields an invalid
        // variant, which casts to null and is passed over.
        for (QQuickItem *child : m_stage.stage()->childItems())
            if (auto *c = qvariant_cast<AssetPickerController *>(child->property("controller")))
                return c;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        // The order matters: the library must be open before pictures are imported, and the assets
        // must exist before they are read into the grid. The objects that QML uses are provided
        // here, before the first test places a page.
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Boards"));
        QList<std::pair<QString, QImage>> pictures;
        // One colour for each picture, so no two of them have the same pixels.
        const QColor colours[] = {Qt::darkCyan, Qt::darkMagenta, Qt::darkYellow, Qt::darkBlue};
        for (int i = 0; i < 4; ++i) {
            QImage image(320, 220, QImage::Format_RGB32);
            image.fill(colours[i]);
            pictures.append({QStringLiteral("boards/picture-%1.png").arg(i), image});
        }
        m_ids = m_libraries.importPictures(pictures);
        QCOMPARE(m_ids.size(), 4);

        m_scope = std::make_unique<AppScope>();
        quonta::waitFor(RuntimeScope::of(*m_scope).libraryPathProvider()->future());
        // The main grid holds the pictures, as the library view shows them.
        QList<Asset> assets;
        // Read one after the other, so the grid has the assets in the order of m_ids.
        for (const auto &id : m_ids)
            assets.append(*quonta::waitFor(api::getAssetById(id)));
        GridScope::of(*m_scope).assetGridProvider()->setLoadedAssets(assets, assets.size());

        // The stage is opened first because the QML engine is taken from its item on the next
        // line.
        QVERIFY(m_stage.open(QSize(1200, 820)));
        QQmlEngine &engine = *qmlEngine(m_stage.stage());
        quonta::provideToQml(engine, &m_icons);
        // The overlay is a callback, so the stage item is looked up when the host asks for it and
        // not stored here.
        m_dialogs = std::make_unique<DialogHost>(DialogHost::Dependencies{.overlay = [this] { return m_stage.stage(); }});
        m_shell = std::make_unique<Shell>(nullptr);
        m_shell->setScope(m_scope.get());
        m_shell->setDialogs(m_dialogs.get());
        // The shell is handed to QML only after its scope and dialogs are set, so no page finds it
        // without them.
        quonta::provideToQml(engine, m_shell.get());
    }

    void cleanupTestCase()
    {
        // The QML items go first, as they may still use the shell. The shell follows, since it was
        // given plain pointers to the dialogs and the scope, which must outlive it.
        m_stage.clear();
        m_shell.reset();
        m_dialogs.reset();
        m_scope.reset();
    }

    void aBoardIsMadeFilledAndListed()
    {
        m_page = m_stage.place("import Quonta.Create\nCreatePageView { width: 1200; height: 820 }");
        QVERIFY(m_page);
        QTRY_COMPARE_WITH_TIMEOUT(page()->status(), CreatePageModel::Status::Ready, kWait);
        QVERIFY(shown(QStringLiteral("createNoBoards")));
        shootBoth(QStringLiteral("landing-empty"));

        click(shown(QStringLiteral("createNewBoardCard")));
        // The board is created asynchronously, so the workspace is polled for. The pointer taken
        // next is used only until Back makes the page drop its workspace.
        QTRY_VERIFY_WITH_TIMEOUT(page()->workspace() != nullptr, kWait);
        BoardWorkspaceModel *workspace = page()->workspace();
        QCOMPARE(workspace->title(), QStringLiteral("Untitled Board"));
        QCOMPARE(page()->openTitle(), QStringLiteral("Untitled Board"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("boardEmptyState")), kWait);
        shootBoth(QStringLiteral("workspace-empty"));

        // Add Assets: tick the third, then the first, in the kit's picker over the grid's assets.
        click(shown(QStringLiteral("boardHudAddAssets")));
        AssetPickerController *chooser = nullptr;
        // The assignment is inside the condition, so every poll looks for the picker again, and
        // the null check comes before count() is called.
        QTRY_VERIFY_WITH_TIMEOUT((chooser = picker()) != nullptr && chooser->count() == 4, kWait);
        QVERIFY(chooser->multiSelect());
        chooser->tap(2);
        chooser->tap(0);
        chooser->tap(1);
        chooser->tap(1); // ticked and unticked: not added
        QCOMPARE(chooser->selectionCount(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("assetPickerSelect")), kWait);
        shootBoth(QStringLiteral("picker"));
        // The ids are read before the confirming click; the chooser is not touched after it.
        const QString third = chooser->visibleAssets().at(2).id;
        const QString first = chooser->visibleAssets().at(0).id;
        click(shown(QStringLiteral("assetPickerSelect")));
        QTRY_COMPARE_WITH_TIMEOUT(workspace->itemCount(), 2, kWait);
        // The board's items follow the ticks and not the grid: the third asset was ticked first,
        // so it is item 0.
        QCOMPARE(workspace->board().items()[0].assetId(), third);
        QCOMPARE(workspace->board().items()[1].assetId(), first);

        // A card: selected by a click, then dragged 100 px to the right.
        QQuickItem *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = shown(QStringLiteral("boardCard"))) != nullptr, kWait);
        click(card);
        QTRY_VERIFY_WITH_TIMEOUT(workspace->hasSelection(), kWait);
        QVERIFY(shown(QStringLiteral("boardHudRemove")));
        // shown() does not say which of the two cards it found, so the item is identified by the
        // selection that the click made.
        const QString moved = workspace->selectedItemId();
        const double before = workspace->board().item(moved)->position().x;
        const QPoint from = centreOf(card);
        QTest::mousePress(m_stage.window(), Qt::LeftButton, Qt::NoModifier, from);
        // Ten moves of 10 px each, from 10 to 100, give the drag a stream of positions as a real
        // pointer would.
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(m_stage.window(), from + QPoint(step * 10, 0));
        QTest::mouseRelease(m_stage.window(), Qt::LeftButton, Qt::NoModifier, from + QPoint(100, 0));
        // Only more than 50 is asked for, not the full 100, so distance lost before the drag takes
        // hold does not matter.
        QTRY_VERIFY_WITH_TIMEOUT(workspace->board().item(moved)->position().x > before + 50, kWait);
        shootBoth(QStringLiteral("workspace-selected"));

        // Back: the landing lists the board with its two items.
        click(shown(QStringLiteral("boardBack")));
        QTRY_VERIFY_WITH_TIMEOUT(page()->workspace() == nullptr, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(page()->boards()->count(), 1, kWait);
        const auto row = page()->boards()->items().first();
        QCOMPARE(row.itemCount, 2);
        QCOMPARE(row.title, QStringLiteral("Untitled Board"));
        // Read from the engine and not from the page's models, which proves that the move reached
        // the library.
        const auto stored = quonta::waitFor(api::getBoard({.boardId = row.boardId, .libraryId = api::getCurrentLibraryId()}));
        QVERIFY(stored);
        QCOMPARE(stored->items.size(), 2);
        // The two items were placed at x 140 and 420, and either may be the dragged one. Undragged
        // they fail both tests, as 140 is not above 180 nor 420 above 460; the drag of more than
        // 50 lifts one of them over its bound.
        QVERIFY(stored->items[0].x > 140 + 40 || stored->items[1].x > 420 + 40);
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("recentBoardCard")), kWait);
        shootBoth(QStringLiteral("landing-grid"));

        page()->setListView(true);
        shootBoth(QStringLiteral("landing-list"));
        page()->setListView(false);
        page()->setQuery(QStringLiteral("nothing like it"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("createNoMatch")), kWait);
        // A search without match has its own message, distinct from the one for a library without
        // boards.
        QVERIFY(!shown(QStringLiteral("createNoBoards")));
        shootBoth(QStringLiteral("landing-no-match"));
        // The search is cleared because the next test uses this page and waits for it to list one
        // board.
        page()->setQuery(QString());
    }

    // Another copy saved the board meanwhile: the next save is refused, the banner shows, and
    // Reload brings the stored board back and saves again.
    void aRefusedSaveShowsTheReloadBanner()
    {
        QVERIFY(m_page);
        QTRY_COMPARE_WITH_TIMEOUT(page()->boards()->count(), 1, kWait);
        page()->openBoard(page()->boards()->items().first().boardId);
        QTRY_VERIFY_WITH_TIMEOUT(page()->workspace() != nullptr, kWait);
        BoardWorkspaceModel *workspace = page()->workspace();
        const QString library = api::getCurrentLibraryId();
        // Reading and saving through the engine goes past the open workspace, which keeps its
        // older copy of the board.
        auto elsewhere = quonta::waitFor(api::getBoard({.boardId = workspace->boardId(), .libraryId = library}));
        QVERIFY(elsewhere);
        quonta::waitFor(api::saveBoard({.board = elsewhere->withTitle(QStringLiteral("Renamed elsewhere")), .libraryId = library}));
        // Any edit that saves would do; zooming changes the viewport and leaves the title alone.
        workspace->zoomIn();
        QTRY_VERIFY_WITH_TIMEOUT(workspace->saveFailed(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("boardReloadBanner")), kWait);
        shootBoth(QStringLiteral("workspace-reload-banner"));
        click(shown(QStringLiteral("boardReload")));
        QTRY_VERIFY_WITH_TIMEOUT(!workspace->saveFailed(), kWait);
        // The title from the other save shows that the stored board replaced the workspace's copy.
        QCOMPARE(workspace->title(), QStringLiteral("Renamed elsewhere"));
        workspace->zoomIn();
        // The save must have ended before the check, since a flag that is still false while the
        // save runs would prove nothing.
        quonta::waitFor(workspace->session().pending());
        QVERIFY(!workspace->saveFailed());
    }

    // A board item in the detail view: its workspace in place with "Back"; leaving says closed.
    // An unknown board says "Boards unavailable" and Try again loads again.
    void aBoardItemOpensInPlace()
    {
        m_stage.clear();
        // The page went with the stage, so the pointer is dropped and page() must not be called
        // from here on.
        m_page = nullptr;
        const QString library = api::getCurrentLibraryId();
        const auto boards = quonta::waitFor(api::listBoards(library));
        QVERIFY(!boards.isEmpty());
        // The QML counts the closed signal in a property of its own, which C++ can then read by
        // name.
        QQuickItem *shownBoard = m_stage.place("import Quonta.Boards\nAddressedBoard { width: 1200; height: 820\n"
                                               "  property int closings: 0\n  onClosed: closings++ }");
        QVERIFY(shownBoard);
        shownBoard->setProperty("boardId", QStringLiteral("no-such-board"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("addressedBoardUnavailable")), kWait);
        shootBoth(QStringLiteral("detail-unavailable"));
        // The same item gets a real id after the unknown one, so this also checks that the view
        // recovers from the unavailable state.
        shownBoard->setProperty("boardId", boards.first().id);
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("boardWorkspace")), kWait);
        QVERIFY(!shown(QStringLiteral("addressedBoardUnavailable")));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("boardCard")), kWait);
        // The card shows its asset's picture, once the asset is read.
        QTRY_COMPARE_WITH_TIMEOUT(shown(QStringLiteral("boardCard"))->property("status").toInt(), int(BoardAssetCard::Status::Ready), kWait);
        shootBoth(QStringLiteral("detail-board"));
        click(shown(QStringLiteral("boardBack")));
        QTRY_COMPARE_WITH_TIMEOUT(shownBoard->property("closings").toInt(), 1, kWait);
    }
};

// The moc include below is needed because a class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(BoardsViewTest)
#include "boards_view_test.moc"
