#include "media/perceptual_hash.h"

#include "media/codec_functions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace qe {

namespace {

constexpr int kSide = 32;  // the picture is reduced to kSide x kSide grey levels
constexpr int kBand = 8;   // and the kBand x kBand lowest frequencies make the bits

// Cosine table of the DCT-II over kSide samples, computed once.
const std::array<double, kBand * kSide> &cosines()
{
    static const std::array<double, kBand * kSide> table = [] {
        std::array<double, kBand * kSide> t{};
        for (int u = 0; u < kBand; ++u)
            for (int x = 0; x < kSide; ++x)
                t[size_t(u * kSide + x)] = std::cos((2 * x + 1) * u * M_PI / (2.0 * kSide));
        return t;
    }();
    return table;
}

} // namespace

uint64_t perceptualHash(const uint8_t *pixels, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0)
        return 0;
    // Area average into kSide x kSide luminance cells: every source pixel counts once, so the
    // result does not depend on the size the picture came in.
    std::array<double, kSide * kSide> grey{};
    std::array<double, kSide * kSide> weight{};
    for (int y = 0; y < height; ++y) {
        const int cy = std::min(kSide - 1, y * kSide / height);
        const uint8_t *row = pixels + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            const int cx = std::min(kSide - 1, x * kSide / width);
            const uint8_t *p = row + size_t(x) * 3;
            grey[size_t(cy * kSide + cx)] += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
            weight[size_t(cy * kSide + cx)] += 1;
        }
    }
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = weight[i] > 0 ? grey[i] / weight[i] : 0;

    // Separable DCT-II, keeping only the low frequencies.
    const auto &c = cosines();
    std::array<double, kBand * kSide> rows{}; // [v][x]
    for (int v = 0; v < kBand; ++v)
        for (int x = 0; x < kSide; ++x) {
            double s = 0;
            for (int y = 0; y < kSide; ++y)
                s += c[size_t(v * kSide + y)] * grey[size_t(y * kSide + x)];
            rows[size_t(v * kSide + x)] = s;
        }
    std::array<double, kBand * kBand> coef{};
    for (int v = 0; v < kBand; ++v)
        for (int u = 0; u < kBand; ++u) {
            double s = 0;
            for (int x = 0; x < kSide; ++x)
                s += c[size_t(u * kSide + x)] * rows[size_t(v * kSide + x)];
            coef[size_t(v * kBand + u)] = s;
        }
    // The mean (coefficient 0) says only how bright the picture is; the median of the others
    // splits them into the bits.
    std::array<double, kBand * kBand - 1> rest{};
    std::copy(coef.begin() + 1, coef.end(), rest.begin());
    std::nth_element(rest.begin(), rest.begin() + rest.size() / 2, rest.end());
    const double median = rest[rest.size() / 2];
    uint64_t hash = 0;
    for (size_t i = 0; i < coef.size(); ++i)
        if (i > 0 && coef[i] > median)
            hash |= uint64_t(1) << i;
    return hash;
}

int fingerprintDistance(uint64_t a, uint64_t b)
{
    return std::popcount(a ^ b);
}

uint64_t perceptualHashOfFile(const std::filesystem::path &picture)
{
    return codecFunctions().perceptualHashOfFile(picture);
}

} // namespace qe
