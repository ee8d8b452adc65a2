#include "core/app_state.h"

#include "abi/runtime.h"
#include "core/util.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace qe {

namespace {
constexpr const char *kStateFile = "libraries.json";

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
    fs::path p = fs::absolute(fs::path(path)).lexically_normal();
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

AppState &AppState::instance()
{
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
    m_loaded = false;
}

fs::path AppState::appDataDir() const
{
    std::lock_guard lock(m_mutex);
    return m_appDataDir;
}

void AppState::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_known.clear();
    m_last.clear();
    const fs::path file = m_appDataDir / kStateFile;
    std::error_code ec;
    if (!fs::exists(file, ec))
        return;
    try {
        const auto j = nlohmann::json::parse(readFile(file));
        for (const auto &p : j.value("known", nlohmann::json::array()))
            if (p.is_string())
                m_known.push_back(p.get<std::string>());
        m_last = j.value("last", std::string());
    } catch (const std::exception &) {
        // A damaged list only forgets which libraries were known; the libraries stay intact.
        m_known.clear();
        m_last.clear();
    }
}

void AppState::save() const
{
    nlohmann::json j;
    j["known"] = m_known;
    j["last"] = m_last;
    writeFileAtomically(m_appDataDir / kStateFile, j.dump(2));
}

void AppState::remember(const std::string &path)
{
    if (std::find(m_known.begin(), m_known.end(), path) == m_known.end())
        m_known.push_back(path);
    m_last = path;
    save();
}

void AppState::setCurrent(std::shared_ptr<Library> lib)
{
    m_current = std::move(lib);
    for (const auto &fn : m_listeners)
        fn(m_current);
}

void AppState::initApp()
{
    std::lock_guard lock(m_mutex);
    load();
    if (m_current)
        return;
    std::string path = m_last;
    if (path.empty() && !m_known.empty())
        path = m_known.front();
    if (path.empty())
        throw Failure("NoLibraryConfigured");
    std::error_code ec;
    if (!fs::is_directory(path, ec))
        throw Failure("LibraryNotFound: " + path);
    setCurrent(Library::open(path));
}

std::string AppState::createLibrary(const std::string &parentDir, const std::string &name)
{
    // The name becomes one folder inside the parent, nothing else.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        throw Failure("Invalid library name: " + name);
    std::error_code ec;
    if (parentDir.empty() || !fs::is_directory(parentDir, ec))
        throw Failure("Library path does not exist: " + parentDir);
    const std::string path = normalisePath((fs::path(parentDir) / name).string());
    auto lib = Library::create(path);
    std::lock_guard lock(m_mutex);
    load();
    setCurrent(std::move(lib));
    remember(path);
    return path;
}

void AppState::loadLibrary(const std::string &rawPath)
{
    if (rawPath.empty())
        throw Failure("Library path does not exist: ");
    const std::string path = normalisePath(rawPath);
    auto lib = Library::open(path);
    std::lock_guard lock(m_mutex);
    load();
    setCurrent(std::move(lib));
    remember(path);
}

void AppState::removeLibrary(const std::string &rawPath)
{
    const std::string path = normalisePath(rawPath);
    std::lock_guard lock(m_mutex);
    load();
    m_known.erase(std::remove(m_known.begin(), m_known.end(), path), m_known.end());
    if (m_last == path)
        m_last = m_known.empty() ? std::string() : m_known.front();
    save();
}

std::vector<std::string> AppState::knownLibraries() const
{
    std::lock_guard lock(m_mutex);
    const_cast<AppState *>(this)->load();
    return m_known;
}

std::shared_ptr<Library> AppState::library() const
{
    std::lock_guard lock(m_mutex);
    if (!m_current)
        throw Failure("NoLibraryConfigured");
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

void AppState::onLibraryChanged(std::function<void(const std::shared_ptr<Library> &)> fn)
{
    std::lock_guard lock(m_mutex);
    m_listeners.push_back(std::move(fn));
}

} // namespace qe
