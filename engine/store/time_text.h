// Date-time texts: the stored form is UTC with milliseconds ("2026-12-15T08:30:00.000Z"), so text
// order is time order. Texts from callers may carry a zone, or none (local time), or be a bare
// date, or milliseconds since 1970.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qe {

std::string isoFromMillis(int64_t ms);

// Parses an ISO-8601 date or date-time. Without a zone the text is local time. A bare date
// is the start of that local day, or its last millisecond when `endOfDay` is set.
std::optional<int64_t> parseIsoMillis(const std::string &text, bool endOfDay = false);
// True when the text is a bare date (no time part).
bool isBareDate(const std::string &text);

// The local day that contains `ms`: its first and last millisecond.
int64_t localDayStart(int64_t ms);
int64_t localDayEnd(int64_t ms);
// The same local time `days` days later (negative: earlier), across daylight-saving changes.
int64_t addLocalDays(int64_t ms, int days);

} // namespace qe
