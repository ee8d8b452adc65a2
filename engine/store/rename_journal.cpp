#include "store/rename_journal.h"

#include "core/failure.h"
#include "core/log.h"
#include "core/util.h"
#include "store/asset_store.h"
#include "store/library.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace qe {

namespace {

// Fields end in NUL, which no path holds: a name may hold any other byte.
constexpr std::string_view kHeader = "quonta rename journal 1";
constexpr std::string_view kEnd = "end";
constexpr std::string_view kSuffix = ".journal";
constexpr std::string_view kPartialSuffix = ".partial";

fs::path journalDir(const Library &lib) { return lib.cacheDir() / "rename-journal"; }

void field(std::string &out, std::string_view text)
{
    out.append(text);
    out.push_back('\0');
}

bool writeAll(int fd, const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

void syncFolder(const fs::path &dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool isThere(const fs::path &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool isFileOf(const fs::path &path, const RenameJournalEntry &e)
{
    return fileIdentity(path) == e.inode;
}

std::optional<std::vector<RenameJournalEntry>> parse(const std::string &bytes)
{
    std::vector<std::string_view> fields;
    std::string_view rest(bytes);
    while (!rest.empty()) {
        const size_t end = rest.find('\0');
        if (end == std::string_view::npos)
            return std::nullopt;
        fields.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    constexpr size_t kFields = 6;
    if (fields.size() < 2 || fields.front() != kHeader || fields.back() != kEnd || (fields.size() - 2) % kFields != 0)
        return std::nullopt;
    std::vector<RenameJournalEntry> out;
    try {
        for (size_t i = 1; i + kFields < fields.size(); i += kFields) {
            RenameJournalEntry e;
            e.seq = std::stoll(std::string(fields[i]));
            e.from = fs::path(std::string(fields[i + 1]));
            e.temp = fs::path(std::string(fields[i + 2]));
            e.to = fs::path(std::string(fields[i + 3]));
            e.newStoredPath = std::string(fields[i + 4]);
            e.inode = ino_t(std::stoull(std::string(fields[i + 5])));
            out.push_back(std::move(e));
        }
    } catch (const std::exception &) {
        return std::nullopt;
    }
    return out;
}

// Whether the rename's rows were committed: every move is done before the commit, so a file still
// under its temporary name says no; else a row that carries its new path says yes.
bool committed(Library &lib, const std::vector<RenameJournalEntry> &entries)
{
    for (const auto &e : entries)
        if (isThere(e.temp))
            return false;
    auto q = lib.db().prepare("SELECT file_path FROM assets WHERE seq = ?");
    for (const auto &e : entries) {
        q.bind(1, e.seq);
        const bool renamed = q.step() && q.text(0) == e.newStoredPath;
        q.reset();
        if (renamed)
            return true;
    }
    return false;
}

} // namespace

bool putBackRenamedFiles(const std::vector<RenameJournalEntry> &entries)
{
    // First whatever reached its new name steps aside again, so no old name is still held by
    // another file of the rename (a swap, a chain); then each goes home.
    bool whole = true;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->to != it->from && !isThere(it->temp) && isFileOf(it->to, *it) && !isFileOf(it->from, *it) && !moveNoReplace(it->to, it->temp))
            whole = false;
    for (const auto &e : entries)
        if (isThere(e.temp) && !moveNoReplace(e.temp, e.from)) {
            logWarning(lcStore, "an interrupted rename cannot put back ", pathToText(e.from.filename()), ": the name is taken");
            whole = false;
        }
    return whole;
}

namespace {

// What the named journal's rename left, unless its process still runs it.
void recover(Library &lib, const fs::path &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat held {};
    struct stat named {};
    // Locked: its rename is running. Gone or replaced since it was opened: it was finished.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 || ::stat(path.c_str(), &named) != 0 ||
        held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
        ::close(fd);
        return;
    }
    const std::string name = path.filename().string();
    if (name.size() > kPartialSuffix.size() && name.ends_with(kPartialSuffix)) {
        // Its writer died before the journal was whole: nothing had moved.
        ::unlink(path.c_str());
        ::close(fd);
        return;
    }
    std::string bytes;
    try {
        bytes = readFile(path);
    } catch (const std::exception &) {
        ::close(fd);
        return;
    }
    const auto entries = parse(bytes);
    if (!entries) {
        // Kept: what it says may still be read by hand.
        logWarning(lcStore, "a rename journal cannot be read: ", pathToText(path));
        ::close(fd);
        return;
    }
    if (committed(lib, *entries) || putBackRenamedFiles(*entries))
        ::unlink(path.c_str());
    ::close(fd);
}

} // namespace

bool moveNoReplace(const fs::path &from, const fs::path &to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: checked, then moved.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

std::optional<ino_t> fileIdentity(const fs::path &path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    return st.st_ino;
}

RenameJournal::RenameJournal(const Library &lib, const std::vector<RenameJournalEntry> &entries)
{
    std::string bytes;
    field(bytes, kHeader);
    for (const auto &e : entries) {
        field(bytes, std::to_string(e.seq));
        field(bytes, e.from.native());
        field(bytes, e.temp.native());
        field(bytes, e.to.native());
        field(bytes, e.newStoredPath);
        field(bytes, std::to_string(uint64_t(e.inode)));
    }
    field(bytes, kEnd);

    const fs::path dir = journalDir(lib);
    std::error_code ec;
    fs::create_directories(dir, ec);
    const std::string run = uuidV4();
    // Written whole under a name recovery does not read, then given its own: the lock goes with
    // the file, so no opening of the library ever reads half a journal.
    const fs::path partial = dir / (run + std::string(kPartialSuffix));
    m_path = dir / (run + std::string(kSuffix));
    m_fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (m_fd < 0)
        throw systemFailure("Cannot write the rename journal", std::error_code(errno, std::generic_category()));
    const bool written = ::flock(m_fd, LOCK_EX) == 0 && writeAll(m_fd, bytes) && ::fsync(m_fd) == 0 &&
                         ::rename(partial.c_str(), m_path.c_str()) == 0;
    if (!written) {
        const std::error_code why(errno, std::generic_category());
        ::unlink(partial.c_str());
        ::close(m_fd);
        m_fd = -1;
        throw systemFailure("Cannot write the rename journal", why);
    }
    // The journal's name on disk before any file's new one.
    syncFolder(dir);
}

RenameJournal::~RenameJournal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void RenameJournal::discard()
{
    if (m_fd < 0)
        return;
    // Removed while still locked, so no opening in between takes it for an interrupted one.
    ::unlink(m_path.c_str());
    ::close(m_fd);
    m_fd = -1;
}

void recoverInterruptedRenames(Library &lib)
{
    std::error_code ec;
    std::vector<std::pair<fs::file_time_type, fs::path>> journals;
    for (auto entry = fs::directory_iterator(journalDir(lib), ec); !ec && entry != fs::directory_iterator(); entry.increment(ec)) {
        std::error_code fileEc;
        const std::string name = entry->path().filename().string();
        if (!entry->is_regular_file(fileEc) || !(name.ends_with(kSuffix) || name.ends_with(kPartialSuffix)))
            continue;
        journals.emplace_back(entry->last_write_time(fileEc), entry->path());
    }
    // The latest first: an older one was interrupted before it, on what it had left.
    std::sort(journals.begin(), journals.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &[written, path] : journals) {
        try {
            recover(lib, path);
        } catch (const std::exception &e) {
            logWarning(lcStore, "an interrupted rename could not be finished: ", e.what());
        }
    }
}

} // namespace qe
