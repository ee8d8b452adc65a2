/*
 * Works out the tag group page's numbers from the arguments alone, keeping no state. The load
 * state picks what the header shows, and that choice gives the header's height; the grid's columns
 * and a tag's colour are worked out separately from both.
 */
#include "tag_page_layout.h"

#include <algorithm>
#include <cmath>

TagGridColumns tagGridColumns(double width)
{
    using namespace TagPageLayout;
    const double inner = width - 2 * padding;
    // n cards need n - 1 gaps, so one gap is added to the inner width before dividing: 368 px
    // leaves 336 inside and (336 + 16) / 176 gives two columns, while 367 px gives one.
    const int columns = std::max(1, int(std::floor((inner + gap) / (minCardWidth + gap))));
    const double card = (inner - (columns - 1) * gap) / columns;
    return {columns, std::max(0.0, card)};
}

TagGroupHeaderContent tagGroupHeaderContent(bool loading, bool failed, bool found, const std::optional<QString> &coverAssetId)
{
    // Failure outranks loading, and both outrank a missing group, so a group is not called missing
    // while its list is still loading.
    if (failed)
        return TagGroupHeaderContent::Error;
    if (loading)
        return TagGroupHeaderContent::Loading;
    if (!found)
        return TagGroupHeaderContent::Missing;
    return coverAssetId && !coverAssetId->isEmpty() ? TagGroupHeaderContent::Cover : TagGroupHeaderContent::Plain;
}

double tagGroupHeaderHeight(TagGroupHeaderContent content)
{
    switch (content) {
    case TagGroupHeaderContent::Missing:
        return 0;
    case TagGroupHeaderContent::Plain:
        return TagPageLayout::headerPlain;
    case TagGroupHeaderContent::Loading:
    case TagGroupHeaderContent::Error:
    case TagGroupHeaderContent::Cover:
        return TagPageLayout::headerWithCover;
    }
    return 0;
}

std::optional<QColor> tagColor(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // The stored form puts "#" before the hexadecimal digits; an opaque alpha goes in front of
    // them, and only the low 32 bits make the colour, so eight digits keep their own alpha.
    QString number = *text;
    number.replace(QLatin1Char('#'), QLatin1String("0xFF"));
    bool ok = false;
    quint64 value = 0;
    if (number.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = number.mid(2).toULongLong(&ok, 16);
    else
        value = number.toULongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return QColor::fromRgba(QRgb(value & 0xFFFFFFFFu));
}
