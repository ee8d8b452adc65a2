/*
 * Cuts one region out of a picture and returns it as PNG bytes with a colour palette. renderRegion
 * chains libvips steps: load, turn upright, crop, convert to 8-bit sRGB with alpha, hide what lies
 * outside the outline, encode. Images coming out of the steps go through checked, which owns them
 * or throws. libvips works lazily, so one copy to memory runs the chain, and both PNG and palette
 * come from that copy.
 */
#include "codecs/codecs.h"

#include "codecs/vips_support.h"
#include "core/failure.h"
#include "media/media_probe.h"
#include "media/palette.h"
#include "media/region_render.h"

#include <algorithm>
#include <cmath>
#include <vips/vips.h>

namespace qe::codecs {

namespace {

// One byte per pixel of the `width` × `height` box at (left, top) of a picture of `imageWidth` ×
// `imageHeight`: 255 where the pixel's centre lies inside `outline` (even-odd), else 0; filled
// row by row between the outline's crossings.
std::vector<uint8_t> regionMask(const std::vector<std::pair<double, double>> &outline, int imageWidth, int imageHeight, int left,
                                int top, int width, int height)
{
    std::vector<uint8_t> mask(size_t(width) * size_t(height), 0);
    std::vector<double> crossings;
    const size_t n = outline.size();
    for (int row = 0; row < height; ++row) {
        // Where the row's pixel centres cross the outline, in pixels of the box.
        const double y = (top + row + 0.5) / imageHeight;
        crossings.clear();
        for (size_t i = 0; i < n; ++i) {
            const auto [x1, y1] = outline[i];
            const auto [x2, y2] = outline[(i + 1) % n];
            // An end exactly on y counts as above the row, so a vertex shared by two edges is not
            // counted twice and a closed outline crosses an even number of times. Level edges are
            // skipped too, which keeps the division below from dividing by zero.
            if ((y1 <= y) == (y2 <= y))
                continue;
            const double x = x1 + (y - y1) * (x2 - x1) / (y2 - y1);
            crossings.push_back(x * imageWidth - left);
        }
        std::sort(crossings.begin(), crossings.end());
        uint8_t *line = mask.data() + size_t(row) * size_t(width);
        // Crossings at 1.2 and 3.7 give from 1 and to 4, so columns 1, 2 and 3 fill, with centres
        // 1.5, 2.5 and 3.5. The clamps drop whatever runs past the box.
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Pixels whose centre (column + 0.5) lies between the two crossings.
            const int from = std::max(0, int(std::ceil(crossings[i] - 0.5)));
            const int to = std::min(width, int(std::ceil(crossings[i + 1] - 0.5)));
            if (from < to)
                std::fill(line + from, line + to, uint8_t(255));
        }
    }
    return mask;
}

// Calls that return an image directly, without a status, pass rc 0, so only the null test decides
// for them.
VipsImagePtr checked(VipsImage *image, int rc, const RegionCut &cut)
{
    if (rc != 0 || !image) {
        if (image)
            g_object_unref(image);
        throw Failure("Cannot cut a region of " + cut.file.filename().string() + ": " + takeVipsError());
    }
    return VipsImagePtr(image);
}

// The colours of the pixels the region shows (opaque enough), from a copy at most 256 wide.
std::vector<AssetPaletteColor> paletteOfRegion(VipsImage *rgba, const RegionCut &cut)
{
    VipsImage *out = nullptr;
    int rc = vips_thumbnail_image(rgba, &out, 256, "height", 256, "size", VIPS_SIZE_DOWN, nullptr);
    VipsImagePtr small = checked(out, rc, cut);
    size_t size = 0;
    auto *data = static_cast<uint8_t *>(vips_image_write_to_memory(small.get(), &size));
    if (!data)
        return {};
    std::vector<uint8_t> shown;
    // Steps four bytes at a time, so the input must be 8-bit RGBA. A region with no pixel at alpha
    // 128 or more gives an empty palette.
    for (size_t i = 0; i + 3 < size; i += 4)
        if (data[i + 3] >= 128)
            shown.insert(shown.end(), data + i, data + i + 3);
    g_free(data);
    if (shown.empty())
        return {};
    return extractPalette(shown.data(), int(shown.size() / 3), 1);
}

} // namespace

RegionRender renderRegion(const RegionCut &cut)
{
    ensureImportVips();
    VipsImage *out = nullptr;
    int rc = 0;
    if (!isVipsLoadable(cut.mimeType))
        throw Failure("No region can be cut from " + cut.file.filename().string() + " (" + cut.mimeType + ")");
    VipsImagePtr image = checked(vips_image_new_from_file(cut.file.c_str(), "access", VIPS_ACCESS_RANDOM, nullptr), 0, cut);
    // Turned upright, as the previews and the viewer show it.
    rc = vips_autorot(image.get(), &out, nullptr);
    image = checked(out, rc, cut);
    // Measured after the turn, which can swap the sides: the cut's fractions refer to the upright
    // picture.
    const int w = vips_image_get_width(image.get()), h = vips_image_get_height(image.get());
    // Sides that land on a pixel edge but for the rounding of their sum (0.4 + 0.2) stay on it.
    constexpr double kSlack = 1e-6;
    // Rounds outwards and keeps at least one pixel each way. With w 10, a right side of
    // 0.6000000000000001 gives 6, not 7, thanks to the slack; left and right both at 1.0 give 9
    // and 10.
    const int left = std::clamp(int(std::floor(cut.left * w + kSlack)), 0, w - 1);
    const int top = std::clamp(int(std::floor(cut.top * h + kSlack)), 0, h - 1);
    const int right = std::clamp(int(std::ceil(cut.right * w - kSlack)), left + 1, w);
    const int bottom = std::clamp(int(std::ceil(cut.bottom * h - kSlack)), top + 1, h);
    const int width = right - left, height = bottom - top;
    rc = vips_extract_area(image.get(), &out, left, top, width, height, nullptr);
    image = checked(out, rc, cut);
    // From here to the band cut the layout is settled for the code below: colour in bands 0 to 2,
    // alpha in band 3. Colour goes first so that a grey picture has three colour bands before
    // alpha is added.
    if (vips_image_get_interpretation(image.get()) != VIPS_INTERPRETATION_sRGB) {
        rc = vips_colourspace(image.get(), &out, VIPS_INTERPRETATION_sRGB, nullptr);
        image = checked(out, rc, cut);
    }
    if (vips_image_get_format(image.get()) != VIPS_FORMAT_UCHAR) {
        rc = vips_cast_uchar(image.get(), &out, nullptr);
        image = checked(out, rc, cut);
    }
    if (!vips_image_hasalpha(image.get())) {
        rc = vips_addalpha(image.get(), &out, nullptr);
        image = checked(out, rc, cut);
    }
    if (vips_image_get_bands(image.get()) > 4) {
        rc = vips_extract_band(image.get(), &out, 0, "n", 4, nullptr);
        image = checked(out, rc, cut);
    }
    if (!cut.outline.empty()) {
        // Outside the outline nothing shows: the alpha band times the mask.
        const std::vector<uint8_t> mask = regionMask(cut.outline, w, h, left, top, width, height);
        // Copied because the mask vector ends with this block, while the pixels are read only at
        // the copy to memory below.
        VipsImagePtr maskImage = checked(vips_image_new_from_memory_copy(mask.data(), mask.size(), width, height, 1, VIPS_FORMAT_UCHAR), 0, cut);
        VipsImage *colour = nullptr, *alpha = nullptr;
        rc = vips_extract_band(image.get(), &colour, 0, "n", 3, nullptr);
        VipsImagePtr colourImage = checked(colour, rc, cut);
        rc = vips_extract_band(image.get(), &alpha, 3, nullptr);
        VipsImagePtr alphaImage = checked(alpha, rc, cut);
        VipsImage *masked = nullptr;
        // ANDing with 255 keeps an alpha of 200 at 200, so transparency the picture already had
        // survives inside the outline.
        rc = vips_boolean(alphaImage.get(), maskImage.get(), &masked, VIPS_OPERATION_BOOLEAN_AND, nullptr);
        VipsImagePtr maskedAlpha = checked(masked, rc, cut);
        VipsImage *parts[2] = {colourImage.get(), maskedAlpha.get()};
        rc = vips_bandjoin(parts, &out, 2, nullptr);
        image = checked(out, rc, cut);
        rc = vips_copy(image.get(), &out, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
        image = checked(out, rc, cut);
    }
    // Without this copy, the PNG and the palette would each run the decoding and masking again.
    VipsImage *memory = vips_image_copy_memory(image.get());
    image = checked(memory, memory ? 0 : -1, cut);
    RegionRender render;
    void *buffer = nullptr;
    size_t length = 0;
    rc = vips_pngsave_buffer(image.get(), &buffer, &length, "strip", TRUE, nullptr);
    if (rc != 0 || !buffer)
        throw Failure("Cannot write the region of " + cut.file.filename().string() + ": " + takeVipsError());
    render.png.assign(static_cast<const char *>(buffer), length);
    g_free(buffer);
    render.palette = paletteOfRegion(image.get(), cut);
    return render;
}

} // namespace qe::codecs
