/*
 * Passes picture inspection and encoding to the codec library; both throw Failure when that
 * library cannot be loaded.
 */
#include "media/export_image.h"

#include "media/codec_functions.h"

namespace qe {

ExportImageFacts inspectExportImage(const ExportImageSource &source)
{
    return codecFunctions().inspectExportImage(source);
}

ExportImageResult encodeExportImage(const ExportImageSource &source, const ExportImageEncode &encode)
{
    return codecFunctions().encodeExportImage(source, encode);
}

} // namespace qe
