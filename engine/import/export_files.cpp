/*
 * Writes export output so that a half-written file does not appear under its final name. Bytes go
 * into a hidden temporary file in the target folder, by direct writes or through
 * copyIntoTemporary, and publish then flushes it and gives it the first free name. Order matters:
 * write, then publish once, since publishing closes the descriptor. An object destroyed
 * unpublished removes its file, so a thrown error or a stopped copy needs no cleanup by the
 * caller.
 */
#include "import/export_files.h"

#include "core/failure.h"
#include "core/util.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace qe {

namespace {
constexpr int kMostNumbers = 10000;
}

std::string safeExportName(const std::string &name, const std::string &fallback)
{
    std::string out;
    out.reserve(name.size());
    // The unsigned type matters: bytes of 0x80 and above, as in UTF-8 text, would be negative as a
    // signed char and all become "_". "a/b" gives "a_b".
    for (unsigned char c : name)
        out += (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) ? '_' : char(c);
    if (out.empty() || out == "." || out == "..")
        return fallback;
    return out;
}

std::string numberedName(const std::string &name, int n)
{
    const std::string suffix = " (" + std::to_string(n) + ")";
    const auto dot = name.rfind('.');
    // "a.tar.gz" with 2 becomes "a.tar (2).gz", while ".bashrc" becomes ".bashrc (2)" because a
    // leading dot starts no extension.
    if (dot == std::string::npos || dot == 0)
        return name + suffix;
    return name.substr(0, dot) + suffix + name.substr(dot);
}

ExportTemporary::ExportTemporary(const fs::path &folder)
    : m_path(folder / ("." + uuidV4() + ".export.tmp"))
{
    // O_EXCL refuses a path that already exists. Being in the target folder keeps the later rename
    // or link within one file system.
    m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (m_fd < 0)
        throw systemFailure("The export file could not be written in " + folder.string(), errno);
}

ExportTemporary::~ExportTemporary()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_published) {
        std::error_code ec;
        fs::remove(m_path, ec);
    }
}

void ExportTemporary::write(const void *data, size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::write(m_fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno, so it is reported as EIO instead of looping forever.
        if (n <= 0)
            throw systemFailure("The export file could not be written", n < 0 ? errno : EIO);
        p += n;
        size -= size_t(n);
    }
}

fs::path ExportTemporary::publish(const std::string &name)
{
    if (::fsync(m_fd) != 0)
        throw systemFailure("The export file could not be written", errno);
    ::close(m_fd);
    // Keeps the destructor from closing the descriptor number a second time, when it may already
    // belong to another file.
    m_fd = -1;
    const fs::path folder = m_path.parent_path();
    // The first try is the bare name, so numbering starts at "name (2)" and ends at "name
    // (10000)".
    for (int n = 1; n <= kMostNumbers; ++n) {
        const fs::path target = folder / (n == 1 ? name : numberedName(name, n));
        // Never over a file: the rename fails when the name is taken.
        if (::renameat2(AT_FDCWD, m_path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            m_published = true;
            return target;
        }
        if (errno == EEXIST)
            continue;
        // File systems without the no-replace rename: a hard link is refused over a taken name too.
        if (errno == EINVAL || errno == ENOSYS) {
            if (::link(m_path.c_str(), target.c_str()) == 0) {
                std::error_code ec;
                // The link gave the file a second name, so only the hidden one is dropped; the
                // content stays under the target.
                fs::remove(m_path, ec);
                m_published = true;
                return target;
            }
            if (errno == EEXIST)
                continue;
        }
        throw systemFailure("The export file could not be saved as " + target.string(), errno);
    }
    throw Failure("No free name for the export file " + name, EngineErrorCode::fileNameTaken);
}

fs::path makeNumberedFolder(const fs::path &parent, const std::string &name)
{
    for (int n = 1; n <= kMostNumbers; ++n) {
        // The number goes at the very end, not through numberedName: a folder "v1.2" becomes "v1.2
        // (2)", not "v1 (2).2".
        const fs::path target = parent / (n == 1 ? name : name + " (" + std::to_string(n) + ")");
        // mkdir tests and creates in one step, so a folder that appears meanwhile counts as taken
        // and is not merged into.
        if (::mkdir(target.c_str(), 0755) == 0)
            return target;
        if (errno != EEXIST)
            throw systemFailure("The folder " + target.string() + " could not be made", errno);
    }
    throw Failure("No free name for the folder " + name, EngineErrorCode::fileNameTaken);
}

bool copyIntoTemporary(const fs::path &source, ExportTemporary &out, const std::function<bool(double)> &keepGoing)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw systemFailure("The file " + source.filename().string() + " could not be read", errno);
    std::error_code ec;
    const auto total = fs::file_size(source, ec);
    std::vector<char> buffer(1 << 20);
    uint64_t copied = 0;
    try {
        for (;;) {
            const ssize_t n = ::read(in, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw systemFailure("The file " + source.filename().string() + " could not be read", errno);
            if (n == 0)
                break;
            out.write(buffer.data(), size_t(n));
            copied += uint64_t(n);
            // Asked after each block of up to 1 MiB, so an empty source never asks. The share
            // stays 0 when the size is unknown.
            if (keepGoing && !keepGoing(ec || total == 0 ? 0.0 : double(copied) / double(total))) {
                ::close(in);
                return false;
            }
        }
    } catch (...) {
        ::close(in);
        throw;
    }
    ::close(in);
    return true;
}

} // namespace qe
