/*
 * Reads a picture's header with libvips and fills in its displayed width and height, whether it is
 * animated and how long one pass of its frames lasts. The kind and MIME type in the facts must be
 * set beforehand, because the animation test reads them. An unreadable file throws.
 */
#include "codecs/codecs.h"

#include "codecs/vips_support.h"
#include "core/failure.h"

#include <vips/vips.h>

namespace qe::codecs {

void probeImage(const std::filesystem::path &file, MediaFacts &facts)
{
    ensureImportVips();
    // Header only: the pixels are not decoded here.
    VipsImagePtr image(vips_image_new_from_file(file.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
    if (!image)
        throw Failure("Cannot read the image " + file.filename().string() + ": " + takeVipsError(), EngineErrorCode::unreadableFile);
    int w = vips_image_get_width(image.get());
    int h = vips_image_get_height(image.get());
    const int pages = vips_image_get_n_pages(image.get());
    int pageHeight = vips_image_get_page_height(image.get());
    // A multi-page image can be loaded as one tall strip, so the height of a single page wins.
    // This precedes the swap below, since page height is measured before turning.
    if (pageHeight > 0 && pageHeight < h)
        h = pageHeight;
    // EXIF orientations 5 to 8 turn the picture on its side.
    int orientation = 1;
    if (vips_image_get_typeof(image.get(), VIPS_META_ORIENTATION))
        vips_image_get_int(image.get(), VIPS_META_ORIENTATION, &orientation);
    // For example, 4000 x 3000 with orientation 6 is reported as 3000 x 4000.
    if (orientation >= 5 && orientation <= 8)
        std::swap(w, h);
    facts.width = w;
    facts.height = h;
    facts.isAnimated = facts.kind == MediaKind::Image && pages > 1 &&
                       (facts.mimeType == "image/gif" || facts.mimeType == "image/webp" || facts.mimeType == "image/png");
    if (facts.isAnimated && vips_image_get_typeof(image.get(), "delay")) {
        int *delays = nullptr;
        int count = 0;
        // The array belongs to the image and must not be freed here.
        if (vips_image_get_array_int(image.get(), "delay", &delays, &count) == 0 && delays) {
            double total = 0;
            for (int i = 0; i < count; ++i)
                total += delays[i];
            // Delays are in milliseconds: 100, 100 and 200 give 0.4 seconds. A zero total leaves
            // the duration untouched.
            if (total > 0)
                facts.duration = total / 1000.0;
        }
    }
}

} // namespace qe::codecs
