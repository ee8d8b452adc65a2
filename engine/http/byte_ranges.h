// The Range header of a file request, read the way HTTP defines it: what to send back for a
// file of a given size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qe {

struct ByteRange {
    uint64_t offset = 0;
    uint64_t length = 0;
    bool operator==(const ByteRange &) const = default;
};

struct RangePlan {
    enum class Kind {
        Full,          // 200 with the whole file: no Range, one we do not understand, or too many parts
        Partial,       // 206 with `ranges`
        Unsatisfiable, // 416 with "Content-Range: bytes */<size>"
    };
    Kind kind = Kind::Full;
    // Sorted, overlapping and touching ranges merged, each inside the file.
    std::vector<ByteRange> ranges;
};

// More parts than this (after merging) are answered with the whole file.
inline constexpr size_t kMaxRangeParts = 16;

// `header` is the value of the Range header (empty when there is none).
RangePlan planRanges(std::string_view header, uint64_t size);

// "bytes <first>-<last>/<size>"
std::string contentRange(const ByteRange &range, uint64_t size);

} // namespace qe
