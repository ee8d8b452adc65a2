/*
 * Records, in a folder shared by the user's engine processes, which process holds which library,
 * and carries short messages between those processes over Unix sockets. ensureStarted gives this
 * process a random nonce, a lock file held while it lives, and a socket with a listener thread.
 * Owner files name the nonce, so a reader tells a live owner from a dead one by trying its lock.
 * claim writes such a file and asks the previous owner to hand over; what the listener receives
 * goes out as events. Where both locks are needed, m_mutex comes first and RegistryLock, which
 * holds off other processes, second.
 */
#include "http/window_registry.h"

#include "core/app_state.h"
#include "core/events.h"
#include "store/database_file.h"
#include "store/library.h"
#include "core/failure.h"
#include "core/log.h"
#include "core/util.h"
#include "engine_types_events.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace qe {

namespace {

// The types accepted from other processes. lifecycleEvent needs a case for each of them, or it
// throws.
constexpr const char *kLifecycleTypes[] = {"RESTORE_WINDOW", "HANDOFF_LIBRARY_WINDOW", "LIBRARY_ACTIVATED"};
constexpr const char *kGlobalQuit = "GLOBAL_QUIT";

bool isLifecycleType(const std::string &type)
{
    for (const char *t : kLifecycleTypes)
        if (type == t)
            return true;
    return false;
}

// Makes a library id usable as part of a file name whatever characters it holds: "a/b" becomes
// "612f62", so a slash cannot lead out of the folder.
std::string hexOf(const std::string &text)
{
    static const char *digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// A nonce read from a file or a file name becomes part of a path, so only 1 to 64 hex digits are
// let through.
bool isHex(const std::string &s)
{
    if (s.empty() || s.size() > 64)
        return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// The event feed's form of a window lifecycle message (processes send each other JSON lines
// {"type", "library_id"}).
EngineEvent lifecycleEvent(const std::string &type, const std::string &libraryId)
{
    if (type == "RESTORE_WINDOW")
        return {EngineEvent_RESTORE_WINDOW{libraryId}};
    if (type == "HANDOFF_LIBRARY_WINDOW")
        return {EngineEvent_HANDOFF_LIBRARY_WINDOW{libraryId}};
    if (type == "LIBRARY_ACTIVATED")
        return {EngineEvent_LIBRARY_ACTIVATED{libraryId}};
    throw Failure("Not a window lifecycle event: " + type);
}

EngineEvent globalQuitEvent(const std::string &reason)
{
    return {EngineEvent_GLOBAL_QUIT{reason}};
}

// A private folder: ours, a real directory, and closed to everyone else.
fs::path privateDirectory(const fs::path &dir)
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    ::chmod(dir.c_str(), 0700);
    // lstat does not follow a link, so a symbolic link in the folder's place is refused. The mask
    // 077 covers the group's and others' rights: mode 0750 leaves 050 and throws. Errors from the
    // calls above are not looked at because this check shows their effect.
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
        throw Failure("The engine's private folder " + dir.string() + " is not private to this user");
    return dir;
}

fs::path socketDirectory(const fs::path &registryDir)
{
    // The runtime folder is preferred; if it is not usable as a private folder, the search goes on
    // below and does not fail.
    if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime && fs::path(runtime).is_absolute()) {
        try {
            return privateDirectory(fs::path(runtime) / "quonta-engine");
        } catch (const Failure &) {
        }
    }
    // Socket paths are short; a deep application data folder falls back to /tmp.
    if (registryDir.string().size() < 70)
        return registryDir;
    // A registry path of up to 69 bytes plus 24 for "/w-", the 16-digit nonce and ".sock" makes
    // 93, within the 108 Linux has for a socket path. The user id in the name keeps users apart in
    // the shared /tmp.
    return privateDirectory(fs::path("/tmp") / ("quonta-engine-" + std::to_string(::getuid())));
}

// Exclusive hold on the registry files while one process reads and rewrites them.
class RegistryLock {
public:
    // Waits until the lock is free. flock belongs to the opened file, so a second RegistryLock in
    // the same process would wait for the first forever: never nest them. The kernel drops the
    // lock if the process dies.
    explicit RegistryLock(const fs::path &dir)
    {
        m_fd = ::open((dir / "registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~RegistryLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    int m_fd = -1;
};

// The kernel supplies these credentials, so they do not depend on anything the other side writes.
bool peerIsSameUser(int fd)
{
    struct ucred cred {};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

// Writes one message line to the window process listening at `socketPath`, if it is ours.
bool sendLine(const fs::path &socketPath, const std::string &line)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // A path as long as the array is refused too, because the closing zero needs a place.
    if (socketPath.empty() || socketPath.string().size() >= sizeof addr.sun_path)
        return false;
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Bounds the wait for a window that has stopped reading to about a second.
    timeval tv{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    bool sent = false;
    // MSG_NOSIGNAL turns a peer that has already closed into an error instead of a SIGPIPE that
    // would end this process. True means the kernel took the whole line, not that the other window
    // acted on it.
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 && peerIsSameUser(fd))
        sent = ::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == ssize_t(line.size());
    ::close(fd);
    return sent;
}

} // namespace

// Never destroyed, so no destructor runs at exit while the listener thread is still in its loop.
// Cleaning up is the task of shutdown().
WindowRegistry &WindowRegistry::instance()
{
    static WindowRegistry *registry = new WindowRegistry();
    return *registry;
}

fs::path WindowRegistry::directory() const
{
    return privateDirectory(AppState::instance().appDataDir() / "windows");
}

// Call with m_mutex held and without a RegistryLock: when the folder has changed it goes through
// stopLocked, which may take that lock itself.
void WindowRegistry::ensureStarted()
{
    const fs::path dir = directory();
    if (m_started && dir == m_dir)
        return;
    // The application data folder changed: start over there.
    if (m_started)
        stopLocked();
    m_dir = dir;
    unsigned char raw[8];
    if (sodium_init() < 0)
        throw Failure("The cryptography library could not start");
    // 8 random bytes become 16 hex digits, and the array has one more place for the closing zero.
    // Unlike a process id, the nonce is not handed out again to a later process.
    randombytes_buf(raw, sizeof raw);
    char hex[sizeof raw * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    m_nonce = hex;

    // Held for the life of the process: others test it to learn whether this process lives.
    m_aliveFd = ::open((m_dir / ("process-" + m_nonce + ".lock")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_aliveFd < 0 || ::flock(m_aliveFd, LOCK_EX | LOCK_NB) != 0)
        throw systemFailure("Cannot register this window process", errno);

    m_socketPath = socketDirectory(m_dir) / ("w-" + m_nonce + ".sock");
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (m_socketPath.string().size() >= sizeof addr.sun_path)
        throw Failure("The window message socket path is too long: " + m_socketPath.string());
    std::strncpy(addr.sun_path, m_socketPath.c_str(), sizeof addr.sun_path - 1);
    m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::unlink(m_socketPath.c_str());
    // The socket file is closed to others from the moment bind creates it; the chmod further down
    // alone would come too late for that. The mask applies to the whole process, so it is put back
    // at once.
    const mode_t old = ::umask(077);
    const bool bound = m_listenFd >= 0 && ::bind(m_listenFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
                       ::listen(m_listenFd, 8) == 0;
    ::umask(old);
    if (!bound) {
        const std::string err = std::strerror(errno);
        if (m_listenFd >= 0)
            ::close(m_listenFd);
        m_listenFd = -1;
        throw Failure("Cannot listen for window messages: " + err);
    }
    ::chmod(m_socketPath.c_str(), 0600);
    // The process file names the socket, so a quit can reach processes that own no library.
    const std::string socketText = m_socketPath.string();
    // Only logged: this process can still claim libraries and receive messages, but a quit sent
    // from another process will not find its socket here.
    if (::ftruncate(m_aliveFd, 0) != 0 || ::pwrite(m_aliveFd, socketText.data(), socketText.size(), 0) != ssize_t(socketText.size()))
        logWarning(lcWindows, "cannot record this process's message socket");
    // The thread gets its own copy of the descriptor, since stopLocked changes m_listenFd.
    const int fd = m_listenFd;
    m_listener = std::thread([this, fd] { listenLoop(fd); });
    m_started = true;
}

// Follows a changed folder for the lookups without starting anything: the process stays
// unregistered there until claim, listen or a quit broadcast calls ensureStarted.
void WindowRegistry::syncDirectoryLocked()
{
    const fs::path dir = directory();
    if (dir == m_dir)
        return;
    stopLocked();
    m_dir = dir;
}

// Serves one connection at a time and takes one line from each. It must not take m_mutex, because
// stopLocked waits for this thread while holding it.
void WindowRegistry::listenLoop(int fd)
{
    for (;;) {
        const int conn = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // the socket was shut down
        }
        if (!peerIsSameUser(conn)) {
            ::close(conn);
            continue;
        }
        // Without a limit, a connection that sends nothing would keep all later messages waiting.
        timeval tv{1, 0};
        ::setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        std::string message;
        char buf[1024];
        // Ends at a newline, at the end of the data, after a second of silence or once 4096 bytes
        // are there. The size is tested before a read of up to 1024, so at most 4095 + 1024 = 5119
        // bytes gather.
        while (message.size() < 4096) {
            const ssize_t n = ::read(conn, buf, sizeof buf);
            if (n <= 0)
                break;
            message.append(buf, size_t(n));
            if (message.find('\n') != std::string::npos)
                break;
        }
        ::close(conn);
        try {
            const json j = json::parse(message.substr(0, message.find('\n')));
            const std::string type = j.at("type").get<std::string>();
            if (type == kGlobalQuit) {
                const std::string reason = j.at("reason").get<std::string>();
                if (isQuitReason(reason))
                    Events::instance().broadcast(globalQuitEvent(reason));
                continue;
            }
            const std::string libraryId = j.at("library_id").get<std::string>();
            if (isLifecycleType(type) && !libraryId.empty() && libraryId.size() <= 256)
                Events::instance().broadcast(lifecycleEvent(type, libraryId));
        } catch (const std::exception &) {
            // Not one of ours; dropped.
        }
    }
}

// Also tidies up: the lock file of a dead process is deleted on the way. A missing file counts as
// dead.
bool WindowRegistry::processAlive(const std::string &nonce) const
{
    if (!isHex(nonce))
        return false;
    const fs::path file = m_dir / ("process-" + nonce + ".lock");
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Does not wait. Success means the holder is gone, as the kernel freed its lock; closing the
    // descriptor then gives this one back.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (free) {
        // Nobody holds it: that process is gone.
        ::unlink(file.c_str());
    }
    ::close(fd);
    return !free;
}

// Call with m_mutex and a RegistryLock held, since it may delete the file it reads. Only entries
// of living processes are returned.
std::optional<LibraryOwner> WindowRegistry::readOwnerLocked(const std::string &libraryId)
{
    const fs::path file = m_dir / ("owner-" + hexOf(libraryId) + ".json");
    std::error_code ec;
    if (!fs::exists(file, ec))
        return std::nullopt;
    try {
        const json j = json::parse(readFile(file));
        LibraryOwner owner;
        owner.libraryId = j.at("library_id").get<std::string>();
        owner.path = j.value("path", std::string());
        owner.pid = j.value("pid", int64_t(0));
        owner.apiPort = j.value("api_port", uint16_t(0));
        owner.socketPath = j.value("socket", std::string());
        const std::string nonce = j.value("nonce", std::string());
        // Before the start this process has no nonce of its own to compare with, so no entry
        // counts as its own.
        owner.isSelf = m_started && nonce == m_nonce;
        // The id inside must match the one the file is named for. Our own entry needs no lock
        // test.
        if (owner.libraryId == libraryId && (owner.isSelf || processAlive(nonce)))
            return owner;
    } catch (const std::exception &) {
    }
    // Its owner is gone (or the file is damaged): ownership ends with it.
    fs::remove(file, ec);
    return std::nullopt;
}

void WindowRegistry::writeOwnerLocked(const std::string &libraryId, const std::string &path)
{
    const json j = {{"library_id", libraryId}, {"path", path},         {"pid", int64_t(::getpid())},
                    {"nonce", m_nonce},        {"socket", m_socketPath.string()}, {"api_port", m_apiPort}};
    writeFileAtomically(m_dir / ("owner-" + hexOf(libraryId) + ".json"), j.dump());
}

void WindowRegistry::claim(const Library &lib)
{
    std::optional<LibraryOwner> previous;
    {
        std::lock_guard lock(m_mutex);
        ensureStarted();
        RegistryLock registry(m_dir);
        // A process holds one library at a time, so the old entry is dropped, but only if it is
        // still ours; another process may have claimed that library since.
        if (m_ownedId && *m_ownedId != lib.id()) {
            if (auto mine = readOwnerLocked(*m_ownedId); mine && mine->isSelf) {
                std::error_code ec;
                fs::remove(m_dir / ("owner-" + hexOf(*m_ownedId) + ".json"), ec);
            }
        }
        // Read before the entry is overwritten, or the process that has to hand over would be
        // lost.
        previous = readOwnerLocked(lib.id());
        writeOwnerLocked(lib.id(), lib.path());
        m_ownedId = lib.id();
    }
    // Sent after both locks are released, because a slow receiver can take a second.
    if (previous && !previous->isSelf)
        sendTo(*previous, "HANDOFF_LIBRARY_WINDOW", lib.id());
    Events::instance().broadcast(lifecycleEvent("LIBRARY_ACTIVATED", lib.id()));
}

void WindowRegistry::releaseAll()
{
    std::lock_guard lock(m_mutex);
    if (!m_started || !m_ownedId)
        return;
    RegistryLock registry(m_dir);
    // An entry another process has written in the meantime belongs to it and stays.
    if (auto mine = readOwnerLocked(*m_ownedId); mine && mine->isSelf) {
        std::error_code ec;
        fs::remove(m_dir / ("owner-" + hexOf(*m_ownedId) + ".json"), ec);
    }
    m_ownedId.reset();
}

void WindowRegistry::shutdown()
{
    // releaseAll takes m_mutex itself, so it has to run before the lock below.
    releaseAll();
    std::lock_guard lock(m_mutex);
    stopLocked();
}

// Call with m_mutex held but no RegistryLock, which it takes itself. Does nothing when not
// started.
void WindowRegistry::stopLocked()
{
    if (!m_started)
        return;
    if (m_ownedId) {
        RegistryLock registry(m_dir);
        if (auto mine = readOwnerLocked(*m_ownedId); mine && mine->isSelf) {
            std::error_code ec;
            fs::remove(m_dir / ("owner-" + hexOf(*m_ownedId) + ".json"), ec);
        }
        m_ownedId.reset();
    }
    if (m_listenFd >= 0) {
        ::shutdown(m_listenFd, SHUT_RDWR);
        // Shutting the socket down wakes the thread from accept4. The descriptor is closed only
        // after the join, so its number cannot be reused while the thread still has it.
        if (m_listener.joinable())
            m_listener.join();
        ::close(m_listenFd);
        m_listenFd = -1;
    }
    ::unlink(m_socketPath.c_str());
    if (m_aliveFd >= 0) {
        ::unlink((m_dir / ("process-" + m_nonce + ".lock")).c_str());
        ::close(m_aliveFd);
        m_aliveFd = -1;
    }
    m_started = false;
}

std::optional<LibraryOwner> WindowRegistry::ownerOf(const std::string &libraryId)
{
    std::lock_guard lock(m_mutex);
    syncDirectoryLocked();
    RegistryLock registry(m_dir);
    return readOwnerLocked(libraryId);
}

// Each entry goes through readOwnerLocked, so those of dead processes disappear on the way, and
// unreadable ones are skipped. The first match in directory order wins. matches runs with both
// locks held and must not call back into the registry.
std::optional<LibraryOwner> WindowRegistry::findOwner(const std::function<bool(const LibraryOwner &)> &matches)
{
    std::lock_guard lock(m_mutex);
    syncDirectoryLocked();
    RegistryLock registry(m_dir);
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(m_dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("owner-", 0) != 0)
            continue;
        try {
            const json j = json::parse(readFile(entry.path()));
            if (auto owner = readOwnerLocked(j.at("library_id").get<std::string>()); owner && matches(*owner))
                return owner;
        } catch (const std::exception &) {
        }
    }
    return std::nullopt;
}

// Compares plain text with the path claim recorded, so the caller has to pass the same form.
std::optional<LibraryOwner> WindowRegistry::ownerOfPath(const std::string &normalisedPath)
{
    return findOwner([&](const LibraryOwner &owner) { return owner.path == normalisedPath; });
}

bool WindowRegistry::anotherWindowHoldsALibrary()
{
    return findOwner([](const LibraryOwner &owner) { return !owner.isSelf; }).has_value();
}

// The port is remembered for later claims; if a library is held already, its entry is rewritten so
// others see the new port.
void WindowRegistry::setApiPort(uint16_t port)
{
    std::lock_guard lock(m_mutex);
    m_apiPort = port;
    if (!m_started || !m_ownedId)
        return;
    RegistryLock registry(m_dir);
    if (auto mine = readOwnerLocked(*m_ownedId); mine && mine->isSelf)
        writeOwnerLocked(mine->libraryId, mine->path);
}

// A message to ourselves skips the socket and goes straight to the event feed. False means it
// could not be delivered.
bool WindowRegistry::sendTo(const LibraryOwner &owner, const std::string &type, const std::string &libraryId)
{
    if (owner.isSelf) {
        Events::instance().broadcast(lifecycleEvent(type, libraryId));
        return true;
    }
    return sendLine(owner.socketPath, json{{"type", type}, {"library_id", libraryId}}.dump() + "\n");
}

// Makes a process reachable before it holds any library, for instance for a quit.
void WindowRegistry::listen()
{
    std::lock_guard lock(m_mutex);
    ensureStarted();
}

// Applied when sending and again when receiving. Letters and digits only, 1 to 64 of them:
// "update" passes, "log out" does not because of the space.
bool WindowRegistry::isQuitReason(const std::string &reason)
{
    if (reason.empty() || reason.size() > 64)
        return false;
    for (char c : reason)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Returns how many other processes took the message. This process is left out, so the caller has
// to end itself.
int WindowRegistry::broadcastGlobalQuit(const std::string &reason)
{
    if (!isQuitReason(reason))
        throw Failure("Invalid argument(s) (reason): must be a plain word");
    std::vector<fs::path> sockets;
    {
        std::lock_guard lock(m_mutex);
        ensureStarted();
        std::error_code ec;
        for (const auto &entry : fs::directory_iterator(m_dir, ec)) {
            const std::string name = entry.path().filename().string();
            constexpr std::string_view prefix = "process-", suffix = ".lock";
            // The length is tested first so the subtractions below cannot wrap around. "process-"
            // has 8 characters and ".lock" 5, so a name of 13 or fewer has no nonce.
            if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0
                || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const std::string nonce = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
            if (nonce == m_nonce || !processAlive(nonce))
                continue;
            // Only the socket that process made for itself.
            std::string socketPath;
            try {
                socketPath = readFile(entry.path());
            } catch (const std::exception &) {
                continue;
            }
            const fs::path path(socketPath);
            if (path.is_absolute() && path.filename() == "w-" + nonce + ".sock")
                sockets.push_back(path);
        }
    }
    const std::string line = json{{"type", kGlobalQuit}, {"reason", reason}}.dump() + "\n";
    // Sending happens without m_mutex, so processes that do not answer cannot hold up other
    // threads that need the registry.
    int told = 0;
    for (const auto &path : sockets)
        if (sendLine(path, line))
            ++told;
    return told;
}

// True means no live process holds the library; false means its holder, which may be this process,
// was asked to bring its window back.
bool WindowRegistry::handoffToUi(const std::string &libraryId)
{
    if (libraryId.empty())
        throw Failure("The library id is empty");
    {
        std::lock_guard lock(m_handoffMutex);
        // insert reports whether the id was new; if not, another call for the same library is
        // still running.
        if (!m_handoffs.insert(libraryId).second)
            throw Failure("handoff_in_progress: another hand-off of this library is under way", EngineErrorCode::handoffBusy);
    }
    // Removes the mark on every way out, exceptions included. It is created only after the insert
    // succeeded, so a refused call does not clear the mark of the one under way.
    struct Done {
        WindowRegistry *self;
        const std::string &id;
        ~Done()
        {
            std::lock_guard lock(self->m_handoffMutex);
            self->m_handoffs.erase(id);
        }
    } done{this, libraryId};
    const auto owner = ownerOf(libraryId);
    if (!owner)
        return true;
    sendTo(*owner, "RESTORE_WINDOW", libraryId);
    return false;
}

std::optional<std::string> readLibraryIdAt(const fs::path &path, std::chrono::milliseconds lockWait)
{
    std::error_code ec;
    const fs::path dbFile = path / Library::kDatabaseFile;
    if (!fs::is_regular_file(dbFile, ec))
        return std::nullopt;
    return probeLibraryId(dbFile, std::chrono::milliseconds(1000), lockWait);
}

// Known paths come first, each confirmed by the id stored in its database, as a folder may have
// been moved or replaced. A live owner's recorded path is the fallback.
std::optional<std::string> findKnownLibraryPath(const std::string &libraryId)
{
    for (const auto &path : AppState::instance().knownLibraries()) {
        // One library that cannot be read must not end the search through the others.
        try {
            if (readLibraryIdAt(path) == libraryId)
                return path;
        } catch (const Failure &) {
        }
    }
    if (auto owner = WindowRegistry::instance().ownerOf(libraryId); owner && !owner->path.empty())
        return owner->path;
    return std::nullopt;
}

} // namespace qe
