// The engine's state for this process: where it keeps its own files, the libraries it
// knows, and the one library that is open.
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

    // Called after the open library changed (for modules that keep per-library state).
    void onLibraryChanged(std::function<void(const std::shared_ptr<Library> &)> fn);

private:
    AppState();
    void load();
    void save() const;
    void remember(const std::string &path);
    void setCurrent(std::shared_ptr<Library> lib);

    mutable std::mutex m_mutex;
    std::filesystem::path m_appDataDir;
    std::vector<std::string> m_known;
    std::string m_last;
    bool m_loaded = false;
    std::shared_ptr<Library> m_current;
    std::vector<std::function<void(const std::shared_ptr<Library> &)>> m_listeners;
};

std::string normalisePath(const std::string &path);

} // namespace qe
