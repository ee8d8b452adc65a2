/*
 * Converts a 3D model, from a file or from bytes in memory, to binary glTF by importing it with
 * Assimp and exporting the resulting scene. The I/O handler installed before the import decides
 * which files the importer may open. Failures come back as an empty result with a message in the
 * error argument.
 */
#include "codecs/codecs.h"

#include "core/util.h"

#include <assimp/DefaultIOSystem.h>
#include <assimp/Exporter.hpp>
#include <assimp/IOSystem.hpp>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cstring>

namespace fs = std::filesystem;

namespace qe::codecs {

namespace {

// Opens for reading only what lies inside the model's folder once ".." and links are resolved:
// a model names its buffers and textures itself, and may name any path.
class FolderIOSystem : public Assimp::DefaultIOSystem {
public:
    explicit FolderIOSystem(fs::path folder) : m_folder(std::move(folder)) {}

    bool Exists(const char *file) const override { return allowed(file) && Assimp::DefaultIOSystem::Exists(file); }

    Assimp::IOStream *Open(const char *file, const char *mode) override
    {
        // Any mode that writes, appends or updates is refused: "rb" passes, "r+" does not.
        if (!allowed(file) || std::strpbrk(mode, "wa+"))
            return nullptr;
        return Assimp::DefaultIOSystem::Open(file, mode);
    }

private:
    // Exists and Open both ask this, so a refused path looks like a missing file. Empty names and
    // paths that cannot be made absolute are refused.
    bool allowed(const char *file) const
    {
        if (!file || !*file)
            return false;
        std::error_code ec;
        const fs::path path = fs::absolute(fs::path(file), ec);
        return !ec && isInside(m_folder, path);
    }

    fs::path m_folder;
};

// For bytes in memory: no file at all besides them.
class NoFilesIOSystem : public Assimp::IOSystem {
public:
    bool Exists(const char *) const override { return false; }
    char getOsSeparator() const override { return '/'; }
    Assimp::IOStream *Open(const char *, const char *) override { return nullptr; }
    void Close(Assimp::IOStream *stream) override { delete stream; }
};

// Sorting by primitive type splits meshes that mix points, lines and triangles, and smooth normals
// are generated only where the model has none.
constexpr unsigned kSteps = aiProcess_Triangulate | aiProcess_GenSmoothNormals | aiProcess_JoinIdenticalVertices |
                            aiProcess_ValidateDataStructure | aiProcess_SortByPType;

} // namespace

std::optional<std::string> modelToGlb(const ModelSource &source, std::string &error)
{
    // The importer owns the scene, so it has to outlive the export below.
    Assimp::Importer importer;
    const aiScene *scene = nullptr;
    // Bytes take precedence over the file when both are given.
    if (source.bytes) {
        importer.SetIOHandler(new NoFilesIOSystem()); // the importer owns it
        // With no file name to go by, the extension serves as the format hint.
        scene = importer.ReadFileFromMemory(source.bytes->data(), source.bytes->size(), kSteps, source.extension.c_str());
    } else {
        std::error_code ec;
        const fs::path file = fs::absolute(source.file, ec);
        importer.SetIOHandler(new FolderIOSystem(file.parent_path()));
        scene = importer.ReadFile(file.string(), kSteps);
    }
    // Assimp can return a scene it flags as incomplete, possibly with no error text, hence the
    // fallback message.
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        error = importer.GetErrorString();
        if (error.empty())
            error = "The model has no content that can be shown";
        return std::nullopt;
    }
    Assimp::Exporter exporter;
    const aiExportDataBlob *blob = exporter.ExportToBlob(scene, "glb2");
    if (!blob || !blob->data || blob->size == 0) {
        error = exporter.GetErrorString();
        if (error.empty())
            error = "The model could not be written as binary glTF";
        return std::nullopt;
    }
    // The blob belongs to the exporter, so its bytes are copied out before that is destroyed.
    return std::string(static_cast<const char *>(blob->data), blob->size);
}

} // namespace qe::codecs
