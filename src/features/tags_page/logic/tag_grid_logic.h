// The rules of the tags page grid as plain functions, so they are tested without a window: the
// search and the A-to-Z sections, the lines of tiles laid out at a width, the rubber band's hits
// and its automatic scroll, the pills' colours, the drag payload and the picks of the menu of several tags.
#pragma once

#include "engine_types_tags.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace taggrid {

// The section of a name: its first character upper-cased when that is one of A to Z, else "#".
QString sectionKey(const QString &name);

// The tags section after section ("#" first, then A to Z), each section sorted by name: the order
// the sectioned grid shows.
QList<Tag> orderAlphabetically(const QList<Tag> &tags);
// The tags whose lower-cased name holds the trimmed, lower-cased query; all of them for a blank one.
QList<Tag> filterBySearch(const QList<Tag> &tags, const QString &query);

// One row of the grid's list: a section header, or one line of tiles.
struct GridLine {
    bool header = false;
    QString key;           // header: the section key
    int sectionCount = 0;  // header: tags in the section
    int first = 0;         // tiles: the index of the first tile among the shown tags
    int count = 0;         // tiles: how many
    qreal y = 0;           // top in content coordinates
    qreal height = 0;
    int row = 0;           // its place among the lines
    friend bool operator==(const GridLine &, const GridLine &) = default;
};

struct GridMetrics {
    qreal headerHeight = 36;
    qreal lineHeight = 36;   // a line of tiles, its gap included
    qreal tileHeight = 28;
    qreal spacing = 8;       // between tiles on a line
    qreal sectionGap = 8;    // after a section's last line, part of that line's height
    qreal padding = 16;      // left and right
};

struct GridLayout {
    QList<GridLine> lines;
    QList<QRectF> tiles;     // per shown tag, in content coordinates
    qreal contentHeight = 0;
};

// A section by its key (empty for a chunk of the flowing form) and its number of tags, the tags
// themselves standing in the shown list.
struct SectionSpan {
    QString key;
    int count = 0;
};
// The sections of tags already in the sectioned order: each run of one key.
QList<SectionSpan> sectionSpans(const QList<Tag> &ordered);
// `count` tags in chunks of `size`, without headers.
QList<SectionSpan> chunkSpans(qsizetype count, int size = 200);
// Lays the sections out at `width`; `tileWidth` gives the width of the shown tag at an index
// (it is clamped to the line). Sections with an empty key have no header.
GridLayout layoutSpans(const QList<SectionSpan> &sections, qreal width, const std::function<qreal(int)> &tileWidth,
                       const GridMetrics &metrics = {});

// Strict overlap: rectangles that only touch do not meet.
bool overlaps(const QRectF &a, const QRectF &b);
// The rectangle spanned by two points, whatever their order.
QRectF bandRect(QPointF from, QPointF to);
// The base selection followed by the ids of the tiles the band meets, in shown order.
QStringList bandSelection(const QStringList &base, const QStringList &shownIds, const QList<QRectF> &tiles, const QRectF &band);
// The scroll step of one tick while the pointer is at `y` in a viewport `height` high: up to 18
// within 60 of an edge, growing toward it; 0 elsewhere.
qreal autoScrollStep(qreal y, qreal height);
// The next offset after one step, kept within 0 and `maxOffset`.
qreal nextScrollOffset(qreal offset, qreal step, qreal maxOffset);

// The WCAG relative luminance of an sRGB colour.
double relativeLuminance(const QColor &color);

struct PillColors {
    QColor text;
    QColor fill;
    QColor border;
    QColor star;
    QColor shadow;     // transparent: no shadow
    qreal shadowBlur = 0;
    int nameWeight = 500;
};
struct PillInputs {
    QColor color;          // the tag's colour, resolved
    bool solid = false;
    bool darkTheme = false;
    bool hovered = false;
    bool selected = false;
    bool dragFeedback = false;
    QColor primary;        // the theme's primary colour
};
PillColors pillColors(const PillInputs &in);

// The drag of tags from the grid to a group row: the application's own MIME type holding a JSON
// list of tag ids. One id is a single tag, two or more a list.
inline const QString kTagDragMime = QStringLiteral("application/x-quonta-tag-ids");
QByteArray tagDragPayload(const QStringList &ids);
// Nothing unless it is a JSON list of one or more non-empty texts.
std::optional<QStringList> parseTagDragPayload(const QByteArray &payload);
// What a tile drags: the selected shown tags when it is selected (two or more), else itself.
QStringList dragIds(const QString &tagId, const QStringList &shownIds, const std::function<bool(const QString &)> &isSelected);

// A picked id of the menu of several tags (MenuDefinitions::multiTagMenu).
struct MultiTagPick {
    enum Kind { None, Copy, Delete, AddToGroup, RemoveFromGroup } kind = None;
    QString groupId;
};
MultiTagPick parseMultiTagPick(const QString &id);

// The names joined by ", " for the clipboard.
QString copiedText(const QList<Tag> &tags);

} // namespace taggrid
