/*
 * Turns raw asset, folder and property values into the short strings that cards and rows show, and
 * judges a typed rename. A missing duration, dimension or extension comes back as an empty string,
 * which metaLine() relies on to drop a part, while an unreadable date falls back to its own text.
 * No state is kept between calls, but an age also depends on today's date and a "date" property on
 * the default locale.
 */
#include "card_texts.h"

#include "localization/app_localizations.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace card_texts {

QString cardSize(qint64 bytes)
{
    // The units are binary and switch on the raw byte count, before rounding: 1536 gives "1.5KB",
    // and 1048575 is still below the limit and rounds to "1024.0KB".
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral("B");
    if (bytes < 1048576)
        return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral("KB");
    return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral("MB");
}

QString listSize(qint64 bytes)
{
    const double mebibytes = double(bytes) / 1048576.0;
    if (mebibytes >= 1)
        return QString::number(mebibytes, 'f', 1) + QStringLiteral(" MB");
    // Under a kilobyte the bytes themselves: a small file never reads "0 KB".
    if (bytes < 1024)
        return QString::number(std::max<qint64>(bytes, 0)) + QStringLiteral(" B");
    // Rounded to the nearest whole kibibyte: 1535 bytes are 1.499 and give "1 KB", 1536 are 1.5
    // and give "2 KB".
    return QString::number(std::llround(double(bytes) / 1024.0)) + QStringLiteral(" KB");
}

QString duration(std::optional<double> seconds)
{
    // The finite check must come before the conversions below, because casting a NaN or infinite
    // double to an integer is undefined.
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0)
        return {};
    // Both parts round down, so a second counts only once it is complete: 3725.9 gives 62 minutes
    // and 5 seconds, "62:05", and 0.4 gives "0:00".
    const qint64 minutes = qint64(std::floor(*seconds / 60.0));
    const int rest = int(std::floor(std::fmod(*seconds, 60.0)));
    return QString::number(minutes) + QLatin1Char(':') + QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
}

QString extensionBadge(const QString &fileName)
{
    // Only the last dot counts: "a.tar.gz" gives "GZ". A leading dot is enough, so ".env" gives
    // "ENV".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == fileName.size() - 1)
        return {};
    return fileName.mid(dot + 1).toUpper();
}

QString listExtensionTag(const QString &fileName)
{
    return extensionBadge(fileName).left(4);
}

QString dimensions(std::optional<int> width, std::optional<int> height)
{
    if (!width || !height)
        return {};
    return QString::number(*width) + QChar(0x00D7) + QString::number(*height);
}

QString metaLine(bool showDimensions, bool showSize, std::optional<int> width, std::optional<int> height, qint64 bytes)
{
    QStringList parts;
    if (showDimensions)
        parts << dimensions(width, height);
    if (showSize)
        parts << cardSize(bytes);
    // dimensions() is empty when a side is unknown; left in, it would put a separator in front of
    // the size. With both parts present, 1920 by 1080 and 1536 bytes give "1920×1080 · 1.5KB".
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString listDateAdded(const QString &iso)
{
    QDateTime time = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(iso, Qt::ISODate);
    if (!time.isValid())
        return iso;
    // A text without a zone parses as local time and keeps its own clock reading. One with "Z" or
    // an offset is moved to UTC, which can change the day: "2024-03-05T01:30:00+02:00" gives
    // "2024-03-04 23:30".
    if (time.timeSpec() != Qt::LocalTime)
        time = time.toUTC();
    const QDate d = time.date();
    const QTime t = time.time();
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'));
}

QString folderCounts(const AppLocalizations &texts, int subfolders, qint64 assets)
{
    QStringList parts;
    if (subfolders >= 1)
        parts << texts.gridFolderCardFolders(subfolders);
    if (assets > 0)
        parts << texts.gridFolderCardItems(double(assets));
    // Zero items are named only when there are no subfolders either; a folder with two subfolders
    // and no assets shows just the folder part.
    if (parts.isEmpty())
        parts << texts.gridFolderCardItems(0);
    return parts.join(QStringLiteral(", "));
}

QString propertyValue(const QString &type, const QString &value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return {};
    // Reads a full date and time first, then a plain date. The day is taken as the text states it,
    // with no conversion to another zone.
    auto parseDate = [&]() -> QDate {
        QDate date = QDateTime::fromString(trimmed, Qt::ISODate).date();
        if (!date.isValid())
            date = QDate::fromString(trimmed, Qt::ISODate);
        return date;
    };
    if (type.compare(QStringLiteral("age"), Qt::CaseInsensitive) == 0) {
        QDate born = parseDate();
        bool isNumber = false;
        const qint64 epoch = trimmed.toLongLong(&isNumber);
        // A number is tried only when the text is no date. Above 100000000000 it is taken as
        // milliseconds, otherwise as seconds: 946684800 is multiplied by 1000 and 946684800000 is
        // used as it is, and both give 2000-01-01.
        if (!born.isValid() && isNumber)
            born = QDateTime::fromMSecsSinceEpoch(epoch > 100000000000LL ? epoch : epoch * 1000, QTimeZone::utc()).date();
        if (!born.isValid())
            return trimmed;
        const QDate today = QDate::currentDate();
        int years = today.year() - born.year();
        // The year difference is one too high until this year's birthday: born 2000-06-15 and read
        // on 2024-06-14, 24 becomes 23. A birth date in the future is raised to 0 below.
        if (today.month() < born.month() || (today.month() == born.month() && today.day() < born.day()))
            --years;
        return QString::number(qMax(0, years));
    }
    if (type == QStringLiteral("date")) {
        const QDate date = parseDate();
        return date.isValid() ? QLocale().toString(date, QStringLiteral("MMM d, yyyy")) : trimmed;
    }
    return trimmed;
}

RenameVerdict checkRename(const QString &typed, const QString &displayed, bool isFileName)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return RenameVerdict::Refused;
    // Qt files the line and paragraph separators under categories of their own, not under control
    // characters, so they are named here to keep the name on one line.
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return RenameVerdict::Refused;
    if (isFileName) {
        if (text == QStringLiteral(".") || text == QStringLiteral(".."))
            return RenameVerdict::Refused;
        if (text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\')))
            return RenameVerdict::Refused;
    }
    // The comparison uses the trimmed text, so added outer spaces alone do not count as a new
    // name. It comes after the checks: a displayed name that breaks a rule is refused even when
    // typed back unchanged.
    return text == displayed ? RenameVerdict::Unchanged : RenameVerdict::Send;
}

} // namespace card_texts
