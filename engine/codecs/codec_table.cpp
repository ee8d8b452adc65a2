/*
 * Exports one table of pointers to the codec functions, under a plain C name that stays visible
 * outside the library, so that a caller needs to look up a single symbol to reach them all.
 */
#include "codecs/codecs.h"
#include "media/codec_functions.h"

extern "C" __attribute__((visibility("default"))) const qe::CodecFunctions *quonta_codec_functions()
{
    // A static table, so the returned pointer stays valid while the library is loaded; the caller
    // does not free it.
    static const qe::CodecFunctions table{
        .version = qe::CodecFunctions::kVersion,
        .probeImage = &qe::codecs::probeImage,
        .probeAv = &qe::codecs::probeAv,
        .grabVideoFrame = &qe::codecs::grabVideoFrame,
        .attachedPicture = &qe::codecs::attachedPicture,
        .makePreviews = &qe::codecs::makePreviews,
        .paletteOfSource = &qe::codecs::paletteOfSource,
        .renderJpeg = &qe::codecs::renderJpeg,
        .perceptualHashOfFile = &qe::codecs::perceptualHashOfFile,
        .audioPeaks = &qe::codecs::audioPeaks,
        .modelToGlb = &qe::codecs::modelToGlb,
        .inspectExportImage = &qe::codecs::inspectExportImage,
        .encodeExportImage = &qe::codecs::encodeExportImage,
        .inspectExportVideo = &qe::codecs::inspectExportVideo,
        .encodeExportVideo = &qe::codecs::encodeExportVideo,
        .renderRegion = &qe::codecs::renderRegion,
    };
    return &table;
}
