/*
 * Turns a Range header and a file size into a plan of byte spans to send. planRanges splits the
 * list at commas, parseSpec reads each element, and the resulting spans are clipped to the file,
 * sorted and merged. A header it can't read leaves the plan at its default, while a readable one
 * that selects no byte is marked Unsatisfiable. contentRange formats a span for the answer.
 */
#include "http/byte_ranges.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>

namespace qe {

namespace {

constexpr uint64_t kHuge = std::numeric_limits<uint64_t>::max();

bool isSpace(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Decimal digits; numbers too large for 64 bits saturate (they lie past any file's end).
std::optional<uint64_t> number(std::string_view s)
{
    if (s.empty())
        return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const uint64_t digit = uint64_t(c - '0');
        // The test is exact: after 1844674407370955161 a digit 5 still gives the 64-bit maximum,
        // and a 6 saturates. A saturated value stays so, while later characters are still checked
        // to be digits.
        v = v > (kHuge - digit) / 10 ? kHuge : v * 10 + digit;
    }
    return v;
}

struct Bounds {
    std::optional<uint64_t> first; // absent: a suffix range
    std::optional<uint64_t> last;  // absent: open-ended, or the suffix length is in `suffix`
    uint64_t suffix = 0;
};

std::optional<Bounds> parseSpec(std::string_view s)
{
    const auto dash = s.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    Bounds bounds;
    const std::string_view a = s.substr(0, dash), b = s.substr(dash + 1);
    // "-500" asks for the last 500 bytes. A lone "-" has no number after it and is refused.
    if (a.empty()) {
        const auto n = number(b);
        if (!n)
            return std::nullopt;
        bounds.suffix = *n;
        return bounds;
    }
    bounds.first = number(a);
    if (!bounds.first)
        return std::nullopt;
    if (!b.empty()) {
        bounds.last = number(b);
        // A backward range such as "5-2" is malformed, which makes planRanges abandon the whole
        // header.
        if (!bounds.last || *bounds.last < *bounds.first)
            return std::nullopt;
    }
    return bounds;
}

} // namespace

RangePlan planRanges(std::string_view header, uint64_t size)
{
    RangePlan plan;
    header = trim(header);
    constexpr std::string_view unit = "bytes=";
    if (header.size() < unit.size())
        return plan;
    // The unit matches in any letter case. The cast matters because tolower is undefined for
    // negative char values.
    for (size_t i = 0; i < unit.size(); ++i)
        if (char(std::tolower(static_cast<unsigned char>(header[i]))) != unit[i])
            return plan;
    std::string_view rest = header.substr(unit.size());

    std::vector<ByteRange> wanted;
    bool any = false;
    while (true) {
        const auto comma = rest.find(',');
        const std::string_view element = trim(rest.substr(0, comma));
        // Empty list elements are allowed and mean nothing.
        if (!element.empty()) {
            const auto bounds = parseSpec(element);
            if (!bounds)
                return plan; // not a range set we understand: the whole file
            // Set even if the element selects nothing, to tell "bytes=,," (default plan) from
            // "bytes=1000-" on a 1000-byte file (Unsatisfiable).
            any = true;
            if (!bounds->first) {
                if (bounds->suffix > 0 && size > 0) {
                    // A suffix longer than the file means all of it: "-500" of 200 bytes gives
                    // offset 0, length 200.
                    const uint64_t n = std::min(bounds->suffix, size);
                    wanted.push_back({size - n, n});
                }
            } else if (*bounds->first < size) {
                // Ends are inclusive and clipped to the last byte: "900-5000" of 1000 bytes
                // becomes offset 900, length 100. Starts at or past the end are dropped.
                const uint64_t last = bounds->last ? std::min(*bounds->last, size - 1) : size - 1;
                wanted.push_back({*bounds->first, last - *bounds->first + 1});
            }
        }
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    if (!any)
        return plan;
    if (wanted.empty()) {
        plan.kind = RangePlan::Kind::Unsatisfiable;
        return plan;
    }
    std::sort(wanted.begin(), wanted.end(), [](const ByteRange &a, const ByteRange &b) { return a.offset < b.offset; });
    std::vector<ByteRange> merged;
    for (const auto &r : wanted) {
        // Touching spans merge as well as overlapping ones: 0-99 and 100-199 become offset 0,
        // length 200. This needs the sort above, so parts come out in file order, not request
        // order.
        if (!merged.empty() && r.offset <= merged.back().offset + merged.back().length) {
            auto &m = merged.back();
            // The max keeps a span that lies inside the previous one from shortening it.
            const uint64_t end = std::max(m.offset + m.length, r.offset + r.length);
            m.length = end - m.offset;
        } else {
            merged.push_back(r);
        }
    }
    // Counted after merging, so many overlapping ranges may still pass as one part.
    if (merged.size() > kMaxRangeParts)
        return plan;
    plan.kind = RangePlan::Kind::Partial;
    plan.ranges = std::move(merged);
    return plan;
}

std::string contentRange(const ByteRange &range, uint64_t size)
{
    // The end is inclusive, so offset 0 and length 100 of 1000 bytes give "bytes 0-99/1000". The
    // length must be at least 1, which holds for the spans planRanges makes.
    return "bytes " + std::to_string(range.offset) + "-" + std::to_string(range.offset + range.length - 1) + "/" +
           std::to_string(size);
}

} // namespace qe
