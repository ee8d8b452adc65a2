/*
 * Maps preview sizes to names, pixel lengths and paths, replaces files in one step, and deletes an
 * asset's previews. Decoding and rendering are passed on to the codec functions. Paths are built
 * by previewPath, which checks the id before it becomes part of a file name.
 */
#include "media/previews.h"

#include "core/failure.h"
#include "core/util.h"
#include "media/codec_functions.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace qe {

const char *previewSizeName(PreviewSize size)
{
    switch (size) {
    case PreviewSize::Small:
        return "small";
    case PreviewSize::Medium:
        return "medium";
    case PreviewSize::Large:
        return "large";
    }
    // Reached only by a value outside the enum, which is treated as small here and in
    // previewLongSide.
    return "small";
}

int previewLongSide(PreviewSize size)
{
    switch (size) {
    case PreviewSize::Small:
        return 192;
    case PreviewSize::Medium:
        return 384;
    case PreviewSize::Large:
        return 768;
    }
    return 192;
}

std::optional<PreviewSize> parsePreviewSize(std::string_view text)
{
    // Compares with previewSizeName itself, so both directions share one spelling; case matters,
    // and "Small" gives nothing.
    for (PreviewSize s : kAllPreviewSizes)
        if (text == previewSizeName(s))
            return s;
    return std::nullopt;
}

bool isSafeAssetId(std::string_view id)
{
    if (id.empty() || id.size() > 128)
        return false;
    // The cast matters because isalnum is undefined for negative char values. Dots and slashes
    // fail the test, so "../x" is refused at its first character.
    for (char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'))
            return false;
    return true;
}

fs::path previewPath(const fs::path &library, const std::string &assetId, PreviewSize size)
{
    if (!isSafeAssetId(assetId))
        throw Failure("Invalid asset id");
    return library / "cache" / "previews" / previewSizeName(size) / (assetId + ".jpg");
}

void writeBytesAtomically(const fs::path &path, const void *data, size_t size, bool durable)
{
    std::error_code ec;
    // An error here is not looked at: if the folder is missing, the open below fails and reports
    // it.
    fs::create_directories(path.parent_path(), ec);
    // The temporary file sits beside its target because a rename cannot cross file systems. The
    // UUID keeps simultaneous writers of one path apart.
    const fs::path tmp = path.parent_path() / ("." + path.filename().string() + "." + uuidV4() + ".tmp");
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        throw systemFailure("Cannot write " + path.string(), errno);
    const char *p = static_cast<const char *>(data);
    size_t done = 0;
    // One write may take only part of the data: if 60 of 100 bytes go out, the next pass sends the
    // remaining 40 from offset 60. With size 0 the loop is skipped and the file is empty.
    while (done < size) {
        const ssize_t n = ::write(fd, p + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Saved first, since close and unlink may overwrite errno.
            const int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            throw systemFailure("Cannot write " + path.string(), err);
        }
        done += size_t(n);
    }
    if ((durable && ::fsync(fd) != 0) || ::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        throw systemFailure("Cannot write " + path.string(), err);
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        throw systemFailure("Cannot replace " + path.string(), ec);
    }
}

void makePreviews(const PreviewSource &source, const fs::path &library, const std::string &assetId,
                  std::vector<AssetPaletteColor> *palette, uint64_t *fingerprint)
{
    codecFunctions().makePreviews(source, library, assetId, palette, fingerprint);
}

std::vector<AssetPaletteColor> paletteOfSource(const PreviewSource &source)
{
    return codecFunctions().paletteOfSource(source);
}

std::string renderJpeg(const PreviewSource &source, int longSide)
{
    return codecFunctions().renderJpeg(source, longSide);
}

void removePreviews(const fs::path &library, const std::string &assetId)
{
    // Errors are ignored, and a file that does not exist is not an error for remove, so this can
    // be repeated. An invalid id still throws from previewPath, before anything is deleted.
    std::error_code ec;
    for (PreviewSize s : kAllPreviewSizes) {
        fs::remove(previewPath(library, assetId, s), ec);
        // and the sealed copy an encrypted asset keeps instead
        fs::remove(previewPath(library, assetId, s).string() + ".qrx", ec);
    }
}

} // namespace qe
