/*
 * Turns a stored date-time text into a locale's date and time: formatDate reads it with Qt,
 * reduces it to milliseconds since the epoch and has formatSkeleton render the date and the time
 * separately. Formatters are built on first use and kept in one static map that has no lock. They
 * are shared between calls, so they must stay unmodified; a time zone is set on a copy.
 */
#include "date_format.h"

#include <QDateTime>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>
#include <string>

namespace asset_details {

namespace {

icu::UnicodeString fromQt(const QString &text)
{
    // Both types hold UTF-16, so the code units are copied as they are, with the length given in
    // units.
    return icu::UnicodeString(reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
}

QString toQt(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// One skeleton's format for the locale. Making the pattern generator is what costs (a few
// milliseconds a date): each locale and skeleton is made once, on the UI thread that formats.
const icu::SimpleDateFormat *formatFor(const icu::Locale &locale, const char *skeleton)
{
    static std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>> formats;
    // Each locale has one entry per skeleton, such as fr|yMMMd and fr|Hm.
    const std::string key = std::string(locale.getName()) + '|' + skeleton;
    if (auto at = formats.find(key); at != formats.end())
        return at->second.get();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return nullptr;
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    if (U_FAILURE(status))
        return nullptr;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    // A failure up to here stores nothing, so the next call for the same key tries again.
    if (U_FAILURE(status))
        return nullptr;
    return formats.emplace(key, std::move(format)).first->second.get();
}

// One skeleton's pattern for the locale, formatted at `millis` in `zone` (else the local one).
std::optional<QString> formatSkeleton(const icu::Locale &locale, const char *skeleton, UDate millis, const icu::TimeZone *zone)
{
    const icu::SimpleDateFormat *cached = formatFor(locale, skeleton);
    if (!cached)
        return std::nullopt;
    std::unique_ptr<icu::SimpleDateFormat> zoned;
    if (zone) {
        // Setting the zone on the cached format would carry it over into later calls that ask for
        // local time.
        zoned.reset(cached->clone());
        zoned->setTimeZone(*zone);
    }
    icu::UnicodeString out;
    (zoned ? *zoned : *cached).format(millis, out);
    return toQt(out);
}

} // namespace

QString formatDate(const QString &text, const QString &locale, const QString &timeZone, const char *timeSkeleton)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("-");
    QDateTime at = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    if (!at.isValid())
        return text;
    const icu::Locale icuLocale(locale.toUtf8().constData());
    std::unique_ptr<icu::TimeZone> zone;
    if (!timeZone.isEmpty())
        zone.reset(icu::TimeZone::createTimeZone(fromQt(timeZone)));
    // A text with an offset or Z names an instant, one without is read as local time: 14:05Z on a
    // December day shows as 15:05 for Europe/Paris.
    const UDate millis = UDate(at.toMSecsSinceEpoch());
    const auto date = formatSkeleton(icuLocale, "yMMMd", millis, zone.get());
    const auto time = formatSkeleton(icuLocale, timeSkeleton, millis, zone.get());
    if (!date || !time)
        return text;
    return *date + QLatin1Char(' ') + *time;
}

} // namespace asset_details
