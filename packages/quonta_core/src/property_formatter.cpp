/*
 * Turns a stored property value into display text according to its type. An age tries the ISO
 * form, then looser date layouts, then a number as epoch time, and counts full years up to a given
 * day; a date accepts the ISO form alone and is written in the locale's short style. Whatever
 * cannot be read comes back as the trimmed input, so no caller has to handle an error.
 */
#include "quonta_core/property_formatter.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

// Month and day may run past their ranges and roll over, like a calendar computation would.
QDate rolledDate(qint64 year, qint64 month, qint64 day)
{
    // Keeps the year within what the cast to int below can hold; the null date returned reads as
    // invalid.
    if (year < -9999999 || year > 9999999)
        return {};
    // Starting from 1 January, the months go first and the days after. 2023-14-31 is January 2023
    // plus 13 months, 1 February 2024, plus 30 days, 2 March 2024. There is no year 0 in QDate, so
    // it gives an invalid date.
    return QDate(int(year), 1, 1).addMonths(int(month - 1)).addDays(day - 1);
}

std::optional<QDate> parseLenient(const QString &value)
{
    // Day-first layouts never win over month-first ones: the month-first reading rolls over.
    static const QList<std::pair<QRegularExpression, std::array<int, 3>>> layouts = {
        {QRegularExpression(QStringLiteral("^(\\d+)-(\\d+)-(\\d+)$")), {1, 2, 3}},   // yyyy-MM-dd
        {QRegularExpression(QStringLiteral("^(\\d+)/(\\d+)/(\\d+)$")), {3, 1, 2}},   // MM/dd/yyyy
        {QRegularExpression(QStringLiteral("^(\\d+)/(\\d+)/(\\d+)$")), {3, 2, 1}},   // dd/MM/yyyy
        {QRegularExpression(QStringLiteral("^(\\d+)\\.(\\d+)\\.(\\d+)$")), {1, 2, 3}}, // yyyy.MM.dd
    };
    for (const auto &[pattern, order] : layouts) {
        const auto m = pattern.match(value);
        if (!m.hasMatch())
            continue;
        bool okY = false, okM = false, okD = false;
        // `order` names the capture groups of year, month and day. For 25/12/2023 the first slash
        // layout takes month 25 and day 12, which rolls to 12 January 2025.
        const qint64 y = m.captured(order[0]).toLongLong(&okY);
        const qint64 mo = m.captured(order[1]).toLongLong(&okM);
        const qint64 d = m.captured(order[2]).toLongLong(&okD);
        // The patterns set no limit on digits, so a number too long for 64 bits fails here and the
        // next layout is tried.
        if (!okY || !okM || !okD)
            continue;
        const QDate date = rolledDate(y, mo, d);
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

} // namespace

std::optional<QDateTime> PropertyFormatter::parseIso(const QString &text)
{
    // An unsigned year has four digits; longer years need a sign, so that a bare epoch number
    // is never read as a far-future date.
    static const QRegularExpression iso(QStringLiteral(
        "^([+-]\\d{4,6}|\\d{4})-?(\\d\\d)-?(\\d\\d)"
        "(?:[ T](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?"
        "( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?$"));
    const auto m = iso.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date = rolledDate(m.captured(1).toLongLong(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    // Parts left out are empty captures and count as 0, so "2024-03-15T10" is 10:00. Hours are not
    // checked against 24: 25 becomes 1:00 on the next day.
    qint64 ms = qint64(m.captured(4).toInt()) * 3600000 + qint64(m.captured(5).toInt()) * 60000
        + qint64(m.captured(6).toInt()) * 1000;
    // Keeps three digits of the fraction, padded on the right: ".5" is 500 ms and ".123456" is 123
    // ms.
    if (!m.captured(7).isEmpty())
        ms += QStringView(m.captured(7)).left(3).toString().leftJustified(3, QLatin1Char('0')).toInt();
    // Without a zone the time is local.
    if (m.captured(8).isEmpty())
        return QDateTime(date, QTime(0, 0)).addMSecs(ms);
    qint64 offsetMs = 0;
    // A "Z" fills group 8 but not group 9, so its offset stays 0.
    if (!m.captured(9).isEmpty()) {
        offsetMs = (qint64(m.captured(10).toInt()) * 60 + m.captured(11).toInt()) * 60000;
        if (m.captured(9) == QLatin1String("-"))
            offsetMs = -offsetMs;
    }
    // The offset is subtracted to reach UTC: 10:00+05:30 has an offset of 330 minutes and gives
    // 04:30. The result's date is therefore the UTC day.
    return QDateTime(date, QTime(0, 0), Qt::UTC).addMSecs(ms - offsetMs);
}

QString PropertyFormatter::abbreviatedDate(const QDate &date)
{
    const QLocale locale;
    // The long form without its weekday and with the short month name.
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    // Matches three or four d's, the weekday, but not the one or two of the day number. "dddd,
    // MMMM d, yyyy" becomes "MMMM d, yyyy" here and "MMM d, yyyy" below.
    static const QRegularExpression weekday(QStringLiteral("(?<!d)d{3,4}(?!d)[,.]?\\s*"));
    pattern.remove(weekday);
    pattern.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    // A weekday at the end, as in "d MMMM yyyy, dddd", leaves its separator behind.
    while (!pattern.isEmpty() && QStringLiteral(" ,").contains(pattern.back()))
        pattern.chop(1);
    while (!pattern.isEmpty() && QStringLiteral(" ,").contains(pattern.front()))
        pattern.remove(0, 1);
    return locale.toString(date, pattern);
}

QString PropertyFormatter::ageText(const QString &trimmed, const QDate &today)
{
    if (trimmed.isEmpty())
        return QString();
    std::optional<QDate> date;
    // Tried before the epoch reading, so 20240315 is 15 March 2024 and not a count of seconds.
    if (const auto iso = parseIso(trimmed))
        date = iso->date();
    if (!date)
        date = parseLenient(trimmed);
    if (!date) {
        bool ok = false;
        const qint64 number = trimmed.toLongLong(&ok);
        // Above 10^12 the number counts milliseconds, otherwise seconds: 1700000000000 and
        // 1700000000 are the same moment in November 2023. Zero and negative numbers stay text.
        if (ok && number > 1000000000000LL)
            date = QDateTime::fromMSecsSinceEpoch(number).date();
        else if (ok && number > 0)
            date = QDateTime::fromSecsSinceEpoch(number).date();
    }
    if (!date || !date->isValid())
        return trimmed;
    int years = today.year() - date->year();
    // Takes a year off while this year's birthday is still ahead: born 2000-06-15, on 2024-06-14,
    // gives 24 - 1 = 23.
    if (today.month() < date->month() || (today.month() == date->month() && today.day() < date->day()))
        --years;
    if (years != 0)
        return QString::number(years) + QStringLiteral(" years old");
    return QStringLiteral("Less than a year");
}

QString PropertyFormatter::format(const QString &type, const QString &value)
{
    return format(type, value, QDate::currentDate());
}

QString PropertyFormatter::format(const QString &type, const QString &value, const QDate &today)
{
    if (value.isEmpty())
        return value;
    const QString trimmed = value.trimmed();
    const QString kind = type.toLower();
    if (kind == QLatin1String("age"))
        return ageText(trimmed, today);
    // Looser layouts are not tried here, so "03/04/2024" is shown as written.
    if (kind == QLatin1String("date")) {
        if (const auto parsed = parseIso(trimmed)) {
            const QString text = abbreviatedDate(parsed->date());
            return text.isEmpty() ? trimmed : text;
        }
        return trimmed;
    }
    return trimmed;
}
