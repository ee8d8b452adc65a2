/*
 * Checks whether a picture can be converted for an export, and converts it to JPEG, PNG or WebP
 * with libvips. `inspectExportImage` reports size, alpha and the reason against a conversion;
 * `encodeExportImage` applies the same `whyNot` test, then turns, converts to sRGB, shrinks and
 * flattens the picture as needed. Each of these goes through `step`, which swaps the current image
 * for the next. The finished pixels are put in memory once and encoded one or more times,
 * depending on whether a target size is set.
 */
#include "codecs/codecs.h"

#include "codecs/vips_support.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vips/vips.h>

namespace qe::codecs {

namespace {

VipsImage *openSource(const ExportImageSource &source, VipsAccess access)
{
    // Only the three formats an export converts are ever decoded here; the blocked loaders stay
    // blocked.
    ensureVips();
    // Bytes in memory win over the file path. libvips reads from the buffer without copying it, so
    // the source has to outlive the image.
    if (!source.bytes.empty())
        return vips_image_new_from_buffer(source.bytes.data(), source.bytes.size(), "", "access", access, nullptr);
    return vips_image_new_from_file(source.file.c_str(), "access", access, nullptr);
}

// The colour space an embedded ICC profile describes (bytes 16 to 19 of its header).
std::string profileSpace(VipsImage *image)
{
    if (!vips_image_get_typeof(image, VIPS_META_ICC_NAME))
        return {};
    const void *data = nullptr;
    size_t length = 0;
    // The four characters end at byte 20, so a shorter profile cannot be read. "broken" matches
    // neither accepted space, which makes `whyNot` refuse the picture.
    if (vips_image_get_blob(image, VIPS_META_ICC_NAME, &data, &length) != 0 || length < 20)
        return "broken";
    return std::string(static_cast<const char *>(data) + 16, 4);
}

bool turnsOnItsSide(VipsImage *image)
{
    int orientation = 1;
    if (vips_image_get_typeof(image, VIPS_META_ORIENTATION))
        vips_image_get_int(image, VIPS_META_ORIENTATION, &orientation);
    // Orientations 5 to 8 swap width and height; 1 to 4 keep them. A picture without the tag
    // counts as 1, upright.
    return orientation >= 5 && orientation <= 8;
}

// Empty means convertible. "animated" is a marker, not a message: both callers compare against it,
// so the word has to stay the same in all three places.
std::string whyNot(VipsImage *image)
{
    if (vips_image_get_n_pages(image) > 1)
        return "animated";
    const VipsBandFormat format = vips_image_get_format(image);
    if (format != VIPS_FORMAT_UCHAR && format != VIPS_FORMAT_CHAR)
        return "Only 8-bit images can be converted.";
    const VipsInterpretation interp = vips_image_get_interpretation(image);
    if (interp == VIPS_INTERPRETATION_CMYK)
        return "CMYK images cannot be converted.";
    const std::string space = profileSpace(image);
    // ICC signatures have four characters, hence the space after RGB. No profile at all is
    // accepted too.
    if (!space.empty() && space != "RGB " && space != "GRAY")
        return "The image's color profile is not supported.";
    if (interp != VIPS_INTERPRETATION_sRGB && interp != VIPS_INTERPRETATION_B_W && interp != VIPS_INTERPRETATION_RGB &&
        interp != VIPS_INTERPRETATION_MULTIBAND)
        return "The image's color space is not supported.";
    const int bands = vips_image_get_bands(image);
    if (bands < 1 || bands > 4)
        return "The image's color space is not supported.";
    return {};
}

// Replaces `image` by `next` (taking it over), or keeps it and reports failure.
bool step(VipsImagePtr &image, const std::function<int(VipsImage *, VipsImage **)> &operation)
{
    VipsImage *next = nullptr;
    if (operation(image.get(), &next) != 0 || !next)
        return false;
    // Dropping the old image is fine here, because `next` holds its own reference to the input it
    // is computed from.
    image.reset(next);
    return true;
}

} // namespace

ExportImageFacts inspectExportImage(const ExportImageSource &source)
{
    ExportImageFacts facts;
    // Sequential access is enough, since only header fields are read below.
    VipsImagePtr image(openSource(source, VIPS_ACCESS_SEQUENTIAL));
    if (!image) {
        facts.unsupported = "The image cannot be read: " + takeVipsError();
        return facts;
    }
    facts.width = vips_image_get_width(image.get());
    facts.height = vips_image_get_height(image.get());
    // Reports the size as the picture is seen: 4000 × 3000 with orientation 6 gives 3000 × 4000.
    // `encodeExportImage` measures after turning, so both speak of the same size.
    if (turnsOnItsSide(image.get()))
        std::swap(facts.width, facts.height);
    facts.hasAlpha = vips_image_hasalpha(image.get());
    facts.unsupported = whyNot(image.get());
    facts.animated = facts.unsupported == "animated";
    return facts;
}

// The result holds either the bytes, an error text or `cancelled`. Cancellation is asked for
// between steps and before each encode of the size search, so a running step is finished first.
ExportImageResult encodeExportImage(const ExportImageSource &source, const ExportImageEncode &encode)
{
    ExportImageResult result;
    auto fail = [&](const std::string &what) {
        result.bytes.clear();
        result.error = what + ": " + takeVipsError();
        return result;
    };
    auto stopped = [&] {
        if (encode.cancelled && encode.cancelled()) {
            result.cancelled = true;
            return true;
        }
        return false;
    };
    // The whole picture is needed in memory anyway for a target size's search, and a random
    // access read lets the resize and the encodes run over decoded pixels.
    VipsImagePtr image(openSource(source, VIPS_ACCESS_RANDOM));
    if (!image)
        return fail("The image cannot be read");
    if (const std::string why = whyNot(image.get()); !why.empty()) {
        result.error = why == "animated" ? "Animated images cannot be converted." : why;
        return result;
    }
    if (stopped())
        return result;
    // Pixels turned as the file says, since the orientation tag goes with the metadata.
    if (!step(image, [](VipsImage *in, VipsImage **out) { return vips_autorot(in, out, nullptr); }))
        return fail("The image cannot be turned");
    // A tagged picture is converted to sRGB; an untagged one is read as sRGB.
    if (!profileSpace(image.get()).empty()) {
        if (!step(image, [](VipsImage *in, VipsImage **out) {
                return vips_icc_transform(in, out, "srgb", "embedded", TRUE, "intent", VIPS_INTENT_RELATIVE, nullptr);
            }))
            return fail("The image's color profile cannot be applied");
        if (vips_image_get_format(image.get()) != VIPS_FORMAT_UCHAR &&
            !step(image, [](VipsImage *in, VipsImage **out) { return vips_cast_uchar(in, out, nullptr); }))
            return fail("The image cannot be converted");
    } else if (vips_image_get_interpretation(image.get()) == VIPS_INTERPRETATION_B_W || vips_image_get_bands(image.get()) <= 2) {
        if (!step(image, [](VipsImage *in, VipsImage **out) { return vips_colourspace(in, out, VIPS_INTERPRETATION_sRGB, nullptr); }))
            return fail("The image cannot be converted");
    }
    if (stopped())
        return result;
    const int width = vips_image_get_width(image.get());
    const int height = vips_image_get_height(image.get());
    // Zero or less keeps the source size, and a larger wish is cut down to it, so a picture is not
    // enlarged: 5000 asked of 4000 gives 4000.
    const int targetWidth = std::clamp(encode.width > 0 ? encode.width : width, 1, width);
    const int targetHeight = std::clamp(encode.height > 0 ? encode.height : height, 1, height);
    if (targetWidth != width || targetHeight != height) {
        // The two scales are independent, so the caller decides the proportions: 4000 × 3000 to
        // 1000 × 700 scales by 0.25 and about 0.233.
        const double hscale = double(targetWidth) / width;
        const double vscale = double(targetHeight) / height;
        if (!step(image, [&](VipsImage *in, VipsImage **out) {
                return vips_resize(in, out, hscale, "vscale", vscale, "kernel", VIPS_KERNEL_LANCZOS3, nullptr);
            }))
            return fail("The image cannot be resized");
    }
    // JPEG has no transparency, so the picture is laid on the wanted background first.
    if (encode.format == ExportImageFormat::jpeg && vips_image_hasalpha(image.get())) {
        VipsArrayDouble *background = vips_array_double_newv(3, double(encode.background[0]), double(encode.background[1]),
                                                             double(encode.background[2]));
        const bool flattened = step(image, [&](VipsImage *in, VipsImage **out) {
            return vips_flatten(in, out, "background", background, nullptr);
        });
        vips_area_unref(VIPS_AREA(background));
        if (!flattened)
            return fail("The image cannot be flattened");
    }
    // Decoded once; every encode below reads the same pixels.
    VipsImage *memory = vips_image_copy_memory(image.get());
    if (!memory)
        return fail("The image cannot be decoded");
    image.reset(memory);
    if (stopped())
        return result;
    // Read back from the image, as the resize does its own rounding.
    result.width = vips_image_get_width(image.get());
    result.height = vips_image_get_height(image.get());

    // `quality` has an effect for JPEG alone; PNG and WebP are saved without loss. The buffer
    // comes from libvips and is released with `g_free` after copying.
    auto encodeAt = [&](int quality, std::string &bytes) {
        void *buffer = nullptr;
        size_t length = 0;
        int rc = -1;
        switch (encode.format) {
        case ExportImageFormat::jpeg:
            rc = vips_jpegsave_buffer(image.get(), &buffer, &length, "Q", quality, "strip", TRUE,
                                      "optimize_coding", TRUE, nullptr);
            break;
        case ExportImageFormat::png:
            rc = vips_pngsave_buffer(image.get(), &buffer, &length, "strip", TRUE, nullptr);
            break;
        case ExportImageFormat::webp:
            rc = vips_webpsave_buffer(image.get(), &buffer, &length, "lossless", TRUE, "strip", TRUE, nullptr);
            break;
        }
        if (rc != 0)
            return false;
        bytes.assign(static_cast<const char *>(buffer), length);
        g_free(buffer);
        return true;
    };

    const int ceiling = std::clamp(encode.quality, 1, 100);
    // Without a target, or in a lossless format, there is nothing to search for and one encode is
    // enough.
    if (encode.format != ExportImageFormat::jpeg || !encode.targetBytes) {
        if (!encodeAt(ceiling, result.bytes))
            return fail("The image cannot be encoded");
        result.quality = ceiling;
        return result;
    }
    // The highest quality at or below the ceiling whose file meets the target; quality 1 when
    // none does. File size grows with quality, so a binary search finds it.
    std::string best;
    int bestQuality = 0;
    int low = 1, high = ceiling;
    while (low <= high) {
        if (stopped())
            return result;
        // With a ceiling of 90 and 60 the highest quality that fits, the rounds try 45, 68, 56,
        // 62, 59, 60 and 61. `best` keeps the bytes of the last fit, so the winner is not encoded
        // again.
        const int mid = low + (high - low) / 2;
        std::string bytes;
        if (!encodeAt(mid, bytes))
            return fail("The image cannot be encoded");
        if (int64_t(bytes.size()) <= *encode.targetBytes) {
            best = std::move(bytes);
            bestQuality = mid;
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    // Zero means that no quality fitted. The quality 1 file is returned even though it is over the
    // target, without an error, so the caller has to compare the size.
    if (bestQuality == 0) {
        if (!encodeAt(1, best))
            return fail("The image cannot be encoded");
        bestQuality = 1;
    }
    result.bytes = std::move(best);
    result.quality = bestQuality;
    return result;
}

} // namespace qe::codecs
