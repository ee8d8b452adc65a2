/*
 * Keeps the one library the process has open and the list of known libraries on disk. m_mutex
 * guards the data directory, the current library and the listeners; a file lock also guards
 * changes to the list against other processes. Opening or creating a library ends in setCurrent,
 * which tells the listeners, and then remember, which records the path; initApp only reads the
 * list. The private helpers take no mutex themselves, so the public methods lock it before calling
 * them.
 */
#include "core/app_state.h"

#include "core/failure.h"
#include "core/util.h"
#include "store/library.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace qe {

namespace {
constexpr const char *kStateFile = "libraries.json";
constexpr const char *kLockFile = "libraries.json.lock";

fs::path defaultAppDataDir()
{
    if (const char *xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "quonta-engine";
    if (const char *home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "quonta-engine";
    return fs::temp_directory_path() / "quonta-engine";
}
} // namespace

std::string normalisePath(const std::string &path)
{
    // Paths in the list are compared as plain strings, so each must have one spelling:
    // "/a/b/../c/" becomes "/a/c". This works on the text alone and does not resolve symbolic
    // links. The size test keeps the root "/" whole.
    fs::path p = fs::absolute(fs::path(path)).lexically_normal();
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

AppState &AppState::instance()
{
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static AppState *state = new AppState();
    return *state;
}

AppState::AppState() : m_appDataDir(defaultAppDataDir()) {}

void AppState::setAppDataDir(const fs::path &dir)
{
    if (dir.empty())
        throw Failure("The application data directory is empty");
    fs::create_directories(dir);
    std::lock_guard lock(m_mutex);
    m_appDataDir = dir;
}

fs::path AppState::appDataDir() const
{
    std::lock_guard lock(m_mutex);
    return m_appDataDir;
}

AppState::KnownList AppState::readList() const
{
    // Written by atomic rename, so the file read here is always one whole version.
    KnownList list;
    const fs::path file = m_appDataDir / kStateFile;
    std::error_code ec;
    if (!fs::exists(file, ec))
        return list;
    try {
        // Missing keys fall back to empty values and entries that are not strings are skipped, but
        // a "last" of the wrong type throws and lands in the catch, which drops the entries read
        // so far as well.
        const auto j = nlohmann::json::parse(readFile(file));
        for (const auto &p : j.value("known", nlohmann::json::array()))
            if (p.is_string())
                list.known.push_back(p.get<std::string>());
        list.last = j.value("last", std::string());
    } catch (const std::exception &) {
        // A damaged list only forgets which libraries were known; the libraries stay intact.
        return {};
    }
    return list;
}

void AppState::writeList(const KnownList &list) const
{
    nlohmann::json j;
    j["known"] = list.known;
    j["last"] = list.last;
    writeFileAtomically(m_appDataDir / kStateFile, j.dump(2));
}

namespace {
// An exclusive flock on the lock file beside the list, held for one read-modify-write. The
// lock goes with the descriptor, also when the process dies holding it.
class ListLock {
public:
    explicit ListLock(const fs::path &dir)
    {
        std::error_code ec;
        fs::create_directories(dir, ec);
        // The lock has its own file because the list is replaced by rename: a lock on the list
        // itself would stay with the old file. O_CLOEXEC keeps a program started meanwhile from
        // inheriting the descriptor and holding the lock on.
        m_fd = ::open((dir / kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            throw systemFailure("Cannot open the library list lock", errno);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(AppState::kListLockWaitMs);
        // Polls instead of blocking, so that a process stuck with the lock costs a bounded wait.
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            if (err == EINTR)
                continue;
            // Closed by hand, as the destructor does not run when a constructor throws.
            if (err != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
                ::close(m_fd);
                throw Failure("KnownLibrariesBusy", EngineErrorCode::knownLibrariesBusy);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~ListLock() { ::close(m_fd); }
    ListLock(const ListLock &) = delete;
    ListLock &operator=(const ListLock &) = delete;

private:
    int m_fd = -1;
};
} // namespace

// Reads the list only once the lock is held; otherwise two processes adding a library at the same
// time could each write back a list without the other's. The change must not call updateList
// again: it would open a second descriptor and wait on its own lock until the deadline.
void AppState::updateList(const std::function<void(KnownList &)> &change) const
{
    const ListLock lock(m_appDataDir);
    KnownList list = readList();
    change(list);
    writeList(list);
}

void AppState::remember(const std::string &path) const
{
    updateList([&](KnownList &list) {
        if (std::find(list.known.begin(), list.known.end(), path) == list.known.end())
            list.known.push_back(path);
        list.last = path;
    });
}

// Called with m_mutex held, and the listeners run under it too, so they should use the library
// they are given, which is null on closing, rather than ask AppState for it.
void AppState::setCurrent(std::shared_ptr<Library> lib)
{
    // Listings still running on the library being closed stop now (they answer an error)
    // instead of holding its close up.
    if (m_current && m_current != lib)
        m_current->db().interruptReads();
    m_current = std::move(lib);
    for (const auto &fn : m_listeners)
        fn(m_current);
}

void AppState::initApp()
{
    // Held while the library opens, so a second caller waits and then finds m_current set.
    std::lock_guard lock(m_mutex);
    if (m_current)
        return;
    const KnownList list = readList();
    std::string path = list.last;
    if (path.empty() && !list.known.empty())
        path = list.known.front();
    if (path.empty())
        throw Failure("NoLibraryConfigured", EngineErrorCode::noLibraryConfigured);
    std::error_code ec;
    if (!fs::is_directory(path, ec))
        throw Failure("LibraryNotFound: " + path, EngineErrorCode::libraryNotFound);
    setCurrent(Library::open(path));
}

std::string AppState::createLibrary(const std::string &parentDir, const std::string &name)
{
    // The name becomes one folder inside the parent, nothing else.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        throw Failure("Invalid library name: " + name, EngineErrorCode::invalidLibraryName);
    std::error_code ec;
    if (parentDir.empty() || !fs::is_directory(parentDir, ec))
        throw Failure("Library path does not exist: " + parentDir, EngineErrorCode::libraryFolderMissing);
    const std::string path = normalisePath((fs::path(parentDir) / name).string());
    // The library holds the user's files and their metadata: only its owner may enter it.
    // An existing folder is left as the user made it.
    const bool made = ::mkdir(path.c_str(), 0700) == 0;
    std::shared_ptr<Library> lib;
    try {
        lib = Library::create(path);
    } catch (...) {
        // Only a folder made here is removed, and rmdir takes it only if it is empty.
        if (made)
            ::rmdir(path.c_str());
        throw;
    }
    std::lock_guard lock(m_mutex);
    setCurrent(std::move(lib));
    remember(path);
    return path;
}

void AppState::loadLibrary(const std::string &rawPath)
{
    if (rawPath.empty())
        throw Failure("Library path does not exist: ", EngineErrorCode::libraryFolderMissing);
    const std::string path = normalisePath(rawPath);
    // Opened before the mutex is taken: other callers are not held up, and if opening fails the
    // current library stays.
    auto lib = Library::open(path);
    std::lock_guard lock(m_mutex);
    setCurrent(std::move(lib));
    remember(path);
}

void AppState::removeLibrary(const std::string &rawPath)
{
    const std::string path = normalisePath(rawPath);
    std::lock_guard lock(m_mutex);
    // Changes the list only; the current library stays open. With A and B known and A last,
    // removing A leaves B as both known and last.
    updateList([&](KnownList &list) {
        list.known.erase(std::remove(list.known.begin(), list.known.end(), path), list.known.end());
        if (list.last == path)
            list.last = list.known.empty() ? std::string() : list.known.front();
    });
}

std::vector<std::string> AppState::knownLibraries() const
{
    std::lock_guard lock(m_mutex);
    return readList().known;
}

// The caller shares ownership, so its library object outlives a switch or close made meanwhile.
std::shared_ptr<Library> AppState::library() const
{
    std::lock_guard lock(m_mutex);
    if (!m_current)
        throw Failure("NoLibraryConfigured", EngineErrorCode::noLibraryConfigured);
    return m_current;
}

std::shared_ptr<Library> AppState::libraryOrNull() const
{
    std::lock_guard lock(m_mutex);
    return m_current;
}

void AppState::closeLibrary()
{
    std::lock_guard lock(m_mutex);
    setCurrent(nullptr);
}

void AppState::rememberCurrentAsLast()
{
    std::lock_guard lock(m_mutex);
    if (m_current)
        remember(m_current->path());
}

// Called for later changes only, not for a library already open.
void AppState::onLibraryChanged(std::function<void(const std::shared_ptr<Library> &)> fn)
{
    std::lock_guard lock(m_mutex);
    m_listeners.push_back(std::move(fn));
}

} // namespace qe
