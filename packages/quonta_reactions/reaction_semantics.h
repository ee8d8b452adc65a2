// What a reaction value is: one emoji as text. The red heart is the favourite flag and never
// a reaction, whichever of its two spellings arrives.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class ReactionSemantics {
public:
    // "❤️": U+2764 followed by the emoji presentation selector.
    static QString favoriteHeart();

    // Trimmed; empty gives none; both spellings of the heart give the favourite heart.
    static std::optional<QString> normalize(const std::optional<QString> &value);
    static bool isFavorite(const std::optional<QString> &value);
    // What a picker reports for a choice.
    static std::optional<QString> select(const std::optional<QString> &value) { return normalize(value); }
};

// The reactions used last, newest first: no duplicates, never the heart, at most eight.
class RecentReactionHistory {
public:
    static constexpr int kLimit = 8;

    RecentReactionHistory() = default;

    // Stored values as they come: normalised, cleaned and cut to the limit.
    static RecentReactionHistory fromValues(const QStringList &values);
    // The history after using `value`; an empty value or the heart leaves it as it is.
    RecentReactionHistory record(const QString &value) const;

    const QStringList &values() const { return m_values; }
    friend bool operator==(const RecentReactionHistory &, const RecentReactionHistory &) = default;

private:
    explicit RecentReactionHistory(QStringList values) : m_values(std::move(values)) {}
    QStringList m_values;
};
