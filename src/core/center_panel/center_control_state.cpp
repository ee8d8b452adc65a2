/*
 * Converts the presentation choices to and from their settings texts. Enumeration names come from
 * Qt's meta-object data, so renaming an enumerator changes what is stored, and texts holding the
 * former name then read as the default. Each parser accepts an absent text and answers with a
 * usable value instead of reporting an error.
 */
#include "core/center_panel/center_control_state.h"

#include <QMetaEnum>
#include <charconv>
#include <cmath>

namespace {

template<class E>
QString nameOf(E value)
{
    return QLatin1String(QMetaEnum::fromType<E>().valueToKey(int(value)));
}

// The value whose name is exactly `text` (letter case counts).
template<class E>
std::optional<E> fromName(const QString &text)
{
    const QMetaEnum meta = QMetaEnum::fromType<E>();
    for (int i = 0; i < meta.keyCount(); ++i)
        if (text == QLatin1String(meta.key(i)))
            return E(meta.value(i));
    return std::nullopt;
}

constexpr double kDefaultZoom = 0.45;
const QString kLegacyScatterLayout = QStringLiteral("scatter3d");

} // namespace

QString valueName(StandardSortField field) { return nameOf(field); }
QString valueName(LayoutMode mode) { return nameOf(mode); }
QString toString(StandardSortField field) { return QStringLiteral("StandardSortField.") + nameOf(field); }
QString toString(LayoutMode mode) { return QStringLiteral("LayoutMode.") + nameOf(mode); }

QString SortField::toString() const
{
    if (const auto *standard = asStandard())
        return QStringLiteral("SortFieldStandard(%1)").arg(valueName(standard->field));
    // The variant holds one of two types, so the custom pointer is not null once the standard one
    // is.
    const auto *custom = asCustom();
    return QStringLiteral("SortFieldCustom(%1, %2)").arg(custom->id, custom->name);
}

namespace CenterControlText {

double parseZoomLevel(const std::optional<QString> &text)
{
    if (!text)
        return kDefaultZoom;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    // Out of range is kept (only the setter clamps); a value that is no number at all is not.
    return ok && std::isfinite(value) ? value : kDefaultZoom;
}

LayoutMode parseLayoutMode(const std::optional<QString> &text)
{
    if (!text)
        return LayoutMode::masonry;
    return fromName<LayoutMode>(*text).value_or(LayoutMode::masonry);
}

bool parse3dGalleryEnabled(const std::optional<QString> &text, const std::optional<QString> &layoutText)
{
    // A stored gallery text decides alone, so "false" wins even beside the legacy layout; the
    // layout is consulted only when that text is absent or empty.
    if (text && !text->isEmpty())
        return *text == QLatin1String("true");
    return layoutText == kLegacyScatterLayout;
}

SortField parseSortField(const std::optional<QString> &text)
{
    const SortField fallback = SortField::standard(StandardSortField::dateAdded);
    if (!text || text->isEmpty())
        return fallback;
    if (text->startsWith(QLatin1String("s:"))) {
        const auto field = fromName<StandardSortField>(text->mid(2));
        return field ? SortField::standard(*field) : fallback;
    }
    if (text->startsWith(QLatin1String("c:"))) {
        // "c:42|Price" gives the id 42 and the name Price; a text without a bar has a single part
        // and falls back.
        const QStringList parts = text->mid(2).split(QLatin1Char('|'));
        if (parts.size() < 2)
            return fallback;
        return SortField::custom(parts[0], parts[1]);
    }
    return fallback;
}

bool parseSortAscending(const std::optional<QString> &text)
{
    // An absent text compares unequal, so the order is descending, as in a default state.
    return text == QStringLiteral("true");
}

QString serializeSortField(const SortField &field)
{
    if (const auto *standard = field.asStandard())
        return QStringLiteral("s:") + valueName(standard->field);
    const auto *custom = field.asCustom();
    return QStringLiteral("c:%1|%2").arg(custom->id, custom->name);
}

QString serializeZoomLevel(double zoom)
{
    // Fixed notation without a precision is the shortest text that reads back as `zoom`.
    char buffer[400];
    // Fixed notation writes out every digit, up to 309 before the point for the largest double,
    // which is why the buffer is this long.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, zoom, std::chars_format::fixed);
    if (error != std::errc())
        return QStringLiteral("%1").arg(kDefaultZoom);
    QString text = QString::fromLatin1(buffer, int(end - buffer));
    // A whole number comes without a point: 1 is written as "1" and becomes "1.0".
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace CenterControlText
