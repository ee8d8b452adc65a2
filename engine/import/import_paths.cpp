/*
 * Checks outside names and paths and copies files into place for an import. Names are reduced to
 * one bounded path component or a plain extension. A source path is resolved through its links
 * first, and only the real file is then checked for its kind and its place relative to the
 * library. Copying goes through a temporary file beside the target, which gets its final name only
 * once the content is flushed.
 */
#include "import/import_paths.h"

#include "core/failure.h"
#include "core/util.h"
#include "crypto/qrx.h"
#include "store/asset_store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace qe {

std::string safeExtension(const fs::path &name)
{
    std::string ext = name.extension().string();
    // Lengths count the dot, so one to ten characters may follow it; a lone "." or anything longer
    // gives no extension. ".JPG" passes and comes out as ".jpg".
    if (ext.size() < 2 || ext.size() > 11)
        return {};
    std::string out = ".";
    for (size_t i = 1; i < ext.size(); ++i) {
        // isalnum and tolower are undefined for negative values, which a plain char can hold for
        // non-ASCII bytes.
        const unsigned char c = static_cast<unsigned char>(ext[i]);
        if (!std::isalnum(c))
            return {};
        out += char(std::tolower(c));
    }
    return out;
}

std::string storedExtension(const fs::path &name)
{
    std::string ext = safeExtension(name);
    if (qrx::isEncryptedPath(ext))
        ext.clear();
    return ext;
}

std::string safeFileName(const std::string &name)
{
    std::string out;
    for (unsigned char c : name) {
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f || c == ':')
            out += '_';
        else
            out += char(c);
    }
    // Dots and spaces are stripped together, so " ..a" becomes "a"; a name made of nothing else
    // ends up as "file".
    while (!out.empty() && (out.front() == '.' || out.front() == ' '))
        out.erase(0, 1);
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    // Keep the name short enough for every file system, cutting before the extension and
    // never inside a UTF-8 sequence.
    constexpr size_t kMax = 120;
    if (out.size() > kMax) {
        const fs::path p(out);
        std::string ext = safeExtension(p);
        // A 130-byte name ending in ".jpeg" keeps 115 bytes plus the 5 of the extension, 120 in
        // all. An unusable extension counts as empty and is cut like any other text.
        size_t keep = kMax - ext.size();
        // If the first byte dropped continues a UTF-8 character, the cut moves back to where that
        // character starts, so it goes as a whole.
        while (keep > 0 && (static_cast<unsigned char>(out[keep]) & 0xC0) == 0x80)
            --keep;
        out = out.substr(0, keep) + ext;
    }
    if (out.empty() || out == "." || out == "..")
        out = "file";
    return out;
}

void requireImportableFile(const fs::path &file, const std::string &rawPath)
{
    std::error_code ec;
    const auto status = fs::status(file, ec);
    if (ec || !fs::is_regular_file(status))
        throw Failure("Not a regular file: " + rawPath);
    // The kernel's own file systems show live process and device state as files whose size
    // says nothing of what reading them gives.
    struct statfs fsInfo {};
    if (::statfs(file.c_str(), &fsInfo) != 0)
        throw Failure("Cannot read the file: " + rawPath);
    // Some of these magic numbers do not fit a signed 32-bit value, so the comparison is made
    // unsigned.
    switch (static_cast<unsigned long>(fsInfo.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case EFIVARFS_MAGIC:
    case PSTOREFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
        throw Failure("Not a file to import (it belongs to the system): " + rawPath);
    default:
        break;
    }
    // Only the error matters here; the size itself is not used.
    static_cast<void>(fs::file_size(file, ec));
    if (ec)
        throw Failure("The size of the file cannot be read: " + rawPath);
}

fs::path resolveImportSource(const std::string &rawPath, const fs::path &library, const fs::path &staging)
{
    if (rawPath.empty())
        throw Failure("The file path is empty");
    // System calls end a path at the first NUL, so they would open a shorter path than the one
    // given.
    if (rawPath.find('\0') != std::string::npos)
        throw Failure("Invalid file path");
    const fs::path given = pathFromText(rawPath);
    if (!given.is_absolute())
        throw Failure("The file path must be absolute: " + rawPath);
    std::error_code ec;
    // Links are followed before the checks below, so a link outside the library that points into
    // it is refused like the file itself.
    const fs::path resolved = fs::canonical(given, ec);
    if (ec)
        throw Failure("File not found: " + rawPath, EngineErrorCode::pathNotFound);
    requireImportableFile(resolved, rawPath);
    // Must come before the library check, which would refuse a staging folder inside the library.
    // Only files directly in it pass: a file in a subfolder of it goes on to the next check. If
    // the staging path cannot be resolved, the exception does not apply.
    if (!staging.empty()) {
        const fs::path stagingDir = fs::weakly_canonical(staging, ec);
        if (!ec && resolved.parent_path() == stagingDir)
            return resolved;
    }
    if (!library.empty() && isInside(library, resolved))
        throw Failure("The file already lies inside the library: " + rawPath);
    return resolved;
}

uint64_t copyFileDurably(const fs::path &from, const fs::path &to, const std::function<bool()> &cancelled)
{
    uint64_t copied = 0;
    std::error_code ec;
    // The error is not examined here; a folder that could not be made shows up when the temporary
    // file is opened.
    fs::create_directories(to.parent_path(), ec);
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw systemFailure("Cannot read " + from.string(), errno);
    // Beside the target, so the final rename stays on one file system and needs no second copy.
    const fs::path tmp = to.parent_path() / (".import-" + uuidV4() + ".tmp");
    const int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        // Saved first because close may change errno.
        const int err = errno;
        ::close(in);
        throw systemFailure("Cannot write into the library", err);
    }
    // Always throws, so code after a call to it does not run. It closes both descriptors, so it
    // may be used only while both are open.
    auto fail = [&](const Failure &failure) {
        ::close(in);
        ::close(out);
        ::unlink(tmp.c_str());
        throw failure;
    };
    std::vector<char> buffer(1 << 20);
    for (;;) {
        // Asked once per block of up to 1 MiB, and no longer once the end of the source is
        // reached.
        if (cancelled && cancelled())
            fail(Failure("Import cancelled"));
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(systemFailure("Cannot read " + from.string(), errno));
        }
        if (n == 0)
            break;
        ssize_t done = 0;
        // write may take fewer bytes than offered; the rest is offered again from where it
        // stopped.
        while (done < n) {
            const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                const int err = errno;
                // A full disk gets its own error code, so callers can tell it from other write
                // errors.
                fail(err == ENOSPC ? Failure("The disk is full; the file was not imported: " + from.filename().string(),
                                             EngineErrorCode::diskFull)
                                   : systemFailure("Cannot write into the library", err));
            }
            done += w;
        }
        copied += uint64_t(n);
    }
    // Flushed before the rename; otherwise a crash could leave the final name on a file whose
    // content never reached the disk.
    if (::fsync(out) != 0)
        fail(systemFailure("Cannot write into the library", errno));
    ::close(in);
    // Closing can report a late write error. Both descriptors are gone by now, so this path cleans
    // up itself instead of calling fail.
    if (::close(out) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        throw systemFailure("Cannot write into the library", err);
    }
    // The target appears complete in one step; a file already at that path is replaced.
    fs::rename(tmp, to, ec);
    if (ec) {
        fs::remove(tmp, ec);
        throw systemFailure("Cannot write into the library", ec);
    }
    return copied;
}

} // namespace qe
