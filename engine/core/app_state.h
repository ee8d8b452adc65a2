// The engine's state for this process: where it keeps its own files, the libraries it
// knows, and the one library that is open. The list of known libraries is shared by every
// window process of the user: each use reads it afresh, and each change is a read-modify-write
// under an exclusive lock on a lock file beside it, so no process's change is lost.
#pragma once

#include "store/library.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qe {

class AppState {
public:
    static AppState &instance();

    void setAppDataDir(const std::filesystem::path &dir);
    std::filesystem::path appDataDir() const;

    // Opens the last used library; "NoLibraryConfigured" when none is known,
    // "LibraryNotFound: <path>" when its folder is gone.
    void initApp();
    std::string createLibrary(const std::string &parentDir, const std::string &name);
    void loadLibrary(const std::string &path);
    void removeLibrary(const std::string &path);
    std::vector<std::string> knownLibraries() const;

    // The open library, or Failure("NoLibraryConfigured").
    std::shared_ptr<Library> library() const;
    std::shared_ptr<Library> libraryOrNull() const;
    void closeLibrary();
    // The open library becomes the one the next start opens (the last window to close says which).
    void rememberCurrentAsLast();

    // Called after the open library changed (for modules that keep per-library state).
    void onLibraryChanged(std::function<void(const std::shared_ptr<Library> &)> fn);

    // How long a change waits for another process's lock before failing with
    // "KnownLibrariesBusy".
    static constexpr int kListLockWaitMs = 5000;

private:
    struct KnownList {
        std::vector<std::string> known;
        std::string last;
    };
    AppState();
    KnownList readList() const;
    void writeList(const KnownList &list) const;
    // Runs `change` on the freshly read list under the exclusive lock and writes the result.
    void updateList(const std::function<void(KnownList &)> &change) const;
    void remember(const std::string &path) const;
    void setCurrent(std::shared_ptr<Library> lib);

    mutable std::mutex m_mutex;
    std::filesystem::path m_appDataDir;
    std::shared_ptr<Library> m_current;
    std::vector<std::function<void(const std::shared_ptr<Library> &)>> m_listeners;
};

std::string normalisePath(const std::string &path);

} // namespace qe
