/*
 * Computes the perceptual hash of a picture file from a small thumbnail. The thumbnail is brought
 * step by step to 8-bit sRGB with three bands, the layout the hash call is given, and each step
 * replaces the image the next one works on. Any libvips failure throws.
 */
#include "codecs/codecs.h"

#include "codecs/vips_support.h"
#include "core/failure.h"
#include "media/perceptual_hash.h"

#include <vips/vips.h>

namespace qe::codecs {

uint64_t perceptualHashOfFile(const std::filesystem::path &picture)
{
    ensureImportVips();
    VipsImage *raw = nullptr;
    // Fits the picture into 192 x 192 keeping its proportions, and never enlarges: 4000 x 3000
    // becomes 192 x 144, while 100 x 80 stays as it is.
    if (vips_thumbnail(picture.c_str(), &raw, 192, "height", 192, "size", VIPS_SIZE_DOWN, nullptr) != 0 || !raw)
        throw Failure("Cannot read the picture " + picture.filename().string() + ": " + takeVipsError(), EngineErrorCode::unreadableFile);
    VipsImagePtr image(raw);
    VipsImage *out = nullptr;
    if (vips_image_get_interpretation(image.get()) != VIPS_INTERPRETATION_sRGB) {
        if (vips_colourspace(image.get(), &out, VIPS_INTERPRETATION_sRGB, nullptr) != 0)
            throw Failure("Cannot read the picture " + picture.filename().string() + ": " + takeVipsError(), EngineErrorCode::unreadableFile);
        // The new image holds its own reference to its input, so the old one can be released here.
        image.reset(out);
    }
    if (vips_image_get_format(image.get()) != VIPS_FORMAT_UCHAR) {
        if (vips_cast_uchar(image.get(), &out, nullptr) != 0)
            throw Failure("Cannot read the picture " + picture.filename().string() + ": " + takeVipsError(), EngineErrorCode::unreadableFile);
        image.reset(out);
    }
    // Checked after the colour conversion, which turns grey into three bands. Further bands, such
    // as alpha, are dropped without blending.
    if (vips_image_get_bands(image.get()) != 3) {
        if (vips_image_get_bands(image.get()) < 3)
            throw Failure("Cannot read the picture " + picture.filename().string(), EngineErrorCode::unreadableFile);
        if (vips_extract_band(image.get(), &out, 0, "n", 3, nullptr) != 0)
            throw Failure("Cannot read the picture " + picture.filename().string() + ": " + takeVipsError(), EngineErrorCode::unreadableFile);
        image.reset(out);
    }
    size_t size = 0;
    void *pixels = vips_image_write_to_memory(image.get(), &size);
    if (!pixels)
        throw Failure("Cannot read the picture " + picture.filename().string() + ": " + takeVipsError(), EngineErrorCode::unreadableFile);
    const int w = vips_image_get_width(image.get()), h = vips_image_get_height(image.get());
    // A 192 x 144 thumbnail needs 82944 bytes; a shorter buffer yields 0 instead of being read
    // past its end.
    const uint64_t hash = size >= size_t(w) * size_t(h) * 3 ? perceptualHash(static_cast<const uint8_t *>(pixels), w, h) : 0;
    g_free(pixels);
    return hash;
}

} // namespace qe::codecs
