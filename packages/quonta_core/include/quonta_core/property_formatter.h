// The display text of a custom property value: trimmed, with ages and dates made readable.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

class PropertyFormatter {
public:
    // "age" gives an age in years, "date" the date in the default locale's abbreviated
    // month-day-year form; any other type gives the trimmed value. Never fails.
    static QString format(const QString &type, const QString &value);
    // The same against a given current date.
    static QString format(const QString &type, const QString &value, const QDate &today);

    // An ISO 8601 date or date-time; month and day overflows roll into the next unit.
    static std::optional<QDateTime> parseIso(const QString &text);
    // The default locale's abbreviated month, day and year.
    static QString abbreviatedDate(const QDate &date);
    static QString ageText(const QString &trimmed, const QDate &today);
};
