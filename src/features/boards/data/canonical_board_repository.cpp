/*
 * Reads, creates, lists and saves the boards of one library through replaceable engine calls,
 * converting between wire records and domain boards. Each board operation first awaits ready(),
 * which shares one legacy migration among all callers, then makes its call and converts the
 * answer. Times travel as text and are held as microseconds since the epoch, so the parser and the
 * printer here have to agree. The operations use shared_from_this(), so the object must be owned
 * by a shared_ptr, which make() provides.
 */
#include "data/canonical_board_repository.h"

#include "api/boards.h"
#include "data/one_shot_outcome.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <stdexcept>

namespace {

using std::chrono::microseconds;

// QDateTime stops at milliseconds, so the microseconds below them are carried separately and added
// here.
BoardInstant instantOf(qint64 msecsSinceEpoch, qint64 extraMicros)
{
    return BoardInstant(microseconds(msecsSinceEpoch * 1000 + extraMicros));
}

// Throws where the parser answers nothing, so one unreadable time fails the whole conversion, and
// with it the entire list in recentBoards().
BoardInstant requireInstant(const QString &text)
{
    if (auto at = parseBoardInstant(text))
        return *at;
    throw std::invalid_argument("Invalid board time: " + text.toStdString());
}

} // namespace

// Only the date is required. Missing time parts count as 0, so a bare date means midnight, and a
// text without a zone is read as local time.
std::optional<BoardInstant> parseBoardInstant(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?)?(Z|z|[+-]\d{2}(?::?\d{2})?)?$)"));
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Padding and cutting bring the fraction to six digits: "5" becomes 500000 microseconds, and
    // "123456789" becomes 123456, cut rather than rounded. The time takes the whole milliseconds,
    // 123, and the remaining 456 are added at the end.
    const qint64 micros = (m.captured(7) + QStringLiteral("000000")).left(6).toLongLong();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), int(micros / 1000));
    // The pattern checks only the number of digits; a month 13 or an hour 24 is refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QString zone = m.captured(8);
    QDateTime at;
    if (zone.isEmpty()) {
        at = QDateTime(date, time, Qt::LocalTime);
    } else if (zone.compare(QStringLiteral("Z"), Qt::CaseInsensitive) == 0) {
        at = QDateTime(date, time, Qt::UTC);
    } else {
        // Without the colon both offset forms have fixed positions: "+05:30" becomes "+0530",
        // which is 5 hours and 30 minutes or 19800 seconds. "-08" has three characters and so no
        // minutes.
        const QString digits = QString(zone).remove(QLatin1Char(':'));
        const int hours = digits.mid(1, 2).toInt();
        const int minutes = digits.size() > 3 ? digits.mid(3, 2).toInt() : 0;
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        const int sign = digits.startsWith(QLatin1Char('-')) ? -1 : 1;
        at = QDateTime(date, time, QTimeZone(sign * (hours * 3600 + minutes * 60)));
    }
    // Qt accepts a narrower range of offsets than the check above, and a date time with an offset
    // outside it is invalid.
    if (!at.isValid())
        return std::nullopt;
    return instantOf(at.toMSecsSinceEpoch(), micros % 1000);
}

// Prints UTC with three fraction digits, or six when there are microseconds below the millisecond,
// so parsing the text gives the same instant back.
QString boardInstantText(BoardInstant at)
{
    const qint64 total = at.time_since_epoch().count();
    qint64 msecs = total / 1000;
    qint64 micros = total % 1000;
    // Division in C++ rounds towards zero, which leaves a negative remainder before 1970. For -1
    // the parts are 0 and -1; the correction makes them -1 and 999, printed as
    // 1969-12-31T23:59:59.999999Z.
    if (micros < 0) {
        micros += 1000;
        --msecs;
    }
    QString text = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Padded to three digits, since 5 microseconds must read "005" to keep their place.
    if (micros != 0)
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text + QLatin1Char('Z');
}

Board boardFromWire(const EngineBoard &board)
{
    QList<AssetBoardItem> items;
    items.reserve(board.items.size());
    for (const auto &i : board.items)
        items.append(AssetBoardItem(i.id, i.assetId, {i.x, i.y}, {i.width, i.height}));
    return Board(board.id, board.title, requireInstant(board.createdAt), requireInstant(board.updatedAt), board.revision,
                 std::move(items), {board.viewport.x, board.viewport.y, board.viewport.scale});
}

EngineBoard boardToWire(const Board &board)
{
    EngineBoard out;
    out.id = board.id();
    out.title = board.title();
    out.createdAt = boardInstantText(board.createdAt());
    out.updatedAt = boardInstantText(board.updatedAt());
    out.revision = board.revision();
    out.viewport = BoardViewport{board.viewport().x, board.viewport().y, board.viewport().scale};
    out.items.reserve(board.items().size());
    for (const auto &i : board.items())
        out.items.append(EngineBoardItem{i.id(), i.assetId(), i.position().x, i.position().y, i.size().width, i.size().height});
    return out;
}

std::shared_ptr<CanonicalBoardRepository> CanonicalBoardRepository::make(QString libraryId, Calls calls)
{
    return std::shared_ptr<CanonicalBoardRepository>(new CanonicalBoardRepository(std::move(libraryId), std::move(calls)));
}

// Fills in only the calls left empty, so a caller can replace one of them and keep the engine for
// the others.
CanonicalBoardRepository::CanonicalBoardRepository(QString libraryId, Calls calls)
    : m_libraryId(std::move(libraryId)), m_calls(std::move(calls))
{
    if (!m_calls.createBoard)
        m_calls.createBoard = [](QString lib, QString title) { return api::createBoard({.libraryId = lib, .title = title}); };
    if (!m_calls.getBoard)
        m_calls.getBoard = [](QString lib, QString id) { return api::getBoard({.boardId = id, .libraryId = lib}); };
    if (!m_calls.listBoards)
        m_calls.listBoards = [](QString lib) { return api::listBoards(lib); };
    if (!m_calls.migrateLegacyBoards)
        m_calls.migrateLegacyBoards = [](QString lib) { return api::migrateLegacyBoards(lib); };
    if (!m_calls.saveBoard)
        m_calls.saveBoard = [](QString lib, EngineBoard board) { return api::saveBoard({.board = board, .libraryId = lib}); };
}

CanonicalBoardRepository::~CanonicalBoardRepository() = default;

// The first caller starts the migration and those arriving meanwhile wait for the same outcome. A
// success stays in m_migration, so the migration isn't started again; a failure is thrown to each
// waiter and cleared, so the next operation tries anew.
QCoro::Task<void> CanonicalBoardRepository::ready()
{
    auto self = shared_from_this();
    if (!m_migration) {
        auto outcome = std::make_shared<OneShotOutcome>();
        m_migration = outcome;
        // The lambda captures nothing and takes what it needs as parameters: those are copied into
        // the coroutine, while captures would be lost with the lambda object at the end of this
        // block.
        auto run = [](std::shared_ptr<OneShotOutcome> outcome, QCoro::Task<void> call) -> QCoro::Task<void> {
            try {
                co_await call;
                outcome->succeed();
            } catch (...) {
                outcome->fail(std::current_exception());
            }
        };
        // Not awaited here; it reports through the outcome, the same way for the caller that
        // started it as for the others.
        run(outcome, m_calls.migrateLegacyBoards(m_libraryId));
    }
    auto held = m_migration;
    try {
        co_await OneShotOutcome::wait(held);
    } catch (...) {
        // Of several waiters on one failed migration, the first clears it and a retry may already
        // have begun before the next wakes. The comparison keeps that one from discarding the new
        // migration.
        if (self->m_migration == held)
            self->m_migration.reset();
        throw;
    }
}

QCoro::Task<Board> CanonicalBoardRepository::createBoard(QString title)
{
    // Taken before the first wait, so the repository outlives the operation even if its last
    // outside owner lets go.
    auto self = shared_from_this();
    co_await ready();
    auto call = self->m_calls.createBoard(self->m_libraryId, title);
    const EngineBoard created = co_await call;
    co_return boardFromWire(created);
}

QCoro::Task<std::optional<Board>> CanonicalBoardRepository::getBoard(QString boardId)
{
    auto self = shared_from_this();
    co_await ready();
    auto call = self->m_calls.getBoard(self->m_libraryId, boardId);
    const std::optional<EngineBoard> found = co_await call;
    if (!found)
        co_return std::nullopt;
    co_return boardFromWire(*found);
}

QCoro::Task<QList<Board>> CanonicalBoardRepository::recentBoards()
{
    auto self = shared_from_this();
    co_await ready();
    auto call = self->m_calls.listBoards(self->m_libraryId);
    const QList<EngineBoard> listed = co_await call;
    QList<Board> out;
    out.reserve(listed.size());
    for (const auto &b : listed)
        out.append(boardFromWire(b));
    co_return out;
}

// The result combines the answer's title, times, viewport and new revision with the items that
// were sent. The next save should start from this board, because boardToWire() sends whatever
// revision the board carries.
QCoro::Task<Board> CanonicalBoardRepository::saveBoard(Board board)
{
    auto self = shared_from_this();
    co_await ready();
    auto call = self->m_calls.saveBoard(self->m_libraryId, boardToWire(board));
    const EngineBoard saved = co_await call;
    // The engine answers without the items: those stored are the ones sent.
    co_return boardFromWire(saved).withItems(board.items());
}
