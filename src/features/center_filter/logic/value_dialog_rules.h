// The numeric value dialogs' readings and writings: bounds read from typed text (empty, a
// number, or invalid), the file size unit a stored range reopens in, and the texts it shows.
#pragma once

#include <QString>
#include <optional>

namespace ValueDialogRules {

// A typed bound: no text gives none, a number gives it, anything else is invalid.
struct Bound {
    bool valid = true;
    std::optional<double> value;
};
// Decimal numbers with a point, blanks around allowed; infinite and not-a-number are invalid.
Bound readDecimal(const QString &text);
// Whole numbers; anything else gives no bound (never invalid).
std::optional<int> readWhole(const QString &text);

// 1024, 1048576, 1073741824 for "KB", "MB", "GB"; 0 otherwise.
double sizeFactor(const QString &unit);
// The bytes of a bound in a unit, halves away from zero; none beyond a 64-bit count.
std::optional<qint64> bytesOf(double value, const QString &unit);
// The unit a stored range reopens in: by its maximum, else its minimum; "MB" for neither.
QString unitFor(std::optional<qint64> minBytes, std::optional<qint64> maxBytes);
// Two decimals with trailing zeros (and a bare point) removed.
QString sizeText(qint64 bytes, const QString &unit);
// The shortest text with a decimal point (5 shows 5.0).
QString secondsText(double seconds);

} // namespace ValueDialogRules
