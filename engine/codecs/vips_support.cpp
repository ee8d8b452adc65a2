#include "codecs/vips_support.h"

#include "core/failure.h"

#include <mutex>
#include <string>
#include <vips/vips.h>
// After vips.h, which it needs.
#include <vips/vector.h>

namespace qe {

void ensureVips()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (VIPS_INIT("quonta-engine") != 0)
            throw Failure("The image library could not start: " + takeVipsError());
        vips_cache_set_max(0);
        vips_cache_set_max_mem(0);
        vips_block_untrusted_set(TRUE);
        // Imports already run one image per worker thread; libvips' own pool per image (one
        // thread per core again) multiplies the buffers in flight and doubles peak memory on
        // a mixed import, for no gain in images per second.
        vips_concurrency_set(1);
        // The vector paths compile their inner loops at run time, and that compiler's code
        // memory is not safe to grow from several threads at once: an import making previews
        // on every core corrupted the heap within a few thousand pictures. The plain C paths
        // give the same pixels.
        vips_vector_set_enabled(FALSE);
    });
}

void VipsImageDeleter::operator()(VipsImage *image) const
{
    if (image)
        g_object_unref(image);
}

void ensureImportVips()
{
    ensureVips();
    static std::once_flag once;
    std::call_once(once, [] {
        // Each name covers the loader's file, buffer and source forms.
        for (const char *loader : {"VipsForeignLoadPdf", "VipsForeignLoadSvg", "VipsForeignLoadJp2k", "VipsForeignLoadJxl"})
            vips_operation_block_set(loader, FALSE);
    });
}

std::string takeVipsError()
{
    std::string message = vips_error_buffer();
    vips_error_clear();
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    // libvips prefixes each line with the operation name; the first line says enough.
    if (const auto nl = message.find('\n'); nl != std::string::npos)
        message.resize(nl);
    return message.empty() ? "unknown image error" : message;
}

} // namespace qe
