// A 3D model as the viewer's one format, binary glTF: what the conversion reads, and where the
// converted copy of a model is kept.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qe {

// The model to convert: a file on disk, whose external files (buffers, textures, materials) are
// read only from its own folder, or bytes in memory (a decrypted original), which may name no
// external file at all. `extension` ("obj", "gltf", ...) tells the format of the bytes.
struct ModelSource {
    std::filesystem::path file;
    std::optional<std::string> bytes;
    std::string extension;
};

// The converted copy of an asset's model: "<library>/cache/models/<asset id>-<content hash>.glb",
// so a changed file never meets its old copy.
std::filesystem::path modelPreviewPath(const std::filesystem::path &library, const std::string &assetId,
                                       const std::string &contentHash);

// The model in binary glTF, through the codec library; none with `error` when it cannot be read
// (its format, its content, or a file it names outside its folder). Throws Failure when the codec
// library is missing.
std::optional<std::string> convertModelToGlb(const ModelSource &source, std::string &error);

} // namespace qe
