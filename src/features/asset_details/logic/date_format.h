// Dates as the details panel shows them, through ICU: the locale's "yMMMd" date followed by
// the 24-hour time ("Hm"), in local time ("Dec 15, 2026 14:05", "15 déc. 2026 14:05").
#pragma once

#include <QString>

namespace asset_details {

// "-" for an empty text; a text that does not read as a date-time is returned unchanged.
// `locale` is an ICU locale name ("en", "fr"); `timeZone` an IANA name, empty for the system's.
// `timeSkeleton` is the ICU skeleton of the time part ("Hm" for the panel, "Hms" with seconds).
QString formatDate(const QString &text, const QString &locale, const QString &timeZone = {}, const char *timeSkeleton = "Hm");

} // namespace asset_details
