/*
 * Normalises reaction values and builds the recent history on top of that. Both ways of making a
 * history normalise incoming values first, so duplicates and the heart are recognised despite
 * stray spaces or a different spelling of the heart.
 */
#include "reaction_semantics.h"

namespace {
const QString kBareHeart = QString(QChar(0x2764));
}

QString ReactionSemantics::favoriteHeart()
{
    return QString(QChar(0x2764)) + QChar(0xFE0F);
}

std::optional<QString> ReactionSemantics::normalize(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed == kBareHeart || trimmed == favoriteHeart())
        return favoriteHeart();
    return trimmed;
}

bool ReactionSemantics::isFavorite(const std::optional<QString> &value)
{
    // An absent or blank value normalises to nullopt, which never equals a string, so the answer
    // is false.
    return normalize(value) == favoriteHeart();
}

RecentReactionHistory RecentReactionHistory::fromValues(const QStringList &values)
{
    QStringList taken;
    for (const QString &item : values) {
        // The limit counts kept values, so skipped ones don't use up a place.
        if (taken.size() >= kLimit)
            break;
        const auto value = ReactionSemantics::normalize(item);
        if (!value || *value == ReactionSemantics::favoriteHeart() || taken.contains(*value))
            continue;
        taken.append(*value);
    }
    return RecentReactionHistory(taken);
}

RecentReactionHistory RecentReactionHistory::record(const QString &raw) const
{
    const auto value = ReactionSemantics::normalize(raw);
    if (!value || *value == ReactionSemantics::favoriteHeart())
        return *this;
    // The new value leads and its older copy is skipped, so using B with A, B, C stored gives B,
    // A, C. With eight others stored, the oldest drops off.
    QStringList next{*value};
    for (const QString &previous : m_values) {
        if (next.size() >= kLimit)
            break;
        if (previous != *value)
            next.append(previous);
    }
    return RecentReactionHistory(next);
}
