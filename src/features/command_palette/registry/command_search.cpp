/*
 * Filters and orders commands for a typed query. searchQuontaCommands() normalizes the query, has
 * _score() rate each command, drops those without a match and sorts the rest, lowest score first.
 * The score tells where the match was found: title before keywords, then category, then
 * description.
 */
#include "command_search.h"

#include <algorithm>

namespace {

// The rank of one lower-cased text: equal, starting with the query, or containing it.
std::optional<int> textRank(const QString &text, const QString &query, int equals, int startsWith, int contains)
{
    // The order matters, since equal texts also pass the two weaker tests.
    if (text == query)
        return equals;
    if (text.startsWith(query))
        return startsWith;
    if (text.contains(query))
        return contains;
    return std::nullopt;
}

} // namespace

// Expects a trimmed, lower-cased, non-empty query; an empty one would be a prefix of every title.
// The first match decides: "pref" is not in "open settings" but starts the keyword "preferences",
// giving 35.
std::optional<int> _score(const QuontaCommandDescriptor &command, const QString &query)
{
    if (const auto rank = textRank(command.title.toLower(), query, 0, 10, 20))
        return rank;
    QList<QString> keywords;
    keywords.reserve(command.keywords.size());
    for (const QString &keyword : command.keywords)
        keywords.append(keyword.toLower());
    // Three passes: an exact keyword anywhere outranks a prefix in an earlier one.
    if (std::any_of(keywords.cbegin(), keywords.cend(), [&](const QString &k) { return k == query; }))
        return 30;
    if (std::any_of(keywords.cbegin(), keywords.cend(), [&](const QString &k) { return k.startsWith(query); }))
        return 35;
    if (std::any_of(keywords.cbegin(), keywords.cend(), [&](const QString &k) { return k.contains(query); }))
        return 40;
    // For "nav", Open Library matches neither title nor keyword, but "navigation" starts with it,
    // giving 50.
    if (const auto rank = textRank(command.category.toLower(), query, 45, 50, 55))
        return rank;
    if (command.description.value_or(QString()).toLower().contains(query))
        return 70;
    return std::nullopt;
}

QList<QuontaCommandDescriptor> searchQuontaCommands(const QList<QuontaCommandDescriptor> &commands, const QString &query)
{
    const QString normalized = query.trimmed().toLower();
    // A blank query keeps all commands in the order they were built.
    if (normalized.isEmpty())
        return commands;
    struct Ranked {
        int score;
        QString title;
        // Points into the caller's list, which stays unchanged until the matches are copied out
        // below.
        const QuontaCommandDescriptor *command;
    };
    QList<Ranked> ranked;
    for (const QuontaCommandDescriptor &command : commands)
        if (const std::optional<int> score = _score(command, normalized))
            ranked.append({*score, command.title.toLower(), &command});
    // QString's operator< compares UTF-16 code units, the order the ranking asks for.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        // For "open", Open Create and Open Library both score 10, so the title puts Create first.
        // The id settles equal titles.
        if (a.score != b.score)
            return a.score < b.score;
        if (a.title != b.title)
            return a.title < b.title;
        return a.command->id.value < b.command->id.value;
    });
    QList<QuontaCommandDescriptor> out;
    out.reserve(ranked.size());
    for (const Ranked &r : ranked)
        out.append(*r.command);
    return out;
}
