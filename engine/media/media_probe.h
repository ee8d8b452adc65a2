// What the engine learns about a file before it becomes an asset: its kind, MIME type,
// size, pixel dimensions, duration and whether it moves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qe {

enum class MediaKind { Image, Video, Audio, Document, Other };

struct MediaFacts {
    MediaKind kind = MediaKind::Other;
    std::string mimeType = "application/octet-stream";
    int64_t fileSize = 0;
    std::optional<int32_t> width;
    std::optional<int32_t> height;
    std::optional<double> duration;
    bool isAnimated = false;
};

// MIME type from the file's first bytes, falling back to its extension.
std::string detectMimeType(const std::filesystem::path &file);
// MIME type from the first bytes only; empty when they match no known format.
std::string sniffMimeType(const std::filesystem::path &file);
std::string mimeTypeForExtension(const std::string &extension);
MediaKind kindOfMimeType(const std::string &mime);
// True for the file types an import picks up when it walks a folder.
bool isImportableExtension(const std::filesystem::path &file);

// Reads the facts of `file`. A file whose type promises pixels or sound but which cannot be
// decoded throws Failure with a message naming the file.
MediaFacts probeMedia(const std::filesystem::path &file);

// True when files of this type get generated previews.
bool canPreview(const std::string &mime);
// True when a file of this type may have previews: those above, and sound files, which are
// shown by their cover art when they carry one.
bool mayHavePreview(const std::string &mime);
// True when libvips reads this type (pictures and PDF pages).
bool isVipsLoadable(const std::string &mime);

} // namespace qe
