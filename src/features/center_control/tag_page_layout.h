// The tag group page's measures: the header's height, the cover cards' columns and a tag's own
// colour.
#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace TagPageLayout {
inline constexpr double padding = 16;     // around the list or the grid
inline constexpr double gap = 16;         // between cards and between rows
inline constexpr double minCardWidth = 160;
inline constexpr double headerWithCover = 180;
inline constexpr double headerPlain = 80;
} // namespace TagPageLayout

struct TagGridColumns {
    int columns = 1;
    double cardWidth = 0;
    bool operator==(const TagGridColumns &) const = default;
};

// As many columns as cards of at least 160 px fit in `width` (at least one), the cards sharing
// the row: 560 px gives three cards of 165.3 px, 150 px one of 118 px.
TagGridColumns tagGridColumns(double width);

// What the header shows for the tag groups' state.
enum class TagGroupHeaderContent { Loading, Error, Missing, Plain, Cover };
TagGroupHeaderContent tagGroupHeaderContent(bool loading, bool failed, bool found, const std::optional<QString> &coverAssetId);
// 180 px while loading, after a failure and with a cover asset; 80 px without; none for a group
// that does not exist.
double tagGroupHeaderHeight(TagGroupHeaderContent content);

// A tag's colour from its stored text: "#RRGGBB" is the opaque colour, "#AARRGGBB" keeps its
// alpha; a theme reference, a missing text or one that is not a number has none.
std::optional<QColor> tagColor(const std::optional<QString> &text);
