// One open library: its folder, its identity and its database.
#pragma once

#include "store/database.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace qe {

class ChangeJournal;

class Library {
public:
    static constexpr const char *kDatabaseFile = "quonta_library.db";

    // Opens an existing library folder. Missing folder: "Library path does not exist: ...".
    static std::shared_ptr<Library> open(const std::filesystem::path &folder);
    // Creates a new library in an empty or missing folder.
    static std::shared_ptr<Library> create(const std::filesystem::path &folder);

    const std::filesystem::path &folder() const { return m_folder; }
    std::string path() const { return m_folder.string(); }
    const std::string &id() const { return m_id; }
    Database &db() { return *m_db; }
    // What every commit changed, posted on the event feed, this process's and others'.
    ChangeJournal &changes() { return *m_changes; }
    ~Library();
    std::filesystem::path assetsDir() const { return m_folder / "assets"; }
    std::filesystem::path cacheDir() const { return m_folder / "cache"; }
    // Where temporary copies wait to be imported (outside imports, downloads for a relink):
    // files there are moved in, not copied, and whatever is left goes when the library opens.
    std::filesystem::path stagingDir() const { return m_folder / "cache" / "incoming"; }

    // What the duplicate search keeps in memory for this library (the perceptual hashes of its
    // assets among it); store/similar_assets.cpp alone knows its shape.
    struct LikenessCache;
    LikenessCache &likenessCache();

private:
    Library(std::filesystem::path folder, std::unique_ptr<Database> db);

    std::filesystem::path m_folder;
    std::unique_ptr<Database> m_db;
    std::string m_id;
    std::unique_ptr<ChangeJournal> m_changes; // goes before the database it observes
    std::once_flag m_likenessMade;
    std::shared_ptr<LikenessCache> m_likeness;
};

// The library id written in a library database, when it has one.
std::optional<std::string> storedLibraryId(Database &db);

} // namespace qe
