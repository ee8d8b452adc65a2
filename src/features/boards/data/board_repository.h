// Where boards are created, read, listed and saved: one library's boards.
#pragma once

#include "domain/board.h"

#include <QCoroTask>
#include <optional>

class BoardRepository {
public:
    virtual ~BoardRepository() = default;
    virtual QString libraryId() const = 0;
    virtual QCoro::Task<Board> createBoard(QString title) = 0;
    // Absent when the library has no board of that id.
    virtual QCoro::Task<std::optional<Board>> getBoard(QString boardId) = 0;
    // Every board of the library, in the order the engine gives them.
    virtual QCoro::Task<QList<Board>> recentBoards() = 0;
    // Sends the board's own revision; answers the stored board with its new one.
    virtual QCoro::Task<Board> saveBoard(Board board) = 0;
};
