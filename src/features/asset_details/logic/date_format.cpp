#include "date_format.h"

#include <QDateTime>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace asset_details {

namespace {

icu::UnicodeString fromQt(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
}

QString toQt(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// One skeleton's pattern for the locale, formatted at `millis`.
std::optional<QString> formatSkeleton(const icu::Locale &locale, const char *skeleton, UDate millis, const icu::TimeZone *zone)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return std::nullopt;
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    if (U_FAILURE(status))
        return std::nullopt;
    icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status))
        return std::nullopt;
    if (zone)
        format.setTimeZone(*zone);
    icu::UnicodeString out;
    format.format(millis, out);
    return toQt(out);
}

} // namespace

QString formatDate(const QString &text, const QString &locale, const QString &timeZone)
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
    const UDate millis = UDate(at.toMSecsSinceEpoch());
    const auto date = formatSkeleton(icuLocale, "yMMMd", millis, zone.get());
    const auto time = formatSkeleton(icuLocale, "Hm", millis, zone.get());
    if (!date || !time)
        return text;
    return *date + QLatin1Char(' ') + *time;
}

} // namespace asset_details
