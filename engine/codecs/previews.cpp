#include "codecs/codecs.h"

#include "codecs/vips_support.h"
#include "core/failure.h"
#include "media/av_media.h"
#include "media/media_probe.h"
#include "media/palette.h"
#include "media/perceptual_hash.h"

#include <vips/vips.h>

namespace fs = std::filesystem;

namespace qe::codecs {

namespace {

constexpr int kJpegQuality = 82;

VipsImagePtr check(VipsImage *image, int rc, const PreviewSource &source)
{
    if (rc != 0 || !image) {
        if (image)
            g_object_unref(image);
        throw Failure("Cannot make a preview of " + source.file.filename().string() + ": " + takeVipsError());
    }
    return VipsImagePtr(image);
}

// Brings any decoded picture to 8-bit sRGB without alpha, the form JPEG and the palette need.
VipsImagePtr toDisplayRgb(VipsImagePtr in, const PreviewSource &source)
{
    VipsImage *out = nullptr;
    const VipsInterpretation interp = vips_image_get_interpretation(in.get());
    if (interp != VIPS_INTERPRETATION_sRGB && interp != VIPS_INTERPRETATION_B_W) {
        const int rc = vips_colourspace(in.get(), &out, VIPS_INTERPRETATION_sRGB, nullptr);
        in = check(out, rc, source);
    }
    if (vips_image_get_format(in.get()) != VIPS_FORMAT_UCHAR) {
        const int rc = vips_cast_uchar(in.get(), &out, nullptr);
        in = check(out, rc, source);
    }
    if (vips_image_hasalpha(in.get())) {
        VipsArrayDouble *white = vips_array_double_newv(3, 255.0, 255.0, 255.0);
        const int rc = vips_flatten(in.get(), &out, "background", white, nullptr);
        vips_area_unref(VIPS_AREA(white));
        in = check(out, rc, source);
    }
    if (vips_image_get_bands(in.get()) == 1) {
        VipsImage *bands[3] = {in.get(), in.get(), in.get()};
        const int rc = vips_bandjoin(bands, &out, 3, nullptr);
        in = check(out, rc, source);
    } else if (vips_image_get_bands(in.get()) > 3) {
        const int rc = vips_extract_band(in.get(), &out, 0, "n", 3, nullptr);
        in = check(out, rc, source);
    }
    // Decode once; every smaller size is made from these pixels.
    VipsImage *memory = vips_image_copy_memory(in.get());
    return check(memory, memory ? 0 : -1, source);
}

VipsImagePtr loadAtMost(const PreviewSource &source, int longSide)
{
    ensureImportVips();
    VipsImage *out = nullptr;
    if (kindOfMimeType(source.mimeType) == MediaKind::Video) {
        const double at = source.frameTime.value_or(-1.0) >= 0 ? *source.frameTime
                                                               : defaultFrameTime(probeAv(source.file).duration);
        RgbFrame frame = grabVideoFrame(source.file, at, longSide);
        out = vips_image_new_from_memory_copy(frame.pixels.data(), frame.pixels.size(), frame.width, frame.height, 3,
                                              VIPS_FORMAT_UCHAR);
        VipsImagePtr image = check(out, out ? 0 : -1, source);
        return toDisplayRgb(std::move(image), source);
    }
    if (kindOfMimeType(source.mimeType) == MediaKind::Audio) {
        // Sound has no picture of its own; its cover art stands for it.
        const std::optional<std::string> cover = attachedPicture(source.file);
        if (!cover)
            throw Failure("The sound file " + source.file.filename().string() + " has no cover art");
        const int rc = vips_thumbnail_buffer(const_cast<char *>(cover->data()), cover->size(), &out, longSide, "height",
                                             longSide, "size", VIPS_SIZE_DOWN, nullptr);
        return toDisplayRgb(check(out, rc, source), source);
    }
    if (!isVipsLoadable(source.mimeType))
        throw Failure("No preview can be made of " + source.file.filename().string() + " (" + source.mimeType + ")");
    // Shrink-on-load: JPEG and WebP decode straight at a reduced scale.
    const int rc = vips_thumbnail(source.file.c_str(), &out, longSide, "height", longSide, "size", VIPS_SIZE_DOWN, nullptr);
    return toDisplayRgb(check(out, rc, source), source);
}

VipsImagePtr shrinkTo(VipsImage *in, int longSide, const PreviewSource &source)
{
    VipsImage *out = nullptr;
    const int rc = vips_thumbnail_image(in, &out, longSide, "height", longSide, "size", VIPS_SIZE_DOWN, nullptr);
    VipsImagePtr image = check(out, rc, source);
    VipsImage *memory = vips_image_copy_memory(image.get());
    return check(memory, memory ? 0 : -1, source);
}

std::string encodeJpeg(VipsImage *image, const PreviewSource &source)
{
    void *buffer = nullptr;
    size_t length = 0;
    if (vips_jpegsave_buffer(image, &buffer, &length, "Q", kJpegQuality, "strip", TRUE, nullptr) != 0)
        throw Failure("Cannot encode a preview of " + source.file.filename().string() + ": " + takeVipsError());
    std::string bytes(static_cast<const char *>(buffer), length);
    g_free(buffer);
    return bytes;
}

// The palette and the perceptual hash of a decoded picture, from one read of its pixels.
void describe(VipsImage *rgb, std::vector<AssetPaletteColor> *palette, uint64_t *fingerprint)
{
    if (!palette && !fingerprint)
        return;
    size_t size = 0;
    void *pixels = vips_image_write_to_memory(rgb, &size);
    if (!pixels)
        return;
    const int w = vips_image_get_width(rgb), h = vips_image_get_height(rgb);
    if (size >= size_t(w) * size_t(h) * 3) {
        if (palette)
            *palette = extractPalette(static_cast<const uint8_t *>(pixels), w, h);
        if (fingerprint)
            *fingerprint = perceptualHash(static_cast<const uint8_t *>(pixels), w, h);
    }
    g_free(pixels);
}

std::vector<AssetPaletteColor> paletteOf(VipsImage *rgb)
{
    std::vector<AssetPaletteColor> colours;
    describe(rgb, &colours, nullptr);
    return colours;
}

} // namespace

void makePreviews(const PreviewSource &source, const fs::path &library, const std::string &assetId,
                  std::vector<AssetPaletteColor> *palette, uint64_t *fingerprint)
{
    // Checked before any decoding, so a bad id costs nothing.
    const fs::path target[3] = {previewPath(library, assetId, PreviewSize::Small),
                                previewPath(library, assetId, PreviewSize::Medium),
                                previewPath(library, assetId, PreviewSize::Large)};
    VipsImagePtr large = loadAtMost(source, previewLongSide(PreviewSize::Large));
    VipsImagePtr medium = shrinkTo(large.get(), previewLongSide(PreviewSize::Medium), source);
    VipsImagePtr small = shrinkTo(medium.get(), previewLongSide(PreviewSize::Small), source);
    const std::string bytes[3] = {encodeJpeg(small.get(), source), encodeJpeg(medium.get(), source),
                                  encodeJpeg(large.get(), source)};
    describe(small.get(), palette, fingerprint);
    for (int i = 0; i < 3; ++i)
        writeBytesAtomically(target[i], bytes[i].data(), bytes[i].size(), false);
}

std::vector<AssetPaletteColor> paletteOfSource(const PreviewSource &source)
{
    VipsImagePtr small = loadAtMost(source, previewLongSide(PreviewSize::Small));
    return paletteOf(small.get());
}

std::string renderJpeg(const PreviewSource &source, int longSide)
{
    VipsImagePtr image = loadAtMost(source, longSide);
    return encodeJpeg(image.get(), source);
}

} // namespace qe::codecs
