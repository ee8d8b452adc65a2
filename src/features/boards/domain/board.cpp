/*
 * Finds a board's item by a linear id search and reads the clock in microseconds.
 */
#include "domain/board.h"

const AssetBoardItem *Board::item(const QString &itemId) const
{
    for (const auto &i : m_items)
        if (i.id() == itemId)
            return &i;
    return nullptr;
}

BoardInstant boardNow()
{
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}
