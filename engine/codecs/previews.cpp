#include "codecs/codecs.h"

#include "codecs/vips_support.h"
#include "core/failure.h"
#include "core/util.h"
#include "media/av_media.h"
#include "media/media_probe.h"
#include "media/palette.h"
#include "media/perceptual_hash.h"

#include <algorithm>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <mutex>
#include <vips/vips.h>

namespace fs = std::filesystem;

namespace qe::codecs {

namespace {

constexpr int kJpegQuality = 82;

struct Backdrop {
    uint8_t r, g, b;
    bool operator==(const Backdrop &) const = default;
};

VipsImagePtr check(VipsImage *image, int rc, const PreviewSource &source)
{
    if (rc != 0 || !image) {
        if (image)
            g_object_unref(image);
        throw Failure("Cannot make a preview of " + source.file.filename().string() + ": " + takeVipsError());
    }
    return VipsImagePtr(image);
}

// Brings any decoded picture to 8-bit sRGB, alpha kept, decoded once into memory: every
// flattening and every smaller size is made from these pixels.
VipsImagePtr toDisplayPixels(VipsImagePtr in, const PreviewSource &source)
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
    VipsImage *memory = vips_image_copy_memory(in.get());
    return check(memory, memory ? 0 : -1, source);
}

constexpr Backdrop kWhite{255, 255, 255};
// Light pictures on transparency (white and pale grey logos) stand on this instead of white.
constexpr Backdrop kDarkNeutral{56, 56, 58};
// Average lightness of the visible pixels above which the dark backdrop shows them better.
constexpr double kLightContent = 160;

// What a picture's transparency is filled with in the previews the grid shows. White, as
// always, unless the picture has transparency and what it shows is light: a white logo
// flattened onto white looks blank.
Backdrop shownBackdrop(VipsImage *pixels)
{
    if (!vips_image_hasalpha(pixels))
        return kWhite;
    size_t size = 0;
    auto *data = static_cast<const uint8_t *>(vips_image_write_to_memory(pixels, &size));
    if (!data)
        return kWhite;
    const int bands = vips_image_get_bands(pixels);
    const size_t count = size / size_t(bands);
    double weight = 0, light = 0;
    bool translucent = false;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t *p = data + i * size_t(bands);
        const double a = p[bands - 1] / 255.0;
        translucent = translucent || p[bands - 1] < 255;
        const double lightness = bands >= 4 ? 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2] : p[0];
        weight += a;
        light += a * lightness;
    }
    g_free(const_cast<uint8_t *>(data));
    return translucent && weight > 0 && light / weight > kLightContent ? kDarkNeutral : kWhite;
}

// The pixels onto `backdrop`, as 8-bit RGB without alpha: the form JPEG and the palette need.
VipsImagePtr flattenOnto(VipsImage *pixels, Backdrop backdrop, const PreviewSource &source)
{
    VipsImage *out = nullptr;
    g_object_ref(pixels);
    VipsImagePtr in(pixels);
    if (vips_image_hasalpha(in.get())) {
        VipsArrayDouble *colour = vips_array_double_newv(3, double(backdrop.r), double(backdrop.g), double(backdrop.b));
        const int rc = vips_flatten(in.get(), &out, "background", colour, nullptr);
        vips_area_unref(VIPS_AREA(colour));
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
    // Already opaque RGB: the decoded pixels themselves, with no second copy.
    if (in.get() == pixels)
        return in;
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
        return toDisplayPixels(std::move(image), source);
    }
    if (kindOfMimeType(source.mimeType) == MediaKind::Audio) {
        // Sound has no picture of its own; its cover art stands for it.
        const std::optional<std::string> cover = attachedPicture(source.file);
        if (!cover)
            throw Failure("The sound file " + source.file.filename().string() + " has no cover art");
        const int rc = vips_thumbnail_buffer(const_cast<char *>(cover->data()), cover->size(), &out, longSide, "height",
                                             longSide, "size", VIPS_SIZE_DOWN, nullptr);
        return toDisplayPixels(check(out, rc, source), source);
    }
    if (!isVipsLoadable(source.mimeType))
        throw Failure("No preview can be made of " + source.file.filename().string() + " (" + source.mimeType + ")");
    // Shrink-on-load: JPEG and WebP decode straight at a reduced scale.
    const int rc = vips_thumbnail(source.file.c_str(), &out, longSide, "height", longSide, "size", VIPS_SIZE_DOWN, nullptr);
    return toDisplayPixels(check(out, rc, source), source);
}

VipsImagePtr shrinkTo(VipsImage *in, int longSide, const PreviewSource &source)
{
    // A picture that fits already is that size: the same pixels, not a copy of them made
    // through a thread pool.
    if (std::max(vips_image_get_width(in), vips_image_get_height(in)) <= longSide) {
        g_object_ref(in);
        return VipsImagePtr(in);
    }
    VipsImage *out = nullptr;
    const int rc = vips_thumbnail_image(in, &out, longSide, "height", longSide, "size", VIPS_SIZE_DOWN, nullptr);
    VipsImagePtr image = check(out, rc, source);
    VipsImage *memory = vips_image_copy_memory(image.get());
    return check(memory, memory ? 0 : -1, source);
}

// The three sizes of one flattening, each made from the one above it.
struct PreviewImages {
    VipsImagePtr small, medium, large;
};

PreviewImages previewSizesOf(VipsImage *pixels, Backdrop backdrop, const PreviewSource &source)
{
    PreviewImages images;
    images.large = flattenOnto(pixels, backdrop, source);
    images.medium = shrinkTo(images.large.get(), previewLongSide(PreviewSize::Medium), source);
    images.small = shrinkTo(images.medium.get(), previewLongSide(PreviewSize::Small), source);
    return images;
}

// libjpeg reports a failure by a jump back to the compress call.
struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

// `rows` (8-bit RGB, `stride` bytes apart) as a JPEG in `out`; false when libjpeg failed.
bool compressRgb(const uint8_t *rows, int width, int height, size_t stride, std::string &out)
{
    jpeg_compress_struct c;
    JpegFailure failure;
    unsigned char *buffer = nullptr;
    unsigned long length = 0;
    c.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = [](j_common_ptr info) { std::longjmp(reinterpret_cast<JpegFailure *>(info->err)->back, 1); };
    if (setjmp(failure.back)) {
        jpeg_destroy_compress(&c);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &buffer, &length);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, kJpegQuality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rows + size_t(c.next_scanline) * stride);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    out.assign(reinterpret_cast<const char *>(buffer), length);
    std::free(buffer);
    return true;
}

// The pixels of a picture held in memory as one block (what toDisplayPixels, flattenOnto and
// shrinkTo give), read in place; nullptr for any other image.
const uint8_t *memoryPixels(VipsImage *image)
{
    if (vips_image_get_format(image) != VIPS_FORMAT_UCHAR || vips_image_get_bands(image) != 3 ||
        vips_image_wio_input(image) != 0) {
        vips_error_clear();
        return nullptr;
    }
    return static_cast<const uint8_t *>(static_cast<const void *>(VIPS_IMAGE_ADDR(image, 0, 0)));
}

std::string encodeJpeg(VipsImage *image, const PreviewSource &source)
{
    // A preview's pixels are in memory already: libjpeg takes their rows on this thread, where a
    // libvips save would run its thread pool and hand every strip of rows across threads.
    if (const uint8_t *rows = memoryPixels(image)) {
        std::string bytes;
        if (compressRgb(rows, vips_image_get_width(image), vips_image_get_height(image),
                        size_t(VIPS_IMAGE_SIZEOF_LINE(image)), bytes))
            return bytes;
        throw Failure("Cannot encode a preview of " + source.file.filename().string());
    }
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
    const int w = vips_image_get_width(rgb), h = vips_image_get_height(rgb);
    const auto read = [&](const uint8_t *pixels) {
        if (palette)
            *palette = extractPalette(pixels, w, h);
        if (fingerprint)
            *fingerprint = perceptualHash(pixels, w, h);
    };
    // In memory as one block, rows end to end: read in place.
    if (const uint8_t *pixels = memoryPixels(rgb); pixels && size_t(VIPS_IMAGE_SIZEOF_LINE(rgb)) == size_t(w) * 3) {
        read(pixels);
        return;
    }
    size_t size = 0;
    void *pixels = vips_image_write_to_memory(rgb, &size);
    if (!pixels)
        return;
    if (size >= size_t(w) * size_t(h) * 3)
        read(static_cast<const uint8_t *>(pixels));
    g_free(pixels);
}

std::vector<AssetPaletteColor> paletteOf(VipsImage *rgb)
{
    std::vector<AssetPaletteColor> colours;
    describe(rgb, &colours, nullptr);
    return colours;
}

// A JPEG file less its metadata (APP1 to APP15 and comments: camera data, places, profiles,
// embedded thumbnails), its pixels' bytes as they are; empty when its markers do not parse.
std::string withoutMetadata(const std::string &jpeg)
{
    const auto byte = [&](size_t i) { return uint8_t(jpeg[i]); };
    if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return {};
    std::string out = jpeg.substr(0, 2);
    size_t at = 2;
    while (at + 4 <= jpeg.size()) {
        if (byte(at) != 0xFF)
            return {};
        const uint8_t marker = byte(at + 1);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        const size_t length = (size_t(byte(at + 2)) << 8) | byte(at + 3);
        if (length < 2 || at + 2 + length > jpeg.size())
            return {};
        // From the scan on, the rest is entropy-coded data and the end marker.
        if (marker == 0xDA) {
            out.append(jpeg, at, std::string::npos);
            return out;
        }
        if (!((marker >= 0xE1 && marker <= 0xEF) || marker == 0xFE))
            out.append(jpeg, at, 2 + length);
        at += 2 + length;
    }
    return {};
}

// What a source's header tells before its pixels are decoded: its pixel size, and whether it
// is a JPEG that shows as it is stored (8-bit sRGB or grey, no turn to apply and no colour
// profile to convert from), so its own bytes less metadata show what a preview of it would.
struct SourceHeader {
    int width = 0, height = 0;
    bool jpeg = false;
    bool streamed = false; // decoded at a reduced scale (a JPEG)
    bool asStored = false;
};

SourceHeader readHeader(const PreviewSource &source)
{
    SourceHeader out;
    // A video frame and a sound file's cover art are decoded at the size asked for.
    if (!isVipsLoadable(source.mimeType) || kindOfMimeType(source.mimeType) == MediaKind::Audio)
        return out;
    ensureImportVips();
    VipsImage *header = vips_image_new_from_file(source.file.c_str(), nullptr);
    if (!header) {
        vips_error_clear();
        return out;
    }
    VipsImagePtr image(header);
    out.width = vips_image_get_width(header);
    out.height = vips_image_get_height(header);
    const char *loader = nullptr;
    const std::string name = vips_image_get_string(header, "vips-loader", &loader) == 0 && loader ? loader : "";
    out.jpeg = name == "jpegload";
    out.streamed = out.jpeg;
    if (!out.jpeg || source.mimeType != "image/jpeg")
        return out;
    const VipsInterpretation interp = vips_image_get_interpretation(header);
    int orientation = 1;
    if (vips_image_get_typeof(header, VIPS_META_ORIENTATION))
        vips_image_get_int(header, VIPS_META_ORIENTATION, &orientation);
    out.asStored = vips_image_get_format(header) == VIPS_FORMAT_UCHAR &&
                   ((vips_image_get_bands(header) == 3 && interp == VIPS_INTERPRETATION_sRGB) ||
                    (vips_image_get_bands(header) == 1 && interp == VIPS_INTERPRETATION_B_W)) &&
                   !vips_image_get_typeof(header, VIPS_META_ICC_NAME) && orientation == 1;
    return out;
}

// The memory the decoders of all workers may hold at once. A JPEG decodes at a reduced scale,
// a video frame or a cover at the size asked for; other pictures (PNG, GIF, TIFF ...) may be
// decoded whole, so a few large ones at once would outgrow any count of workers: each decode
// waits until its share fits, and one larger than the whole budget runs alone.
constexpr int64_t kDecodeBudget = int64_t(192) << 20;

int64_t decodeBytes(const SourceHeader &header)
{
    const int64_t pixels = int64_t(std::max(header.width, 1)) * int64_t(std::max(header.height, 1));
    const int64_t large = int64_t(previewLongSide(PreviewSize::Large));
    // What every decode holds at the end: the largest preview's pixels, flattened and shrunk.
    const int64_t previews = large * large * 4 * 3;
    if (header.streamed || header.width == 0)
        return previews + std::min<int64_t>(pixels * 4, large * large * 4 * 4);
    // Measured on 12 MP pictures with transparency: about six bytes a pixel at the decode's peak.
    return previews + pixels * 6;
}

class DecodeBudget {
public:
    // Holds `bytes` of the budget (all of it for a larger decode) while alive.
    class Share {
    public:
        Share(DecodeBudget &budget, int64_t bytes) : m_budget(budget), m_bytes(std::min(bytes, kDecodeBudget))
        {
            std::unique_lock lock(m_budget.m_mutex);
            m_budget.m_freed.wait(lock, [&] { return m_budget.m_held + m_bytes <= kDecodeBudget; });
            m_budget.m_held += m_bytes;
        }
        ~Share()
        {
            {
                std::lock_guard lock(m_budget.m_mutex);
                m_budget.m_held -= m_bytes;
            }
            m_budget.m_freed.notify_all();
        }
        Share(const Share &) = delete;
        Share &operator=(const Share &) = delete;

    private:
        DecodeBudget &m_budget;
        int64_t m_bytes;
    };

private:
    std::mutex m_mutex;
    std::condition_variable m_freed;
    int64_t m_held = 0;
};

DecodeBudget &decodeBudget()
{
    static DecodeBudget *budget = new DecodeBudget();
    return *budget;
}

} // namespace

void makePreviews(const PreviewSource &source, const fs::path &library, const std::string &assetId,
                  std::vector<AssetPaletteColor> *palette, uint64_t *fingerprint)
{
    // Checked before any decoding, so a bad id costs nothing.
    const fs::path target[3] = {previewPath(library, assetId, PreviewSize::Small),
                                previewPath(library, assetId, PreviewSize::Medium),
                                previewPath(library, assetId, PreviewSize::Large)};
    const SourceHeader header = readHeader(source);
    const DecodeBudget::Share share(decodeBudget(), decodeBytes(header));
    VipsImagePtr pixels = loadAtMost(source, previewLongSide(PreviewSize::Large));
    // The palette and the fingerprint keep reading the picture on white, so a picture imported
    // again matches what its first import stored, whatever backdrop its previews show.
    const PreviewImages onWhite = previewSizesOf(pixels.get(), kWhite, source);
    const Backdrop backdrop = shownBackdrop(pixels.get());
    const PreviewImages shown = backdrop == kWhite ? PreviewImages{} : previewSizesOf(pixels.get(), backdrop, source);
    const PreviewImages &images = backdrop == kWhite ? onWhite : shown;
    // A JPEG that fits a size and shows as stored may be that preview itself: of it and its
    // re-encode the smaller is kept, so no preview is larger than its source.
    const int width = header.width, height = header.height;
    std::string stored;
    if (header.asStored)
        stored = withoutMetadata(readFile(source.file));
    VipsImage *const sized[3] = {images.small.get(), images.medium.get(), images.large.get()};
    std::string bytes[3];
    for (int i = 0; i < 3; ++i) {
        // A size the picture fits is the same pixels as the one below it, and so the same file.
        if (i > 0 && sized[i] == sized[i - 1]) {
            bytes[i] = bytes[i - 1];
            continue;
        }
        const int side = previewLongSide(kAllPreviewSizes[i]);
        bytes[i] = encodeJpeg(sized[i], source);
        if (!stored.empty() && width <= side && height <= side && stored.size() <= bytes[i].size())
            bytes[i] = stored;
    }
    describe(onWhite.small.get(), palette, fingerprint);
    for (int i = 0; i < 3; ++i)
        writeBytesAtomically(target[i], bytes[i].data(), bytes[i].size(), false);
}

std::vector<AssetPaletteColor> paletteOfSource(const PreviewSource &source)
{
    VipsImagePtr pixels = loadAtMost(source, previewLongSide(PreviewSize::Small));
    return paletteOf(flattenOnto(pixels.get(), kWhite, source).get());
}

std::string renderJpeg(const PreviewSource &source, int longSide)
{
    VipsImagePtr pixels = loadAtMost(source, longSide);
    return encodeJpeg(flattenOnto(pixels.get(), shownBackdrop(pixels.get()), source).get(), source);
}

} // namespace qe::codecs
