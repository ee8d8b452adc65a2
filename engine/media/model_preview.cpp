/*
 * Builds the cache path of a converted model and leaves the conversion to the codec library.
 */
#include "media/model_preview.h"

#include "media/codec_functions.h"

namespace qe {

std::filesystem::path modelPreviewPath(const std::filesystem::path &library, const std::string &assetId,
                                       const std::string &contentHash)
{
    // The name takes at most the first 16 characters of the hash.
    return library / "cache" / "models" / (assetId + "-" + contentHash.substr(0, 16) + ".glb");
}

std::optional<std::string> convertModelToGlb(const ModelSource &source, std::string &error)
{
    return codecFunctions().modelToGlb(source, error);
}

} // namespace qe
