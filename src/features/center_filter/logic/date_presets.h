// The date dialogs' presets and ranges. A range's end is the local start of its last day: the
// grid keeps that whole day, so "Yesterday" ends with yesterday. The count request speaks in
// local ISO-8601 texts with microseconds, which QDateTime cannot hold: `isoLocal` writes them.
#pragma once

#include <QDateTime>
#include <QStringList>
#include <optional>

namespace DatePresets {

// "Today", "Yesterday", "Last 7 Days", "Last 30 Days", "Last 90 Days", "Last 365 Days".
QStringList keys();

struct Range {
    QDateTime start;
    QDateTime end; // the start of the last day
};
// The range of a preset at `now` (fixed steps of 86,400 s from the local start of today).
std::optional<Range> rangeOf(const QString &key, const QDateTime &now);
QDateTime startOfDay(const QDateTime &now);
// The local date-time as "yyyy-MM-ddTHH:mm:ss.zzz", then three more digits when `micros` is not 0.
QString isoLocal(const QDateTime &time, int micros = 0);
// The two texts of the count request: the start and the end (23:59:59.999999) of today.
std::pair<QString, QString> todayTexts(const QDateTime &now);
// The preset a stored range matches at `now`, if any.
std::optional<QString> presetOf(const QDateTime &start, const QDateTime &end, const QDateTime &now);
// "d/M - d/M".
QString customLabel(const QDateTime &start, const QDateTime &end);

} // namespace DatePresets
