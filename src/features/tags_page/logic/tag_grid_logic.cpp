/*
 * Computes what a grid of tags shows and how it reacts to the pointer, without holding state
 * between calls. Tags are filtered and ordered, cut into spans by section or by fixed size, and
 * laid out by layoutSpans() as lines and tile rectangles. Spans carry counts, not tags, so the
 * list of tags must keep the same order from the spans through the layout to bandSelection(),
 * where a position links a tile to its id. The remaining functions derive pill colours and encode
 * or decode drags and menu picks.
 */
#include "tag_grid_logic.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <algorithm>
#include <cmath>

namespace taggrid {

QString sectionKey(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("#");
    // Most names start with an ASCII character, which needs no case table.
    if (const char16_t c = name.at(0).unicode(); c < 0x80) {
        const char16_t upper = c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
        return upper >= u'A' && upper <= u'Z' ? QString(QChar(upper)) : QStringLiteral("#");
    }
    // A few characters beyond ASCII do upper-case into A to Z, such as the dotless "ı", which goes
    // under "I". "É" stays outside the range, and "ß" becomes the two letters "SS", so both go
    // under "#".
    const QString first = name.left(1).toUpper();
    const QChar c = first.at(0);
    return first.size() == 1 && c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? first : QStringLiteral("#");
}

QList<Tag> orderAlphabetically(const QList<Tag> &tags)
{
    // Each name's key and lower-cased form once, not once per comparison. Keys compare by code
    // unit, so "#" comes before "A".
    struct Entry {
        QString key;
        QString lower;
        qsizetype index;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(tags.size()));
    for (qsizetype i = 0; i < tags.size(); ++i)
        entries.push_back({sectionKey(tags.at(i).name), tags.at(i).name.toLower(), i});
    // Stable, so names that differ only in case, such as "Cat" and "cat", keep their incoming
    // order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.key != b.key)
            return a.key < b.key;
        return a.lower < b.lower;
    });
    QList<Tag> ordered;
    ordered.reserve(tags.size());
    for (const Entry &e : entries)
        ordered.append(tags.at(e.index));
    return ordered;
}

QList<SectionSpan> sectionSpans(const QList<Tag> &ordered)
{
    QList<SectionSpan> spans;
    for (const Tag &tag : ordered) {
        const QString key = sectionKey(tag.name);
        // Only the last span is compared, so the tags must already be grouped by key: A, A, B
        // gives {A, 2} and {B, 1}, but A, B, A would give three spans.
        if (spans.isEmpty() || spans.last().key != key)
            spans.append({key, 0});
        ++spans.last().count;
    }
    return spans;
}

QList<SectionSpan> chunkSpans(qsizetype count, int size)
{
    QList<SectionSpan> out;
    // `size` must be positive, or the loop would not advance. 450 tags in chunks of 200 give 200,
    // 200 and 50.
    for (qsizetype i = 0; i < count; i += size)
        out.append({QString(), int(std::min<qsizetype>(size, count - i))});
    return out;
}

QList<Tag> filterBySearch(const QList<Tag> &tags, const QString &query)
{
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return tags;
    QList<Tag> kept;
    for (const Tag &tag : tags)
        if (tag.name.toLower().contains(needle))
            kept.append(tag);
    return kept;
}

GridLayout layoutSpans(const QList<SectionSpan> &sections, qreal width, const std::function<qreal(int)> &tileWidth,
                       const GridMetrics &m)
{
    GridLayout layout;
    // A width of 400 with a padding of 16 leaves 368. The floor of 1 keeps the upper limit for
    // tiles positive in a window narrower than its padding.
    const qreal inner = std::max<qreal>(1, width - 2 * m.padding);
    qreal y = 0;
    int index = 0;
    for (const SectionSpan &section : sections) {
        if (!section.key.isEmpty()) {
            GridLine header;
            header.header = true;
            header.key = section.key;
            header.sectionCount = section.count;
            header.y = y;
            header.height = m.headerHeight;
            layout.lines.append(header);
            y += m.headerHeight;
        }
        GridLine line;
        line.first = index;
        line.y = y;
        line.height = m.lineHeight;
        qreal x = 0;
        // `index` runs on across sections while `i` restarts, so layout.tiles stays parallel to
        // the shown tags.
        for (int i = 0; i < section.count; ++i, ++index) {
            const qreal w = std::min(inner, std::max<qreal>(1, tileWidth(index)));
            // `x` already includes the gap after the previous tile. With 100 inside and a spacing
            // of 8, tiles of 40 and 50 end at 98 and fit; the next would start at 106 and wraps. A
            // line's first tile always fits, as its width is limited to `inner`.
            if (line.count > 0 && x + w > inner) {
                layout.lines.append(line);
                y += m.lineHeight;
                line.first = index;
                line.count = 0;
                line.y = y;
                x = 0;
            }
            // Centred in the line's height: with the default metrics, 4 above and 4 below.
            layout.tiles.append(QRectF(m.padding + x, y + (m.lineHeight - m.tileHeight) / 2, w, m.tileHeight));
            x += w + m.spacing;
            ++line.count;
        }
        // A section without tags adds no line of tiles and no gap, though a keyed one still has
        // its header.
        if (line.count > 0) {
            // The gap after a section belongs to its last line, so the lines tile the content.
            line.height += m.sectionGap;
            layout.lines.append(line);
            y += line.height;
        }
    }
    // Numbered at the end, headers included, so a row equals the line's position in the list.
    for (int i = 0; i < layout.lines.size(); ++i)
        layout.lines[i].row = i;
    layout.contentHeight = y;
    return layout;
}

bool overlaps(const QRectF &a, const QRectF &b)
{
    // Both rectangles need left <= right and top <= bottom, which bandRect() ensures for the band.
    // A band without width or height still meets a tile when it lies strictly inside it, unlike
    // with QRectF::intersects().
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

QRectF bandRect(QPointF from, QPointF to)
{
    return QRectF(QPointF(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                  QPointF(std::max(from.x(), to.x()), std::max(from.y(), to.y())));
}

QStringList bandSelection(const QStringList &base, const QStringList &shownIds, const QList<QRectF> &tiles, const QRectF &band)
{
    // Built afresh from `base`, so a tile the band has left drops out again unless `base` holds
    // it.
    QStringList ids = base;
    for (qsizetype i = 0; i < shownIds.size() && i < tiles.size(); ++i)
        if (overlaps(tiles.at(i), band) && !ids.contains(shownIds.at(i)))
            ids.append(shownIds.at(i));
    return ids;
}

qreal autoScrollStep(qreal y, qreal height)
{
    constexpr qreal edge = 60;
    constexpr qreal speed = 18;
    // At y = 30 the step is half the speed, -9; at the edge or beyond it the clamp holds it at
    // -18. The bottom mirrors this: in a height of 400, y = 370 gives 9.
    if (y < edge)
        return -speed * std::clamp((edge - y) / edge, 0.0, 1.0);
    if (y > height - edge)
        return speed * std::clamp((y - (height - edge)) / edge, 0.0, 1.0);
    return 0;
}

qreal nextScrollOffset(qreal offset, qreal step, qreal maxOffset)
{
    // `maxOffset` is raised to at least 0 first, because std::clamp() needs its lower bound not to
    // exceed the upper one.
    return std::clamp(offset + step, 0.0, std::max<qreal>(0, maxOffset));
}

double relativeLuminance(const QColor &color)
{
    // Channels are made linear before they are weighted. The weights add up to 1, so black gives 0
    // and white 1.
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

namespace {
QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}
// `t` runs from 0, all `a`, to 1, all `b`; the result is opaque whatever the alpha of the two
// colours.
QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t), 1.0f);
}
} // namespace

PillColors pillColors(const PillInputs &in)
{
    PillColors out;
    const QColor c = in.color.isValid() ? in.color : QColor::fromRgba(0xFF2196F3);
    if (in.solid) {
        // Judged on the plain colour, before hovering lightens the fill, so the text does not
        // switch between black and white under the pointer.
        const bool light = relativeLuminance(c) > 0.5;
        out.text = light ? withAlpha(Qt::black, 0.87) : QColor(Qt::white);
        out.fill = in.hovered ? mix(c, Qt::white, 0.15) : c;
        out.border = in.selected ? in.primary : (light ? withAlpha(Qt::black, 0.1) : withAlpha(Qt::white, 0.1));
        out.star = withAlpha(out.text, 0.9);
        out.shadow = in.hovered && !in.dragFeedback ? withAlpha(c, 0.3) : QColor(Qt::transparent);
        // Follows the shadow's alpha, so a transparent shadow has no blur either.
        out.shadowBlur = out.shadow.alpha() ? 6 : 0;
        out.nameWeight = 600;
        return out;
    }
    out.text = mix(c, in.darkTheme ? QColor(Qt::white) : QColor(Qt::black), 0.2);
    // Selection wins over hovering and ignores the theme; without it, hovering in a light theme
    // raises the fill from 0.08 to 0.15.
    const double fill = in.selected ? 0.35 : in.hovered ? (in.darkTheme ? 0.25 : 0.15) : (in.darkTheme ? 0.15 : 0.08);
    out.fill = withAlpha(c, fill);
    out.border = in.selected ? in.primary : withAlpha(c, 0.3);
    out.star = QColor(0xFF, 0xC1, 0x07);
    out.shadow = in.hovered ? withAlpha(c, 0.1) : QColor(Qt::transparent);
    out.shadowBlur = out.shadow.alpha() ? 4 : 0;
    out.nameWeight = 500;
    return out;
}

QByteArray tagDragPayload(const QStringList &ids)
{
    return QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact);
}

std::optional<QStringList> parseTagDragPayload(const QByteArray &payload)
{
    const QJsonDocument doc = QJsonDocument::fromJson(payload);
    if (!doc.isArray() || doc.array().isEmpty())
        return std::nullopt;
    QStringList ids;
    for (const QJsonValue &v : doc.array()) {
        // One bad entry rejects the whole payload: ["a", ""] gives nothing, not just "a".
        if (!v.isString() || v.toString().isEmpty())
            return std::nullopt;
        ids.append(v.toString());
    }
    return ids;
}

QStringList dragIds(const QString &tagId, const QStringList &shownIds, const std::function<bool(const QString &)> &isSelected)
{
    // A tile outside the selection is dragged alone and leaves the selected ones behind.
    if (!isSelected(tagId))
        return {tagId};
    QStringList ids;
    for (const QString &id : shownIds)
        if (isSelected(id))
            ids.append(id);
    // Falls back to the tile itself when no shown id is selected, so the drag is not empty.
    return ids.isEmpty() ? QStringList{tagId} : ids;
}

MultiTagPick parseMultiTagPick(const QString &id)
{
    if (id == QLatin1String("copy_tag_selection"))
        return {MultiTagPick::Copy, {}};
    if (id == QLatin1String("delete_tag_selection"))
        return {MultiTagPick::Delete, {}};
    const bool add = id.startsWith(QLatin1String("add_tag_selection_to_group:"));
    const bool remove = id.startsWith(QLatin1String("remove_tag_selection_from_group:"));
    if (!add && !remove)
        return {};
    // "add_tag_selection_to_group:g1" gives AddToGroup with "g1". Both prefixes end in a colon, so
    // one is found here.
    return {remove ? MultiTagPick::RemoveFromGroup : MultiTagPick::AddToGroup, id.mid(id.lastIndexOf(QLatin1Char(':')) + 1)};
}

QString copiedText(const QList<Tag> &tags)
{
    QStringList names;
    for (const Tag &tag : tags)
        names.append(tag.name);
    return names.join(QStringLiteral(", "));
}

} // namespace taggrid
