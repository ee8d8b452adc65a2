/*
 * Converts between milliseconds since 1970 and date-time texts, and steps through local days. A
 * text with a zone is turned into milliseconds by calendar arithmetic alone, while a text without
 * one goes through mktime and so depends on the process's time zone. The local-day functions split
 * a time into local fields, change the day or clear the time of day, and let mktime join them
 * again.
 */
#include "store/time_text.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace qe {

namespace {
// Rounds toward negative infinity, where plain division truncates toward zero: floorDiv(-1, 1000)
// is -1, not 0. Times before 1970 need this. `b` must not be 0.
int64_t floorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so the leap day is the last day of its year and shifts no
    // month start. For 1970-01-01 this gives y 1969, era 4, yoe 369, doy 306 and doe 135080; 4 *
    // 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const int64_t era = floorDiv(y, 400);
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

int64_t localToMillis(int y, int mo, int d, int h, int mi, int s, int ms)
{
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // A negative value lets mktime decide whether daylight-saving time applies. mktime also
    // carries fields that are out of range, so 32 January becomes 1 February; callers that add
    // days rely on this.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    return int64_t(t) * 1000 + ms;
}

// Reads exactly `n` digits at `pos`. A range past the end fails, and `out` is written only on
// success.
bool digits(const std::string &s, size_t pos, size_t n, int &out)
{
    if (pos + n > s.size())
        return false;
    int v = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}
} // namespace

std::string isoFromMillis(int64_t ms)
{
    const std::time_t secs = std::time_t(floorDiv(ms, 1000));
    // Flooring the seconds keeps this within 0 to 999: for -1 ms the seconds are -1 and the
    // fraction 999, giving 23:59:59.999 on 1969-12-31.
    const int frac = int(ms - int64_t(secs) * 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, frac);
    return buf;
}

bool isBareDate(const std::string &raw)
{
    std::string text = raw;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    // Tests only the length and the two dashes; parseIsoMillis checks the digits.
    return text.size() - start == 10 && text[start + 4] == '-' && text[start + 7] == '-';
}

std::optional<int64_t> parseIsoMillis(const std::string &raw, bool endOfDay)
{
    size_t b = 0, e = raw.size();
    while (b < e && std::isspace(static_cast<unsigned char>(raw[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(raw[e - 1])))
        --e;
    const std::string s = raw.substr(b, e - b);
    int y, mo, d;
    // The length test must come before the direct indexing of s[4] and s[7].
    if (!digits(s, 0, 4, y) || s.size() < 10 || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' || !digits(s, 8, 2, d))
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31)
        return std::nullopt;
    // The end is the next local midnight less 1 ms, which also holds for days of 23 or 25 hours.
    if (s.size() == 10)
        return endOfDay ? localToMillis(y, mo, d + 1, 0, 0, 0, 0) - 1 : localToMillis(y, mo, d, 0, 0, 0, 0);
    if (s[10] != 'T' && s[10] != 't' && s[10] != ' ')
        return std::nullopt;
    int h = 0, mi = 0, sec = 0, ms = 0;
    size_t p = 11;
    if (!digits(s, p, 2, h) || p + 2 >= s.size() || s[p + 2] != ':' || !digits(s, p + 3, 2, mi))
        return std::nullopt;
    p += 5;
    if (p < s.size() && s[p] == ':') {
        if (!digits(s, p + 1, 2, sec))
            return std::nullopt;
        p += 3;
        if (p < s.size() && (s[p] == '.' || s[p] == ',')) {
            ++p;
            // Digits after the third add nothing because the scale has reached 0: ".5" is 500 ms
            // and ".1239" is 123 ms.
            int scale = 100;
            while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) {
                ms += (s[p] - '0') * scale;
                scale /= 10;
                ++p;
            }
        }
    }
    if (h > 24 || mi > 59 || sec > 60)
        return std::nullopt;
    if (p == s.size())
        return localToMillis(y, mo, d, h, mi, sec, ms);
    int offsetMinutes = 0;
    if (s[p] == 'Z' || s[p] == 'z') {
        if (p + 1 != s.size())
            return std::nullopt;
    } else if (s[p] == '+' || s[p] == '-') {
        int oh = 0, om = 0;
        if (!digits(s, p + 1, 2, oh))
            return std::nullopt;
        size_t q = p + 3;
        if (q < s.size() && s[q] == ':')
            ++q;
        if (q < s.size() && !digits(s, q, 2, om))
            return std::nullopt;
        if (q < s.size() && q + 2 != s.size())
            return std::nullopt;
        offsetMinutes = (oh * 60 + om) * (s[p] == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    const int64_t days = daysFromCivil(y, unsigned(mo), unsigned(d));
    // Local time is ahead of UTC by the offset, so it is subtracted: 10:00+02:00 is 08:00 UTC.
    return ((days * 24 + h) * 60 + mi - offsetMinutes) * 60000 + int64_t(sec) * 1000 + ms;
}

int64_t localDayStart(int64_t ms)
{
    const std::time_t secs = std::time_t(floorDiv(ms, 1000));
    std::tm tm{};
    localtime_r(&secs, &tm);
    return localToMillis(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, 0, 0, 0, 0);
}

int64_t localDayEnd(int64_t ms)
{
    return addLocalDays(localDayStart(ms), 1) - 1;
}

int64_t addLocalDays(int64_t ms, int days)
{
    const std::time_t secs = std::time_t(floorDiv(ms, 1000));
    const int frac = int(ms - int64_t(secs) * 1000);
    std::tm tm{};
    localtime_r(&secs, &tm);
    // The days go into the calendar field instead of adding 24 hours each, so the clock time is
    // kept when the offset changes in between.
    return localToMillis(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday + days, tm.tm_hour, tm.tm_min, tm.tm_sec, frac);
}

} // namespace qe
