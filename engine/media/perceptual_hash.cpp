#include "media/perceptual_hash.h"

#include "core/failure.h"
#include "media/media_probe.h"
#include "media/vips_support.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vips/vips.h>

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
    ensureImportVips();
    VipsImage *raw = nullptr;
    if (vips_thumbnail(picture.c_str(), &raw, 192, "height", 192, "size", VIPS_SIZE_DOWN, nullptr) != 0 || !raw)
        throw Failure("Cannot read the picture " + picture.filename().string() + ": " + takeVipsError());
    VipsImagePtr image(raw);
    VipsImage *out = nullptr;
    if (vips_image_get_interpretation(image.get()) != VIPS_INTERPRETATION_sRGB) {
        if (vips_colourspace(image.get(), &out, VIPS_INTERPRETATION_sRGB, nullptr) != 0)
            throw Failure("Cannot read the picture " + picture.filename().string() + ": " + takeVipsError());
        image.reset(out);
    }
    if (vips_image_get_format(image.get()) != VIPS_FORMAT_UCHAR) {
        if (vips_cast_uchar(image.get(), &out, nullptr) != 0)
            throw Failure("Cannot read the picture " + picture.filename().string() + ": " + takeVipsError());
        image.reset(out);
    }
    if (vips_image_get_bands(image.get()) != 3) {
        if (vips_image_get_bands(image.get()) < 3)
            throw Failure("Cannot read the picture " + picture.filename().string());
        if (vips_extract_band(image.get(), &out, 0, "n", 3, nullptr) != 0)
            throw Failure("Cannot read the picture " + picture.filename().string() + ": " + takeVipsError());
        image.reset(out);
    }
    size_t size = 0;
    void *pixels = vips_image_write_to_memory(image.get(), &size);
    if (!pixels)
        throw Failure("Cannot read the picture " + picture.filename().string() + ": " + takeVipsError());
    const int w = vips_image_get_width(image.get()), h = vips_image_get_height(image.get());
    const uint64_t hash = size >= size_t(w) * size_t(h) * 3 ? perceptualHash(static_cast<const uint8_t *>(pixels), w, h) : 0;
    g_free(pixels);
    return hash;
}

} // namespace qe
