// Which window process owns which library, shared by every engine process of the user
// through files in the application data folder, and the messages those processes send each
// other (over Unix sockets that only the same user can reach): the one channel between window
// processes, for library hand-offs and for a quit of every window alike.
#pragma once

#include <cstdint>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace qe {

class Library;

struct LibraryOwner {
    std::string libraryId;
    std::string path;
    int64_t pid = 0;
    uint16_t apiPort = 0;
    std::string socketPath;
    bool isSelf = false;
};

class WindowRegistry {
public:
    static WindowRegistry &instance();

    // Records this process as the owner of `lib`; a previous owner that is still alive is told
    // to close its window for it ("HANDOFF_LIBRARY_WINDOW"). This process hears
    // "LIBRARY_ACTIVATED". Releases whatever library this process owned before.
    void claim(const Library &lib);
    // Gives up every library this process owns.
    void releaseAll();
    // Starts hearing the other window processes' messages. Every window process listens, with a
    // library or without one (a window still in its first-launch steps must hear a quit too).
    void listen();
    // Tells every other live window process of this data folder to quit ("GLOBAL_QUIT" with
    // `reason`); answers how many were told.
    int broadcastGlobalQuit(const std::string &reason);
    // Stops listening for messages and releases everything (process end).
    void shutdown();

    // True when no live window process owns the library. Otherwise the owner is told to come
    // forward ("RESTORE_WINDOW") and the answer is false. Throws Failure("handoff_in_progress")
    // while another hand-off of the same library runs in this process.
    bool handoffToUi(const std::string &libraryId);

    // Whether a live window process other than this one holds a library.
    bool anotherWindowHoldsALibrary();

    std::optional<LibraryOwner> ownerOf(const std::string &libraryId);
    std::optional<LibraryOwner> ownerOfPath(const std::string &normalisedPath);
    void setApiPort(uint16_t port);

    // Sends one lifecycle event to the process that owns `libraryId`; false when none listens.
    bool sendTo(const LibraryOwner &owner, const std::string &type, const std::string &libraryId);

    // Whether `reason` may travel in a "GLOBAL_QUIT" message: a short plain word.
    static bool isQuitReason(const std::string &reason);

    std::filesystem::path directory() const;

private:
    WindowRegistry() = default;
    void ensureStarted();
    void stopLocked();
    // Follows a change of the application data folder.
    void syncDirectoryLocked();
    void listenLoop(int fd);
    std::optional<LibraryOwner> readOwnerLocked(const std::string &libraryId);
    // The first live owner that `matches`.
    std::optional<LibraryOwner> findOwner(const std::function<bool(const LibraryOwner &)> &matches);
    bool processAlive(const std::string &nonce) const;
    void writeOwnerLocked(const std::string &libraryId, const std::string &path);

    std::mutex m_mutex;
    bool m_started = false;
    std::string m_nonce;
    int m_aliveFd = -1;
    int m_listenFd = -1;
    std::filesystem::path m_dir;
    std::filesystem::path m_socketPath;
    std::thread m_listener;
    std::optional<std::string> m_ownedId;
    uint16_t m_apiPort = 0;
    std::mutex m_handoffMutex;
    std::set<std::string> m_handoffs;
};

// The library id stored in the library folder at `path`, read without changing anything.
// Absent when the folder holds no sound library. Throws Failure when the database is busy or
// cannot be opened. `lockWait` is how long a lock another connection holds is waited for: the
// engine's own lookups wait as a write takes, a stranger's question is answered at once.
std::optional<std::string> readLibraryIdAt(const std::filesystem::path &path,
                                           std::chrono::milliseconds lockWait = std::chrono::milliseconds(1000));

// The folder of a library the engine knows, found by its id.
std::optional<std::string> findKnownLibraryPath(const std::string &libraryId);

} // namespace qe
