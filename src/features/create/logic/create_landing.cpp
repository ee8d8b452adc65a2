/*
 * Pure calculations for the landing page: filtering and sorting boards, sizing the grid and
 * scaling a board's items into a miniature. Nothing here keeps state.
 */
#include "logic/create_landing.h"

#include <QDateTime>
#include <algorithm>

namespace create_landing {

QList<Board> matchingBoards(const QList<Board> &boards, const QString &query, bool sortByName)
{
    const QString needle = query.trimmed().toLower();
    QList<Board> out;
    for (const auto &b : boards)
        if (needle.isEmpty() || b.title().toLower().contains(needle))
            out.append(b);
    // Both sorts are stable, so boards with equal titles or equal times keep their incoming order.
    if (sortByName)
        std::stable_sort(out.begin(), out.end(), [](const Board &a, const Board &b) { return a.title().toLower() < b.title().toLower(); });
    else
        std::stable_sort(out.begin(), out.end(), [](const Board &a, const Board &b) { return a.updatedAt() > b.updatedAt(); });
    return out;
}

int columnsFor(double width)
{
    // The cast drops the fraction: 1000 gives 3, 200 gives 0 raised to 1, and 2500 gives 7 lowered
    // to 6.
    return std::clamp(int(width / 320), 1, 6);
}

double cardWidth(double width, int columns)
{
    // Three columns have two gaps: (1000 - 28) / 3 = 324.
    return (width - kCardGap * (columns - 1)) / columns;
}

QString localDate(BoardInstant at)
{
    const qint64 msecs = std::chrono::floor<std::chrono::milliseconds>(at.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(msecs).toLocalTime().date().toString(Qt::ISODate);
}

QList<QRectF> itemRects(const Board &board)
{
    QList<QRectF> rects;
    for (const auto &i : board.items())
        rects.append(QRectF(i.position().x, i.position().y, i.size().width, i.size().height));
    return rects;
}

QList<QRectF> previewBoxes(const QList<QRectF> &items, QSizeF area)
{
    if (items.isEmpty() || area.width() <= 0 || area.height() <= 0)
        return {};
    QRectF box = items.first();
    for (const auto &r : items)
        box = box.united(r);
    // The tighter side sets one scale for both. A 400 by 100 box in 232 by 132 gives min(0.5, 1) =
    // 0.5, with offsets 16 and 41. The tiny floor avoids dividing by zero.
    const double s = std::min((area.width() - 32) / std::max(box.width(), 1e-9), (area.height() - 32) / std::max(box.height(), 1e-9));
    const double offsetX = (area.width() - box.width() * s) / 2;
    const double offsetY = (area.height() - box.height() * s) / 2;
    QList<QRectF> out;
    for (const auto &r : items)
        out.append(QRectF((r.left() - box.left()) * s + offsetX, (r.top() - box.top()) * s + offsetY, r.width() * s, r.height() * s));
    return out;
}

} // namespace create_landing
