// The engine's boards of one library, and the conversions between the engine's records and the
// board document. Before its first call a repository asks the engine, once, to bring the
// library's older board data into its store; every call waits for that one request.
#pragma once

#include "data/board_repository.h"
#include "engine_types_boards.h"

#include <QObject>
#include <functional>
#include <memory>

// Fails (std::invalid_argument) on a time text that does not parse.
Board boardFromWire(const EngineBoard &board);
EngineBoard boardToWire(const Board &board);
// The general ISO-8601 form: a date, an optional time with an optional fraction, an optional
// "Z" or offset (none: local time). Absent when the text does not parse.
std::optional<BoardInstant> parseBoardInstant(const QString &text);
// UTC, milliseconds, the microseconds only when they are not zero, and "Z".
QString boardInstantText(BoardInstant at);

class OneShotOutcome;

class CanonicalBoardRepository final : public BoardRepository, public std::enable_shared_from_this<CanonicalBoardRepository> {
public:
    // The engine's calls; empty members are the engine's own.
    struct Calls {
        std::function<QCoro::Task<EngineBoard>(QString libraryId, QString title)> createBoard;
        std::function<QCoro::Task<std::optional<EngineBoard>>(QString libraryId, QString boardId)> getBoard;
        std::function<QCoro::Task<QList<EngineBoard>>(QString libraryId)> listBoards;
        std::function<QCoro::Task<void>(QString libraryId)> migrateLegacyBoards;
        std::function<QCoro::Task<EngineBoard>(QString libraryId, EngineBoard board)> saveBoard;
    };

    static std::shared_ptr<CanonicalBoardRepository> make(QString libraryId, Calls calls = {});
    ~CanonicalBoardRepository() override;

    QString libraryId() const override { return m_libraryId; }
    QCoro::Task<Board> createBoard(QString title) override;
    QCoro::Task<std::optional<Board>> getBoard(QString boardId) override;
    QCoro::Task<QList<Board>> recentBoards() override;
    QCoro::Task<Board> saveBoard(Board board) override;

private:
    CanonicalBoardRepository(QString libraryId, Calls calls);
    // Starts the migration unless one is held, waits for it, and forgets it when it failed so
    // the next call starts it again.
    QCoro::Task<void> ready();

    QString m_libraryId;
    Calls m_calls;
    std::shared_ptr<OneShotOutcome> m_migration;
};
