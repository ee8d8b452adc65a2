/*
 * Copies a library folder tree to disk, one folder at a time from a list of pending folders, each
 * paired with the disk folder it goes under. Destination, existence and lock are checked before
 * anything is made. Each asset is written to a temporary file, decrypted on the way if sealed, and
 * published under its own name. A failed asset is only counted and reported at the end, but a
 * folder that cannot be made ends the export at once.
 */
#include "import/export_folder.h"

#include "core/failure.h"
#include "core/util.h"
#include "crypto/qrx.h"
#include "import/export_files.h"
#include "store/asset_store.h"
#include "store/folder_store.h"
#include "store/library_keys.h"

#include <map>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace qe {

void checkExportDestination(const Library &lib, const fs::path &destination)
{
    if (destination.empty() || !destination.is_absolute())
        throw Failure("The export destination must be an absolute folder path", EngineErrorCode::invalidEntry);
    std::error_code ec;
    // With an error code the test returns false instead of throwing, so a missing path and an
    // unreadable one get this same failure.
    if (!fs::is_directory(destination, ec))
        throw Failure("The export destination is not a folder: " + pathToText(destination), EngineErrorCode::pathNotFound);
    if (isInside(lib.folder(), destination))
        throw Failure("The export destination lies inside the library", EngineErrorCode::invalidEntry);
}

namespace {

// The original's bytes into `out`: decrypted when the library file is sealed.
void writeOriginal(Library &lib, const Asset &asset, ExportTemporary &out)
{
    const fs::path source = pathFromText(absoluteAssetPath(lib, asset));
    if (qrx::isEncryptedPath(asset.filePath)) {
        // Looked up for each asset, so without a key each sealed file counts as one failure while
        // the plain ones are still copied.
        const auto key = KeyVault::instance().key(lib.id());
        if (!key)
            throw Failure("encrypted_input_requires_unlock", EngineErrorCode::folderLocked);
        // Decrypted blocks go straight into the temporary file; if decryption fails midway, the
        // object's destructor removes what was written.
        qrx::decryptFile(*key, source, [&](const unsigned char *data, size_t size) { out.write(data, size); });
        return;
    }
    // The empty callback means no progress and no way to stop the copy partway.
    copyIntoTemporary(source, out, {});
}

} // namespace

void exportFolderToDisk(Library &lib, const std::string &folderId, const fs::path &destination)
{
    checkExportDestination(lib, destination);
    const auto hiddenList = hiddenFolderIds(lib);
    const std::set<std::string> hidden(hiddenList.begin(), hiddenList.end());
    const auto top = findFolder(lib, folderId);
    if (!top)
        throw Failure("Folder not found: " + folderId, EngineErrorCode::pathNotFound);
    if (hidden.count(folderId))
        throw Failure("The folder is locked: unlock it before exporting it", EngineErrorCode::folderLocked);

    // Subfolders grouped by parent. A hidden folder is left out of its parent's list, so it is
    // never reached, nor is anything below it, even a folder that is not hidden itself.
    std::map<std::string, std::vector<Folder>> children;
    for (auto &f : allFoldersFlat(lib))
        if (f.parentId && !hidden.count(f.id))
            children[*f.parentId].push_back(std::move(f));

    int failed = 0;
    std::string firstReason;
    // Iterative, so a deep chain costs no stack.
    std::vector<std::pair<Folder, fs::path>> pending{{*top, destination}};
    while (!pending.empty()) {
        auto [folder, parent] = std::move(pending.back());
        pending.pop_back();
        // Children must use this returned path, not the plain name: if "Trip" was taken, they
        // belong under "Trip (2)".
        const fs::path here = makeNumberedFolder(parent, safeExportName(folder.name, "folder"));
        for (const Asset &a : assetsInFolder(lib, folder.id)) {
            try {
                // Declared inside the try, so a failure removes the temporary file before the next
                // asset starts.
                ExportTemporary out(here);
                writeOriginal(lib, a, out);
                out.publish(safeExportName(a.filename));
            } catch (const std::exception &e) {
                if (failed++ == 0)
                    firstReason = a.filename + ": " + e.what();
            }
        }
        auto it = children.find(folder.id);
        // The list is taken from its back, so pushing in reverse visits subfolders in their listed
        // order: A, B is pushed as B, A and A comes out first.
        if (it != children.end())
            for (auto c = it->second.rbegin(); c != it->second.rend(); ++c)
                pending.emplace_back(*c, here);
    }
    if (failed > 0)
        throw Failure(std::to_string(failed) + (failed == 1 ? " file" : " files") + " could not be exported. " + firstReason);
}

} // namespace qe
