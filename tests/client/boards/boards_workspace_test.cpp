// The board workspace and the create landing without their views: where added assets go, the
// clamps of a resize and the scale of a move, the zoom limits, fitting, the keys, the edit
// generation that keeps a newer change on screen, closing after a failed save, and the
// landing's search, order and columns.
#include "asset_picker_selection.h"
#include "bridge/wait_for.h"
#include "data/canonical_board_repository.h"
#include "logic/board_edit_session.h"
#include "logic/board_view_math.h"
#include "logic/create_landing.h"
#include "ui/board_canvas_view.h"
#include "ui/board_workspace_model.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

namespace {

// Milliseconds that a QTRY check may wait at most before it fails.
constexpr int kWait = 10000;

// The viewport starts at offset 0, 0 and scale 1, so in these tests a move of 100 px is also 100
// board units until something zooms.
Board emptyBoard(qint64 revision = 1)
{
    const BoardInstant at = boardNow();
    return Board(QStringLiteral("board"), QStringLiteral("Plan"), at, at, revision, {}, {0, 0, 1});
}

// Saves answer the next revision after a short wait; `failing` fails every save.
class Repository : public BoardRepository {
public:
    // Read after the wait in saveBoard, so what counts is its value when a save ends and not when
    // it starts.
    bool failing = false;
    // Counts every save asked for, the failing and the still running ones included.
    int saves = 0;
    // Empty until a save succeeds or a test fills it. A failed save leaves the earlier board in
    // place.
    std::optional<Board> stored;
    QString libraryId() const override { return QStringLiteral("lib"); }
    QCoro::Task<Board> createBoard(QString) override { co_return emptyBoard(); }
    QCoro::Task<std::optional<Board>> getBoard(QString) override
    {
        std::optional<Board> copy = stored;
        co_return copy;
    }
    QCoro::Task<QList<Board>> recentBoards() override { co_return QList<Board>{}; }
    QCoro::Task<Board> saveBoard(Board board) override
    {
        ++saves;
        // The wait hands control back to the event loop, so a test can edit the board while a save
        // is under way. The board is taken by value and so lives in the coroutine across this
        // pause.
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        if (failing)
            throw std::runtime_error("disk full");
        // The answer carries the next revision, so a board sent with revision 1 comes back with 2.
        stored = board.withRevision(board.revision() + 1);
        Board saved = *stored; // GCC 12 would move the member out of `co_return *stored`
        co_return saved;
    }
};

// Holds a model together with the repository, clock and id source it works with. The callbacks
// capture this, so an instance must stay where it was built. The model is declared last and is
// therefore destroyed first, while everything its callbacks touch still exists.
struct Workspace {
    std::shared_ptr<Repository> repository = std::make_shared<Repository>();
    QStringList selectedAssets;
    int cleared = 0;
    int ids = 0;
    BoardInstant clock;
    std::unique_ptr<BoardWorkspaceModel> model;

    explicit Workspace(Board board = emptyBoard())
    {
        clock = board.updatedAt();
        BoardWorkspaceModel::Dependencies deps;
        // Each call moves the clock on by one second from the board's own date, so a later edit
        // has a strictly later time whatever the real clock says.
        deps.now = [this] { return clock += std::chrono::seconds(1); };
        deps.repository = repository;
        deps.selectAsset = [this](const QString &id) { selectedAssets.append(id); };
        deps.clearSelectedAsset = [this] { ++cleared; };
        // Ids run i1, i2 and so on, which lets the tests name an item by the order in which it was
        // added.
        deps.makeItemId = [this] { return QStringLiteral("i%1").arg(++ids); };
        model = std::make_unique<BoardWorkspaceModel>(std::move(deps), std::move(board));
    }
    void add(const QStringList &assets) { model->addAssetIds(assets); }
    QList<BoardPoint> positions() const
    {
        QList<BoardPoint> out;
        for (const auto &i : model->board().items())
            out.append(i.position());
        return out;
    }
    // Every save asked for so far has ended, and what followed it ran.
    void settle()
    {
        // Waiting for the save comes first; the events processed next are the ones its end may
        // have posted.
        quonta::waitFor(model->session().pending());
        QCoreApplication::processEvents();
    }
};

// Compares exactly, which suits the whole-number positions expected here. The sizes are checked
// first so that the index stays within both lists.
bool samePoints(const QList<BoardPoint> &a, const QList<BoardPoint> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}

} // namespace

// Each test builds its own state, so unlike tests that share a window these can run alone or in
// any order.
class BoardsWorkspaceTest : public QObject {
    Q_OBJECT

private slots:
    void addingContinuesAGridOfFourAndSkipsWhatIsThere()
    {
        Workspace w;
        w.add({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // The first slot is at 140, 160 and the next ones follow 280 to the right: 140, 420, 700.
        QVERIFY(samePoints(w.positions(), {{140, 160}, {420, 160}, {700, 160}}));
        w.add({QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("e")}); // b is there already
        // The skipped b uses up no slot. So d takes the fourth, at 140 + 3 * 280 = 980, and e
        // starts the second row, 220 lower at 160 + 220 = 380.
        QVERIFY(samePoints(w.positions(), {{140, 160}, {420, 160}, {700, 160}, {980, 160}, {140, 380}}));
        QCOMPARE(w.model->board().items()[4].assetId(), QStringLiteral("e"));
        QCOMPARE(w.model->board().items()[4].size().width, 240.0);
        QCOMPARE(w.model->itemCount(), 5);
        w.add({QStringLiteral("a")});
        QCOMPARE(w.model->itemCount(), 5);
        w.settle();
        // The adds came one after another without waiting; once all is settled, the stored board
        // has the items of every one of them.
        QCOMPARE(w.repository->stored->items().size(), 5);
    }

    void resizesClampAndMovesFollowTheScale_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        // The item starts at 240 by 180. Taking 500 off would make both sides negative, so they
        // stop at 96 and 72.
        QTest::newRow("below the least") << 1.0 << -500.0 << -500.0 << 96.0 << 72.0;
        QTest::newRow("beyond the most") << 1.0 << 5000.0 << 5000.0 << 1600.0 << 1200.0;
        // Distances are in screen pixels and are divided by the scale: 240 + 20 / 2 = 250 and 180
        // - 10 / 2 = 175.
        QTest::newRow("at scale 2") << 2.0 << 20.0 << -10.0 << 250.0 << 175.0;
    }
    void resizesClampAndMovesFollowTheScale()
    {
        QFETCH(double, scale);
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(double, width);
        QFETCH(double, height);
        const AssetBoardItem item(QStringLiteral("i"), QStringLiteral("a"), {140, 160}, {240, 180});
        const AssetBoardItem resized = board_view::resizedBy(item, dx, dy, scale);
        QCOMPARE(resized.size().width, width);
        QCOMPARE(resized.size().height, height);
        // A resize keeps the left edge where it is, also when the size is clamped.
        QCOMPARE(resized.position().x, 140.0);
        // At scale 2 a move of 10 px is 5 board units: 140 becomes 145 and 160 becomes 165.
        const AssetBoardItem moved = board_view::movedBy(item, 10, 10, 2);
        QCOMPARE(moved.position().x, 145.0);
        QCOMPARE(moved.position().y, 165.0);
    }

    void zoomStopsAtItsLimits()
    {
        // 3.5 * 1.2 would be 4.2 and is cut to 4; 0.22 / 1.2 would be about 0.18 and is raised to
        // 0.2.
        QCOMPARE(board_view::zoomBy({5, 6, 3.5}, 1.2).scale, 4.0);
        QCOMPARE(board_view::zoomBy({5, 6, 0.22}, 1 / 1.2).scale, 0.2);
        // Zooming changes the scale only and leaves the offset as it was.
        const auto kept = board_view::zoomBy({5, 6, 1}, 1.2);
        QCOMPARE(kept.x, 5.0);
        QCOMPARE(kept.y, 6.0);
    }

    void fitting_data()
    {
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<double>("scale");
        // At scale 2 the item of 240 by 180 takes 480 by 360, which leaves 192 px free on each
        // side of an 864 by 744 view.
        QTest::newRow("864 by 744") << QSizeF(864, 744) << 2.0;
        // A view twice as large still gives 2, so fitting stops earlier than zooming by hand,
        // which goes up to 4. The lower stop differs too: 0.25 here against 0.2.
        QTest::newRow("twice as large, upper clamp") << QSizeF(1728, 1488) << 2.0;
        QTest::newRow("lower clamp") << QSizeF(54, 46.5) << 0.25;
    }
    void fitting()
    {
        QFETCH(QSizeF, view);
        QFETCH(double, scale);
        const QList<AssetBoardItem> items{AssetBoardItem(QStringLiteral("i"), QStringLiteral("a"), {140, 160}, {240, 180})};
        const auto fit = board_view::fitView(items, view);
        QCOMPARE(fit.scale, scale);
        // The item's centre (260, 250) is at the view's centre.
        QCOMPARE(fit.x + 260 * fit.scale, view.width() / 2);
        QCOMPARE(fit.y + 250 * fit.scale, view.height() / 2);
    }

    void fittingNothingResets()
    {
        const auto none = board_view::fitView({}, QSizeF(800, 600));
        QCOMPARE(none.scale, 1.0);
        QCOMPARE(none.x, 0.0);
        const QList<AssetBoardItem> items{AssetBoardItem(QStringLiteral("i"), QStringLiteral("a"), {140, 160}, {240, 180})};
        // A default QSizeF is invalid, with both sides at -1, so no scale can be derived from it
        // and the view stays at 1.
        QCOMPARE(board_view::fitView(items, QSizeF()).scale, 1.0); // before the canvas was laid out
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("withSelection");
        // What handleKey returns: whether the key was used. Without a selection even Delete and
        // Escape are left unused.
        QTest::addColumn<bool>("consumed");
        QTest::addColumn<int>("itemsAfter");
        QTest::newRow("Delete with a selection") << int(Qt::Key_Delete) << true << true << 1;
        QTest::newRow("Backspace with a selection") << int(Qt::Key_Backspace) << true << true << 1;
        // Escape drops the selection but keeps both items, while Delete and Backspace take one
        // away.
        QTest::newRow("Escape with a selection") << int(Qt::Key_Escape) << true << true << 2;
        QTest::newRow("Delete without") << int(Qt::Key_Delete) << false << false << 2;
        QTest::newRow("Backspace without") << int(Qt::Key_Backspace) << false << false << 2;
        QTest::newRow("Escape without") << int(Qt::Key_Escape) << false << false << 2;
        QTest::newRow("another key") << int(Qt::Key_A) << true << false << 2;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(bool, withSelection);
        QFETCH(bool, consumed);
        QFETCH(int, itemsAfter);
        Workspace w;
        w.add({QStringLiteral("a"), QStringLiteral("b")});
        if (withSelection)
            w.model->selectItem(QStringLiteral("i1"));
        // Also checks that adding assets selects nothing by itself.
        QCOMPARE(w.model->hasSelection(), withSelection);
        QCOMPARE(w.model->handleKey(key), consumed);
        QCOMPARE(w.model->itemCount(), itemsAfter);
        if (withSelection && consumed)
            QVERIFY(!w.model->hasSelection());
        // The callback gets the asset's id "a", not the item's id i1, and it is called once:
        // neither the key nor the removal reports another selection.
        if (withSelection)
            QCOMPARE(w.selectedAssets, QStringList{QStringLiteral("a")});
    }

    // A save whose answer arrives after the user moved the item again leaves it where it is.
    void aLateSaveDoesNotPutAnItemBack()
    {
        Workspace w;
        w.add({QStringLiteral("a")});
        w.settle();
        w.model->moveItem(QStringLiteral("i1"), 100, 0);
        // This starts the save; moving alone changes only the board on screen.
        w.model->finishItemTransform();
        // The item went from 140 to 240 in the move that is being saved and goes on to 340 here.
        // This second move is never finished, so the store ends at 240 while the screen must keep
        // 340.
        w.model->moveItem(QStringLiteral("i1"), 100, 0); // while the save runs
        w.settle();
        QCOMPARE(w.repository->stored->items()[0].position().x, 240.0);
        QCOMPARE(w.model->board().items()[0].position().x, 340.0);
    }

    void aFailedSaveShowsTheBannerAndBackDoesNothing()
    {
        Workspace w;
        // Set before the add, since adding already saves.
        w.repository->failing = true;
        QSignalSpy closed(w.model.get(), &BoardWorkspaceModel::closed);
        w.add({QStringLiteral("a")});
        QTRY_VERIFY_WITH_TIMEOUT(w.model->saveFailed(), kWait);
        // Moving still moves on screen; nothing more is sent.
        const int sent = w.repository->saves;
        w.model->moveItem(QStringLiteral("i1"), 10, 0);
        w.model->finishItemTransform();
        QCOMPARE(w.model->board().items()[0].position().x, 150.0);
        QTRY_VERIFY_WITH_TIMEOUT(w.model->session().failed(), kWait);
        // The task does finish, but with the failed save it does not emit closed, so the user
        // stays on the board.
        quonta::waitFor(w.model->closeTask(QStringLiteral("Plan")));
        QCOMPARE(closed.count(), 0);
        QCOMPARE(w.repository->saves, sent);

        // A reload starts a fresh session; then Back closes.
        w.repository->failing = false;
        // Revision 9 differs from the 1 the workspace started with, so finding it afterwards
        // proves that the board came from the store.
        w.repository->stored = emptyBoard(9);
        quonta::waitFor(w.model->reloadTask());
        QVERIFY(!w.model->saveFailed());
        QCOMPARE(w.model->board().revision(), 9);
        quonta::waitFor(w.model->closeTask(QStringLiteral("Plan")));
        QCOMPARE(closed.count(), 1);
    }

    void renaming()
    {
        Workspace w;
        w.model->rename(QStringLiteral("Plan")); // the same title saves nothing
        w.settle();
        QCOMPARE(w.repository->saves, 0);
        // A title of blanks only falls back to the default one; other titles lose the blanks
        // around them.
        w.model->rename(QStringLiteral("   "));
        QCOMPARE(w.model->title(), QStringLiteral("Untitled Board"));
        w.model->rename(QStringLiteral("  Trip  "));
        QCOMPARE(w.model->title(), QStringLiteral("Trip"));
        // Two renames were made without waiting between them, and the store must end with the
        // later title.
        w.settle();
        QCOMPARE(w.repository->stored->title(), QStringLiteral("Trip"));
    }

    void aViewChangeIsOneSaveAndMovesTheDate()
    {
        Workspace w;
        // Taken before the zoom, as the comparison needs the date the board had until then.
        const BoardInstant before = w.model->board().updatedAt();
        w.model->zoomIn();
        QCOMPARE(w.model->viewScale(), 1.2);
        QVERIFY(w.model->board().updatedAt() > before);
        w.settle();
        QCOMPARE(w.repository->saves, 1);
        QCOMPARE(w.repository->stored->viewport().scale, 1.2);
    }

    // The board's picker keeps the order of ticking: C, A, B; A unticked and ticked again goes last.
    void thePickerKeepsTheOrderOfTicking()
    {
        // This test works on the selection alone, without a dialog or a board model.
        AssetPickerSelection::Options options;
        options.multiSelect = true;
        AssetPickerSelection selection(options);
        QList<Asset> assets;
        for (const char *id : {"A", "B", "C"}) {
            Asset a;
            a.id = QString::fromLatin1(id);
            assets.append(a);
        }
        auto tap = [&](int i) { QCOMPARE(selection.tap(assets[i], false), AssetPickerSelection::Tap::Toggled); };
        QVERIFY(!selection.canConfirm(false)); // nothing ticked: "Add to Board" is off
        tap(2);
        tap(0);
        tap(1);
        auto ids = [&] {
            QStringList out;
            const auto confirmed = selection.confirm(assets);
            // confirm() may give no value; that becomes an empty list, which then fails the
            // comparison instead of being dereferenced.
            for (const Asset &a : confirmed.value_or(QList<Asset>()))
                out.append(a.id);
            return out;
        };
        QCOMPARE(ids(), (QStringList{"C", "A", "B"}));
        // The first tap takes A out and the second puts it at the end, so its old place between C
        // and B is not kept.
        tap(0);
        tap(0);
        QCOMPARE(ids(), (QStringList{"C", "B", "A"}));
    }

    void theDotGridCountsItsDots()
    {
        const QSize counts = BoardDotGrid::dotCounts(QSizeF(3600, 2400));
        // The counts match a dot every 32 units from 0 on: 3600 / 32 = 112.5 gives dots 0 to 112,
        // which are 113. 2400 / 32 = 75 gives dots 0 to 75, which are 76 with the one on the far
        // edge.
        QCOMPARE(counts.width(), 113);
        QCOMPARE(counts.height(), 76);
    }

    void landingColumns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("card");
        // The cards share what the gaps of 14 leave: three columns have two gaps, so (1000 - 28) /
        // 3 = 324. A single column has no gap and takes the full 300, and six columns have five
        // gaps, the 70 in the last row.
        QTest::newRow("1000") << 1000.0 << 3 << 324.0;
        QTest::newRow("300") << 300.0 << 1 << 300.0;
        QTest::newRow("2500") << 2500.0 << 6 << (2500.0 - 70) / 6;
    }
    void landingColumns()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QFETCH(double, card);
        QCOMPARE(create_landing::columnsFor(width), columns);
        QCOMPARE(create_landing::cardWidth(width, columns), card);
    }

    void landingSearchAndOrder()
    {
        const BoardInstant today = boardNow();
        const BoardInstant yesterday = today - std::chrono::hours(24);
        const QList<Board> boards{Board(QStringLiteral("1"), QStringLiteral("Alpha"), yesterday, yesterday, 1, {}, {}),
                                  Board(QStringLiteral("2"), QStringLiteral("beta"), today, today, 1, {}, {})};
        auto titles = [](const QList<Board> &list) {
            QStringList out;
            for (const auto &b : list)
                out.append(b.title());
            return out;
        };
        // With false, today's board comes ahead of yesterday's although it is second in the input;
        // true gives the opposite order.
        QCOMPARE(titles(create_landing::matchingBoards(boards, QString(), false)), (QStringList{"beta", "Alpha"}));
        QCOMPARE(titles(create_landing::matchingBoards(boards, QString(), true)), (QStringList{"Alpha", "beta"}));
        // The search ignores blanks around the text and the case of letters, and a part of the
        // title is enough.
        QCOMPARE(titles(create_landing::matchingBoards(boards, QStringLiteral("  ALP "), false)), QStringList{"Alpha"});
        QVERIFY(create_landing::matchingBoards(boards, QStringLiteral("zzz"), false).isEmpty());
    }

    void aRowOfItemsIsDrawnAsACentredRow()
    {
        const QList<QRectF> row{QRectF(0, 0, 100, 50), QRectF(200, 0, 100, 50)};
        // The row spans 300 by 50. A margin of 16 on the left and right of 332 leaves exactly 300,
        // so the row keeps its width and runs from 16 to 316.
        const auto boxes = create_landing::previewBoxes(row, QSizeF(332, 200));
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0].left(), 16.0);
        QCOMPARE(boxes[1].right(), 316.0);
        QCOMPARE(boxes[0].top(), boxes[1].top());
        // The height has room to spare, so the row is centred on half of 200.
        QCOMPARE(boxes[0].top() + boxes[0].height() / 2, 100.0);
        QVERIFY(create_landing::previewBoxes({}, QSizeF(100, 100)).isEmpty());
    }
};

// Starts an application object with the event loop on which the repository's timed saves and the
// QTRY checks depend.
QTEST_MAIN(BoardsWorkspaceTest)
#include "boards_workspace_test.moc"
