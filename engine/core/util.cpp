/*
 * Makes identifiers and timestamps, replaces and reads whole files, and decides whether a path
 * lies under a folder. Replacing a file takes its temporary name from the identifiers and reports
 * failed opens, writes and renames as Failure, while the containment test answers false on a path
 * it cannot resolve. No state is shared between threads: the random generator is per thread.
 */
#include "core/util.h"

#include "core/failure.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

namespace qe {

std::string uuidV4()
{
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    uint64_t a = rng(), b = rng();
    // Bits 12 to 15 become 4, the version digit that opens the third group. The top two bits of
    // `b` become 10, so the fourth group starts with 8, 9, a or b.
    a = (a & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;
    b = (b & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
    char buf[37];
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", unsigned(a >> 32), unsigned((a >> 16) & 0xFFFF),
                  unsigned(a & 0xFFFF), unsigned(b >> 48), (unsigned long long)(b & 0xFFFFFFFFFFFFull));
    return buf;
}

int64_t nowMillis()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string nowIso()
{
    const int64_t ms = nowMillis();
    const std::time_t secs = std::time_t(ms / 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms % 1000));
    return buf;
}

void writeFileAtomically(const std::filesystem::path &path, const std::string &content)
{
    namespace fs = std::filesystem;
    fs::create_directories(path.parent_path());
    // The unique part keeps two writers of the same path off each other's temporary file; the
    // shared folder lets the rename stay within one file system.
    const fs::path tmp = path.parent_path() / ("." + path.filename().string() + "." + uuidV4() + ".tmp");
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw systemFailure("Cannot write " + path.string(), errno);
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            throw systemFailure("Cannot write " + path.string(), err);
        }
        done += size_t(n);
    }
    // The content must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(tmp.c_str());
        throw systemFailure("Cannot write " + path.string(), errno);
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp);
        throw systemFailure("Cannot replace " + path.string(), ec);
    }
}

std::string readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Failure("Cannot read " + path.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool isInside(const std::filesystem::path &root, const std::filesystem::path &candidate)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path r = fs::weakly_canonical(root, ec);
    if (ec)
        return false;
    const fs::path c = fs::weakly_canonical(candidate, ec);
    if (ec)
        return false;
    auto ri = r.begin(), ci = c.begin();
    // Compares whole components, not text: with root /a/b, the path /a/bc fails at "bc" while
    // /a/b/c passes. The root itself counts as inside.
    for (; ri != r.end(); ++ri, ++ci) {
        if (ri->empty())
            continue;
        if (ci == c.end() || *ri != *ci)
            return false;
    }
    return true;
}

} // namespace qe
