// The small texts of the grid's cards, rows and headers, and the check a typed file name passes
// before it may reach the engine. Pure functions: the views and the tests call the same code.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class AppLocalizations;

namespace card_texts {

// A card's size: "512B", "1.5KB", "1024.0KB", "1.0MB" (no space, one decimal).
QString cardSize(qint64 bytes);
// A list row's size: "0 KB" up to a mebibyte (whole kibibytes), then "5.0 MB".
QString listSize(qint64 bytes);
// minutes ":" two-digit seconds ("0:07", "62:05"); empty for no duration or one of 0 or less.
QString duration(std::optional<double> seconds);
// The card's extension pill: the text after the last ".", upper case; empty when the name has
// no "." or ends with one.
QString extensionBadge(const QString &fileName);
// The list row's extension tag: like the pill, cut to its first four characters.
QString listExtensionTag(const QString &fileName);
// width "×" height, or empty when either is unknown.
QString dimensions(std::optional<int> width, std::optional<int> height);
// The card's meta line: the dimensions when asked, then the size when asked, empty parts
// dropped, joined with " · ".
QString metaLine(bool showDimensions, bool showSize, std::optional<int> width, std::optional<int> height, qint64 bytes);
// The list row's date added, "2024-03-05 07:08": a time with a zone in UTC, one without as it
// states itself; the text unchanged when it is not an ISO-8601 time.
QString listDateAdded(const QString &iso);
// A folder card's counts: "2 folders, 15 items", "0 items" when it holds nothing.
QString folderCounts(const AppLocalizations &texts, int subfolders, qint64 assets);
// A custom property's value as a chip shows it: trimmed; a "date" as the locale's short date,
// an "age" (either letter case) as whole years since a date or an epoch number.
QString propertyValue(const QString &type, const QString &value);

// What a commit of the inline rename does with the typed text.
enum class RenameVerdict {
    Send,      // a new, valid name: the engine is asked
    Unchanged, // the displayed name again: nothing happens
    Refused,   // never sent: the field gets the displayed name back and the user is told
};
// `typed` is trimmed first. Refused: an empty text, a control character, and for a file name
// (not a title) "." or "..", or a "/" or "\" anywhere in it.
RenameVerdict checkRename(const QString &typed, const QString &displayed, bool isFileName);

} // namespace card_texts
