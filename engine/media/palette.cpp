/*
 * Finds the main colours of an RGB picture by clustering a coarse histogram instead of single
 * pixels. Pixels are summed into bins, the fullest bins that lie far enough apart become the
 * starting centres, and four rounds move these to the weighted means of the bins nearest to them.
 * The sums of the last round then give each colour's share and its place in the result.
 */
#include "media/palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace qe {

namespace {

// Holds channel sums while pixels or bins are being added up, and channel means once it stands in
// `used` or `centres`.
struct Bin {
    double r = 0, g = 0, b = 0;
    int64_t count = 0;
};

// The result stays squared, so any limit compared with it must be squared too.
double distance2(double r1, double g1, double b1, double r2, double g2, double b2)
{
    // Weighted towards how strongly the eye tells the channels apart.
    const double dr = r1 - r2, dg = g1 - g2, db = b1 - b2;
    return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

} // namespace

std::vector<AssetPaletteColor> extractPalette(const uint8_t *pixels, int width, int height, int maxColours)
{
    std::vector<AssetPaletteColor> out;
    if (!pixels || width <= 0 || height <= 0 || maxColours <= 0)
        return out;
    // 4 bits a channel keeps the histogram small and merges noise and gradients.
    std::vector<Bin> bins(4096);
    const int64_t total = int64_t(width) * height;
    for (int64_t i = 0; i < total; ++i) {
        const uint8_t r = pixels[i * 3], g = pixels[i * 3 + 1], b = pixels[i * 3 + 2];
        // The top 4 bits of each channel form a 12-bit index: (255, 128, 0) gives 15, 8 and 0, so
        // bin 15 * 256 + 8 * 16 + 0 = 3968.
        Bin &bin = bins[size_t((r >> 4) << 8 | (g >> 4) << 4 | (b >> 4))];
        bin.r += r;
        bin.g += g;
        bin.b += b;
        ++bin.count;
    }
    std::vector<Bin> used;
    for (auto &bin : bins)
        if (bin.count > 0)
            used.push_back({bin.r / double(bin.count), bin.g / double(bin.count), bin.b / double(bin.count), bin.count});
    std::sort(used.begin(), used.end(), [](const Bin &a, const Bin &b) { return a.count > b.count; });

    // Seeds: the most frequent bins that differ clearly from the seeds already taken.
    constexpr double kMinSeparation2 = 9.0 * 40 * 40;
    std::vector<Bin> centres;
    for (const auto &bin : used) {
        bool distinct = true;
        // The distance weights add up to 9, so greys 40 levels apart reach exactly 14400 and count
        // as distinct, while 39 levels give 13689 and the rarer bin is passed over.
        for (const auto &c : centres)
            if (distance2(bin.r, bin.g, bin.b, c.r, c.g, c.b) < kMinSeparation2) {
                distinct = false;
                break;
            }
        if (distinct)
            centres.push_back(bin);
        if (int(centres.size()) == maxColours)
            break;
    }
    // A few k-means rounds over the bins settle each centre on the mean of its colours.
    std::vector<Bin> sums(centres.size());
    for (int round = 0; round < 4; ++round) {
        std::fill(sums.begin(), sums.end(), Bin{});
        for (const auto &bin : used) {
            size_t best = 0;
            // A centre exists here: there is at least one pixel, and the fullest bin is taken as a
            // seed unconditionally.
            double bestD = distance2(bin.r, bin.g, bin.b, centres[0].r, centres[0].g, centres[0].b);
            for (size_t c = 1; c < centres.size(); ++c) {
                const double d = distance2(bin.r, bin.g, bin.b, centres[c].r, centres[c].g, centres[c].b);
                if (d < bestD) {
                    bestD = d;
                    best = c;
                }
            }
            sums[best].r += bin.r * double(bin.count);
            sums[best].g += bin.g * double(bin.count);
            sums[best].b += bin.b * double(bin.count);
            sums[best].count += bin.count;
        }
        // A centre that attracted no bin keeps its old colour, which also avoids a division by
        // zero.
        for (size_t c = 0; c < centres.size(); ++c)
            if (sums[c].count > 0)
                centres[c] = {sums[c].r / double(sums[c].count), sums[c].g / double(sums[c].count),
                              sums[c].b / double(sums[c].count), sums[c].count};
    }
    std::vector<size_t> order(centres.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts indices, because `sums` and `centres` must stay matched by position.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sums[a].count > sums[b].count; });
    for (size_t i : order) {
        const double share = 100.0 * double(sums[i].count) / double(total);
        // Dropped colours still count in `total`, so the shares returned may add up to less than
        // 100.
        if (share < 0.5)
            continue;
        auto channel = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02X%02X%02X", channel(centres[i].r), channel(centres[i].g), channel(centres[i].b));
        out.push_back({hex, float(std::round(share * 100.0) / 100.0)});
    }
    return out;
}

} // namespace qe
