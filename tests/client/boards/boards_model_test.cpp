// Boards below the screens: the wire form of a board (instants with any offset read, written in
// UTC with microseconds kept), the repository's one shared migration, the edit session's chained
// revisions and failure latch, and the repository on the real engine.
#include "bridge/engine_errors.h"
#include "bridge/wait_for.h"
#include "data/canonical_board_repository.h"
#include "data/one_shot_outcome.h"
#include "logic/board_edit_session.h"
#include "support/temporary_libraries.h"

#include <QCoroTimer>
#include <QTest>
#include <stdexcept>

namespace {

// Upper limit in milliseconds for the waits below; each ends as soon as its condition holds.
constexpr int kWait = 10000;

// The smallest board that converts: both times must parse, since boardFromWire throws otherwise.
// It has no items unless a test adds them.
EngineBoard wireBoard(const QString &id, qint64 revision = 1)
{
    EngineBoard b;
    b.id = id;
    b.title = QStringLiteral("Board %1").arg(id);
    b.createdAt = QStringLiteral("2025-03-01T09:30:00.000Z");
    b.updatedAt = QStringLiteral("2025-03-01T09:30:00.000Z");
    b.revision = revision;
    b.viewport = BoardViewport{0, 0, 1};
    return b;
}

// A repository whose saves answer the next revision, or fail while `failNext` is set.
class ScriptedRepository : public BoardRepository {
public:
    // Filled as each save arrives, before its outcome is known, so a failing save is listed too.
    QList<qint64> sentRevisions;
    // Applies to one save and clears itself, so a second refusal in a test cannot come from here.
    bool failNext = false;
    QString libraryId() const override { return QStringLiteral("lib"); }
    QCoro::Task<Board> createBoard(QString) override { co_return boardFromWire(wireBoard(QStringLiteral("new"))); }
    QCoro::Task<std::optional<Board>> getBoard(QString) override { co_return std::nullopt; }
    QCoro::Task<QList<Board>> recentBoards() override { co_return QList<Board>{}; }
    QCoro::Task<Board> saveBoard(Board board) override
    {
        sentRevisions.append(board.revision());
        // Suspends the save so that others can be waiting while it is under way.
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (failNext) {
            failNext = false;
            throw std::runtime_error("disk full");
        }
        // Steps by 10 rather than 1, so a session that merely counted up by itself would be told
        // apart from one that takes the revision from the answer.
        co_return board.withRevision(board.revision() + 10);
    }
};

// What became of one save: a board or an error text, with done separating a finished save from one
// still waiting.
struct Outcome {
    std::optional<Board> board;
    QString error;
    bool done = false;
};

// The coroutine starts when called, and the tests drop the task it returns while it goes on
// running. Errors are therefore stored rather than thrown, as nobody awaits them. The Outcome must
// outlive the run, since it is written after the save ends.
QCoro::Task<void> keep(QCoro::Task<Board> task, Outcome *out)
{
    try {
        out->board = co_await task;
    } catch (const std::exception &e) {
        out->error = QString::fromUtf8(e.what());
    }
    // Set last on both paths, so whoever sees it true can read the other two fields.
    out->done = true;
}

} // namespace

class BoardsModelTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
    }

    void wireInstants_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        // 11:30 at two hours ahead of UTC is 09:30 UTC.
        QTest::newRow("offset read as the same instant") << "2025-03-01T11:30:00.000+02:00" << "2025-03-01T09:30:00.000Z";
        // 04:00 at five and a half hours behind UTC is 09:30 UTC.
        QTest::newRow("offset without colon") << "2025-03-01T04:00:00-0530" << "2025-03-01T09:30:00.000Z";
        QTest::newRow("utc kept") << "2025-03-01T09:30:00.000Z" << "2025-03-01T09:30:00.000Z";
        QTest::newRow("microseconds kept") << "2025-03-01T09:30:00.123456Z" << "2025-03-01T09:30:00.123456Z";
        // With no microseconds beyond the millisecond, three digits are written instead of six.
        QTest::newRow("milliseconds alone") << "2025-03-01T09:30:00.120Z" << "2025-03-01T09:30:00.120Z";
        QTest::newRow("no fraction") << "2025-03-01T09:30:05Z" << "2025-03-01T09:30:05.000Z";
        // The last three digits are cut, not rounded; rounding would end in 457.
        QTest::newRow("nanoseconds cut") << "2025-03-01T09:30:00.123456789Z" << "2025-03-01T09:30:00.123456Z";
        QTest::newRow("date alone in UTC form") << "2025-03-01Z" << "2025-03-01T00:00:00.000Z";
    }
    void wireInstants()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        EngineBoard wire = wireBoard(QStringLiteral("b"));
        wire.createdAt = text;
        wire.updatedAt = text;
        // The trip through Board keeps the instant but not the offset it was written with, hence
        // UTC on the way back.
        const EngineBoard back = boardToWire(boardFromWire(wire));
        QCOMPARE(back.createdAt, written);
        QCOMPARE(back.updatedAt, written);
    }

    void aTimeThatDoesNotParseFailsTheConversion()
    {
        // The last two have the right shape but a month 13 and an hour 25, so checking the shape
        // alone would let them through.
        for (const QString bad : {QStringLiteral(""), QStringLiteral("yesterday"), QStringLiteral("2025-13-01T00:00:00Z"),
                                  QStringLiteral("2025-03-01T25:00:00Z")}) {
            EngineBoard wire = wireBoard(QStringLiteral("b"));
            // The creation time stays valid, so the exception must come from the update time.
            wire.updatedAt = bad;
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, boardFromWire(wire));
        }
    }

    void aBoardConvertsFieldByField()
    {
        EngineBoard wire = wireBoard(QStringLiteral("b"), 7);
        QVERIFY(boardToWire(boardFromWire(wire)).items.isEmpty()); // no items both ways
        QCOMPARE(boardToWire(boardFromWire(wire)).withItems({}), wire.withItems({}));
        // Negative, fractional and unequal numbers reveal swapped fields or a value cut to an
        // integer.
        wire.viewport = BoardViewport{-12.5, 40, 2.5};
        wire.items = {EngineBoardItem{QStringLiteral("i1"), QStringLiteral("a1"), 140, 160, 240, 180},
                      EngineBoardItem{QStringLiteral("i2"), QStringLiteral("a2"), 420.5, 160, 96, 72}};
        const Board board = boardFromWire(wire);
        QCOMPARE(board.items().size(), 2);
        QCOMPARE(board.items()[1].assetId(), QStringLiteral("a2"));
        // The board is const and these calls hand back a changed item, so the stored one still
        // starts at x 140 when it is resized below.
        QCOMPARE(board.items()[0].moveTo({1, 2}).position().y, 2.0);
        QCOMPARE(board.items()[0].resizeTo({300, 200}).size().width, 300.0);
        QCOMPARE(board.items()[0].resizeTo({300, 200}).position().x, 140.0);
        const EngineBoard back = boardToWire(board);
        QCOMPARE(back.withItems({}), wire.withItems({})); // a record's list compares by identity
        QCOMPARE(back.items.size(), wire.items.size());
        for (qsizetype i = 0; i < wire.items.size(); ++i)
            QCOMPARE(back.items[i], wire.items[i]);
    }

    // Two operations before the migration ends make one call; a failed one is asked again.
    void theMigrationIsSharedAndForgottenWhenItFails()
    {
        int migrations = 0;
        // Holds the migration open until the test ends it, which gives two operations time to meet
        // in it. Once ended it stays so, and the second attempt passes straight through.
        auto gate = std::make_shared<OneShotOutcome>();
        bool failFirst = true;
        CanonicalBoardRepository::Calls calls;
        calls.migrateLegacyBoards = [&](QString) -> QCoro::Task<void> {
            ++migrations;
            // Read when the call starts: the first migration takes true and leaves false for the
            // next.
            const bool fail = std::exchange(failFirst, false);
            // The failure is thrown after this wait, when both operations already depend on the
            // same attempt.
            co_await OneShotOutcome::wait(gate, true);
            if (fail)
                throw EngineTextError(QStringLiteral("database is locked"));
        };
        // Uses the library id as the board id, so the result shows which library was asked for.
        calls.listBoards = [](QString lib) -> QCoro::Task<QList<EngineBoard>> {
            co_return QList<EngineBoard>{wireBoard(lib)};
        };
        calls.getBoard = [](QString, QString id) -> QCoro::Task<std::optional<EngineBoard>> {
            if (id == QStringLiteral("unknown"))
                co_return std::nullopt;
            co_return wireBoard(id);
        };
        auto repository = CanonicalBoardRepository::make(QStringLiteral("lib-a"), calls);

        QString firstError, secondError;
        bool firstDone = false, secondDone = false;
        // The error is kept in a variable because the returned task is dropped. The lambda must
        // stay alive while a call is suspended, since the coroutine reaches its captures through
        // it.
        auto list = [&](QString *error, bool *done) -> QCoro::Task<void> {
            try {
                co_await repository->recentBoards();
            } catch (const EngineError &e) {
                *error = e.message();
            }
            *done = true;
        };
        list(&firstError, &firstDone);
        list(&secondError, &secondDone);
        // Both operations have started and neither has finished, yet the migration was called
        // once.
        QCOMPARE(migrations, 1);
        gate->succeed();
        QTRY_VERIFY_WITH_TIMEOUT(firstDone && secondDone, kWait);
        QCOMPARE(firstError, QStringLiteral("database is locked"));
        // The second operation shared the attempt, so it gets the same error instead of starting
        // its own.
        QCOMPARE(secondError, QStringLiteral("database is locked"));

        // The next operation starts it again; then every later one passes at once.
        const auto boards = quonta::waitFor(repository->recentBoards());
        // The failed attempt was not kept, so this operation started a new one, which succeeds.
        QCOMPARE(migrations, 2);
        QCOMPARE(boards.size(), 1);
        QCOMPARE(boards[0].id(), QStringLiteral("lib-a"));
        QVERIFY(!quonta::waitFor(repository->getBoard(QStringLiteral("unknown"))).has_value());
        QCOMPARE(quonta::waitFor(repository->getBoard(QStringLiteral("b")))->id(), QStringLiteral("b"));
        // The two lookups since then found the migration done and did not start a third.
        QCOMPARE(migrations, 2);
    }

    void theSessionChainsRevisions()
    {
        auto repository = std::make_shared<ScriptedRepository>();
        BoardEditSession session(repository, 1);
        const Board board = boardFromWire(wireBoard(QStringLiteral("b"), 1));
        Outcome first, second, third;
        keep(session.save(board), &first);
        keep(session.save(board.withRevision(99)), &second); // its own revision is ignored
        keep(session.save(board), &third);
        // Three saves have been asked for and none has reached the repository: the session defers
        // even the first past the call.
        QVERIFY2(repository->sentRevisions.isEmpty(), "a save started within the call");
        QTRY_VERIFY_WITH_TIMEOUT(third.done, kWait);
        // The session starts at 1 and sends each answer's revision with the next save: 1 is
        // answered by 11, 11 by 21 and 21 by 31. The 99 never shows up.
        QCOMPARE(repository->sentRevisions, (QList<qint64>{1, 11, 21}));
        QCOMPARE(third.board->revision(), 31);
        QCOMPARE(session.revision(), 31);
        // With no save left, waiting must still complete.
        quonta::waitFor(session.pending());
    }

    void aFailedSaveLatchesTheSession()
    {
        auto repository = std::make_shared<ScriptedRepository>();
        repository->failNext = true;
        BoardEditSession session(repository, 4);
        const Board board = boardFromWire(wireBoard(QStringLiteral("b"), 4));
        Outcome first, second;
        keep(session.save(board), &first);
        keep(session.save(board), &second);
        quonta::waitFor(session.pending()); // completes normally after a failure
        // Checked without a further wait, so pending may not end before both outcomes are written.
        QVERIFY(first.done && second.done);
        QCOMPARE(first.error, QStringLiteral("disk full"));
        QCOMPARE(second.error, QStringLiteral("Reload Board after failed save"));
        // The second save was refused by the session without being sent. The repository would have
        // accepted it, as its failure switch had already cleared itself.
        QCOMPARE(repository->sentRevisions, (QList<qint64>{4}));
        QVERIFY(session.failed());
        // The latch also holds for a save asked for after the queue has emptied, not just for
        // those waiting behind the failure.
        Outcome later;
        keep(session.save(board), &later);
        QTRY_VERIFY_WITH_TIMEOUT(later.done, kWait);
        QCOMPARE(later.error, QStringLiteral("Reload Board after failed save"));
        QCOMPARE(repository->sentRevisions.size(), 1);
    }

    // The repository on the real engine: create, list, get, chained saves; a stale revision
    // refused, also from a second repository; another library's id refused.
    void theRepositoryOnTheEngine()
    {
        m_libraries.openNext(QStringLiteral("boards"));
        // Taken from the engine, because a repository for any other id is refused, as the end of
        // this test shows.
        const QString libraryId = api::getCurrentLibraryId();
        auto repository = CanonicalBoardRepository::make(libraryId);
        const Board created = quonta::waitFor(repository->createBoard(QStringLiteral("Moodboard")));
        QCOMPARE(created.title(), QStringLiteral("Moodboard"));
        QCOMPARE(created.revision(), 1);
        QCOMPARE(quonta::waitFor(repository->recentBoards()).size(), 1);
        QCOMPARE(quonta::waitFor(repository->getBoard(created.id()))->title(), QStringLiteral("Moodboard"));

        BoardEditSession session(repository, created.revision());
        const Board moved = created.withItems({AssetBoardItem(QStringLiteral("i1"), QStringLiteral("a"), {140, 160}, {240, 180})});
        quonta::waitFor(session.save(moved));
        const Board saved = quonta::waitFor(session.save(moved.withViewport({10, 20, 2})));
        // Both boards passed in still carry revision 1; the session supplies 1 and then 2, so the
        // engine ends at 3.
        QCOMPARE(saved.revision(), 3);
        QCOMPARE(saved.viewport().scale, 2.0);
        // A pan or zoom is answered without the items; the repository hands back those it stored.
        QVERIFY(boardToWire(saved).items == boardToWire(moved).items);
        QVERIFY(boardToWire(*quonta::waitFor(repository->getBoard(created.id()))).items == boardToWire(moved).items);
        // Equality is allowed, since quick saves may fall on the same instant.
        QVERIFY(saved.updatedAt() >= created.updatedAt());

        auto other = CanonicalBoardRepository::make(libraryId);
        try {
            // This copy still carries revision 1 while the engine is at 3, so storing it would
            // overwrite the two saves above.
            quonta::waitFor(other->saveBoard(created.withTitle(QStringLiteral("Stale"))));
            QFAIL("a stale save was stored");
        } catch (const EngineError &e) {
            QCOMPARE(e.message(), QStringLiteral("Board changed elsewhere; reload it"));
        }
        // The refused save left the stored revision where it was.
        QCOMPARE(quonta::waitFor(other->getBoard(created.id()))->revision(), 3);

        // Making a repository for a foreign id succeeds; the refusal comes with its first
        // operation, which is why this line stands outside the try.
        auto foreign = CanonicalBoardRepository::make(QStringLiteral("not-this-library"));
        try {
            quonta::waitFor(foreign->recentBoards());
            QFAIL("another library's id was served");
        } catch (const EngineError &e) {
            QCOMPARE(e.message(), QStringLiteral("Not the open library: not-this-library"));
        }
    }

private:
    // A member rather than a local, so the engine started in initTestCase and its libraries last
    // through the slots.
    quonta_test::TemporaryLibraries m_libraries;
};

QTEST_GUILESS_MAIN(BoardsModelTest)
#include "boards_model_test.moc"
