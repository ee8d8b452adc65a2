// The create page's landing without its views: which boards a search keeps and in what order,
// how many columns the grid of boards has, a board's date and its miniature's boxes.
#pragma once

#include "domain/board.h"

#include <QRectF>
#include <QSizeF>

namespace create_landing {

inline constexpr double kCardGap = 14;

// The boards whose title holds the query (trimmed, any case), newest change first, or by title
// in lower case when sorted by name.
QList<Board> matchingBoards(const QList<Board> &boards, const QString &query, bool sortByName);
// floor(width / 320) within 1..6, and the width of each card with 14 between them.
int columnsFor(double width);
double cardWidth(double width, int columns);
// The local date of an instant as year, month and day joined by hyphens.
QString localDate(BoardInstant at);
// The board's items as boxes fitted into `area`, centred with at least 16 around them; none for
// a board without items or an area without size.
QList<QRectF> previewBoxes(const QList<QRectF> &items, QSizeF area);
QList<QRectF> itemRects(const Board &board);

} // namespace create_landing
