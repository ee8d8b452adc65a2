/*
 * Turns preset keys into date ranges around a given `now`, recognises the preset behind a stored
 * range, and writes dates as text. The range functions and `todayTexts` start from `startOfDay`,
 * and `rangeOf` and `presetOf` share the offsets of `daysBack`. `now` is passed in, so the results
 * depend on the arguments and the local time zone.
 */
#include "date_presets.h"

namespace DatePresets {

namespace {

constexpr qint64 kDay = 86400;

bool sameDay(const QDateTime &a, const QDateTime &b)
{
    return a.toLocalTime().date() == b.toLocalTime().date();
}

// Answers -1 for any other key, which `rangeOf` filters out with `n > 0`. A new "Last N Days" key
// needs its line here and its place in `keys` and in the loop of `presetOf`.
int daysBack(const QString &key)
{
    if (key == QLatin1String("Last 7 Days"))
        return 7;
    if (key == QLatin1String("Last 30 Days"))
        return 30;
    if (key == QLatin1String("Last 90 Days"))
        return 90;
    if (key == QLatin1String("Last 365 Days"))
        return 365;
    return -1;
}

} // namespace

QStringList keys()
{
    return {QStringLiteral("Today"),        QStringLiteral("Yesterday"),    QStringLiteral("Last 7 Days"),
            QStringLiteral("Last 30 Days"), QStringLiteral("Last 90 Days"), QStringLiteral("Last 365 Days")};
}

QDateTime startOfDay(const QDateTime &now)
{
    return QDateTime(now.toLocalTime().date(), QTime(0, 0));
}

std::optional<Range> rangeOf(const QString &key, const QDateTime &now)
{
    const QDateTime today = startOfDay(now);
    if (key == QLatin1String("Today"))
        return Range{today, today};
    if (key == QLatin1String("Yesterday"))
        return Range{today.addSecs(-kDay), today.addSecs(-kDay)};
    if (const int n = daysBack(key); n > 0)
        return Range{today.addSecs(-n * kDay), today};
    return std::nullopt;
}

// `micros` is padded to three digits: 5 after ".250" gives ".250005".
QString isoLocal(const QDateTime &time, int micros)
{
    QString text = time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (micros != 0)
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text;
}

std::pair<QString, QString> todayTexts(const QDateTime &now)
{
    const QDateTime today = startOfDay(now);
    // One millisecond before the next step is 23:59:59.999 on a 24-hour day; the 999 appended
    // makes it .999999.
    return {isoLocal(today), isoLocal(today.addSecs(kDay).addMSecs(-1), 999)};
}

std::optional<QString> presetOf(const QDateTime &start, const QDateTime &end, const QDateTime &now)
{
    const QDateTime today = startOfDay(now);
    if (sameDay(start, today) && sameDay(end, today))
        return QStringLiteral("Today");
    if (sameDay(start, today.addSecs(-kDay)) && sameDay(end, today.addSecs(-kDay)))
        return QStringLiteral("Yesterday");
    for (const QString &key : {QStringLiteral("Last 7 Days"), QStringLiteral("Last 30 Days"), QStringLiteral("Last 90 Days"),
                               QStringLiteral("Last 365 Days")})
        if (sameDay(start, today.addSecs(-daysBack(key) * kDay)))
            return key;
    return std::nullopt;
}

QString customLabel(const QDateTime &start, const QDateTime &end)
{
    const QDate a = start.toLocalTime().date(), b = end.toLocalTime().date();
    return QStringLiteral("%1/%2 - %3/%4").arg(a.day()).arg(a.month()).arg(b.day()).arg(b.month());
}

} // namespace DatePresets
