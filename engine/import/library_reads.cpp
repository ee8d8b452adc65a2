/*
 * Two direct queries on the library database: a folder's protection, left at its defaults when no
 * row matches, and the stored path of each managed asset, where equal paths fall together in the
 * set.
 */
#include "import/library_reads.h"

namespace qe {

FolderProtection readFolderProtection(Library &lib, const std::string &folderId)
{
    FolderProtection p;
    auto q = lib.db().prepare("SELECT is_locked, security_level FROM folders WHERE id = ?");
    q.bind(1, folderId);
    if (q.step()) {
        p.exists = true;
        p.isLocked = q.int64(0) != 0;
        p.securityLevel = q.optText(1);
    }
    return p;
}

std::set<std::string> readManagedFilePaths(Library &lib)
{
    std::set<std::string> paths;
    auto q = lib.db().prepare("SELECT file_path FROM assets WHERE is_managed = 1");
    while (q.step())
        paths.insert(q.text(0));
    return paths;
}

} // namespace qe
