/*
 * Gives QML views static helpers that convert QVariant arguments and leave the rules to
 * ReactionSemantics and ReactionPickerLabels.
 */
#include "reactions.h"

#include "reaction_semantics.h"

#include <algorithm>
#include <cmath>

namespace {
std::optional<QString> optionalText(const QVariant &value)
{
    // Invalid and null both count as no value; otherwise toString would turn them into empty text.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}
} // namespace

QString Reactions::favoriteHeart()
{
    return ReactionSemantics::favoriteHeart();
}

QVariantList Reactions::categoryKeys()
{
    QVariantList keys;
    for (ReactionCategoryKey key : kReactionCategoryKeys)
        keys.append(int(key));
    return keys;
}

int Reactions::columnsFor(qreal width)
{
    const qreal columns = std::floor(width / 52.0);
    // Tested before the cast, because converting NaN or infinity to int is undefined. A width of
    // 400 gives 7.69, so 7 columns; 200 gives 3, raised to 5.
    if (!std::isfinite(columns))
        return 5;
    return std::clamp(int(columns), 5, 10);
}

QVariant Reactions::select(const QVariant &value)
{
    const auto chosen = ReactionSemantics::select(optionalText(value));
    return chosen ? QVariant(*chosen) : QVariant();
}

bool Reactions::isFavorite(const QVariant &value)
{
    return ReactionSemantics::isFavorite(optionalText(value));
}

ReactionPickerLabels Reactions::labels(const QVariantMap &map)
{
    return ReactionPickerLabels::fromMap(map);
}
