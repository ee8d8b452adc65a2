/*
 * Opens or creates a library on disk. Both factories check the folder first, then hand a Database
 * to the private constructor, which brings the schema up to date, settles the library id, attaches
 * the change journal and makes the working folders. Opening an existing library also settles
 * interrupted renames before the object reaches its caller.
 */
#include "store/library.h"

#include "core/failure.h"
#include "store/change_journal.h"
#include "store/rename_journal.h"
#include "store/schema.h"
#include "core/util.h"

namespace fs = std::filesystem;

namespace qe {

Library::Library(fs::path folder, std::unique_ptr<Database> db) : m_folder(std::move(folder)), m_db(std::move(db))
{
    // The id lookup below reads the meta table, so the schema has to be settled first.
    migrate(*m_db);
    if (auto id = storedLibraryId(*m_db)) {
        m_id = std::move(*id);
    } else {
        m_id = uuidV4();
        m_db->prepare("INSERT INTO meta (key, value) VALUES ('library_id', ?)").bind(1, m_id).run();
    }
    m_changes = std::make_unique<ChangeJournal>(*m_db, m_id);
    fs::create_directories(assetsDir());
    fs::create_directories(cacheDir());
    // Only this user may put files where imports move them in from.
    std::error_code ec;
    fs::create_directories(stagingDir(), ec);
    fs::permissions(stagingDir(), fs::perms::owner_all, fs::perm_options::replace, ec);
}

// Defined here, where ChangeJournal is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
Library::~Library() = default;

std::optional<std::string> storedLibraryId(Database &db)
{
    auto q = db.prepare("SELECT value FROM meta WHERE key = 'library_id'");
    if (!q.step())
        return std::nullopt;
    return q.text(0);
}

std::shared_ptr<Library> Library::open(const fs::path &folder)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw Failure("Library path does not exist: " + folder.string(), EngineErrorCode::libraryFolderMissing);
    if (!fs::is_regular_file(folder / kDatabaseFile, ec))
        throw Failure("Not a Quonta library (no " + std::string(kDatabaseFile) + "): " + folder.string(), EngineErrorCode::notALibrary);
    auto db = std::make_unique<Database>(folder / kDatabaseFile, false);
    // Made absolute and normalised so that path(), which goes into the page cache keys, does not
    // depend on the working directory.
    std::shared_ptr<Library> lib(new Library(fs::absolute(folder).lexically_normal(), std::move(db)));
    // Before anyone reads a row: a rename that died midway leaves its files where the rows say.
    recoverInterruptedRenames(*lib);
    return lib;
}

std::shared_ptr<Library> Library::create(const fs::path &folder)
{
    std::error_code ec;
    if (fs::exists(folder / kDatabaseFile, ec))
        throw Failure("A library already exists at " + folder.string(), EngineErrorCode::libraryExists);
    // A folder that exists but is empty passes, and create_directories then reports no error for
    // it.
    if (fs::exists(folder, ec) && !fs::is_empty(folder, ec))
        throw Failure("The folder " + folder.string() + " already exists and is not empty", EngineErrorCode::libraryExists);
    fs::create_directories(folder, ec);
    if (ec)
        throw systemFailure("Cannot create the library folder " + folder.string(), ec);
    auto db = std::make_unique<Database>(folder / kDatabaseFile, true);
    return std::shared_ptr<Library>(new Library(fs::absolute(folder).lexically_normal(), std::move(db)));
}

} // namespace qe
