// Listing the importable files below a folder, and the files of other kinds it leaves out.
#include "core/app_state.h"
#include "store/asset_store.h"
#include "media/media_probe.h"
#include "handlers/folder_scan.h"
#include "core/failure.h"
#include "core/util.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace qe {

FolderScan scanFolderForImportableFiles(AppState &app, const std::string &folderPath)
{
    if (folderPath.empty() || !fs::path(folderPath).is_absolute())
        throw Failure("The folder path must be absolute: " + folderPath);
    std::error_code ec;
    const fs::path root = fs::canonical(pathFromText(folderPath), ec);
    if (ec || !fs::is_directory(root, ec))
        throw Failure("Folder not found: " + folderPath);
    const auto lib = app.libraryOrNull();
    FolderScan scan;
    // Symbolic links to folders are not followed, so a link loop cannot make the walk endless.
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const auto &entry = *it;
        const std::string name = entry.path().filename().string();
        std::error_code typeEc;
        if (entry.is_directory(typeEc)) {
            // Hidden folders and the library's own folder hold nothing the user meant to import.
            if ((!name.empty() && name.front() == '.') || (lib && isInside(lib->folder(), entry.path())))
                it.disable_recursion_pending();
            continue;
        }
        if (name.empty() || name.front() == '.' || !entry.is_regular_file(typeEc))
            continue;
        // Valid text whatever bytes the name holds, and still the file's name for import. A kind
        // the import does not take is named in the scan, so the import can say what it left out.
        if (isImportableExtension(entry.path()))
            scan.files.push_back(pathToText(entry.path()));
        else
            scan.skipped.push_back({pathToText(entry.path()), EngineErrorCode::unsupportedFileType});
    }
    std::sort(scan.files.begin(), scan.files.end());
    std::sort(scan.skipped.begin(), scan.skipped.end(), [](const FileProblem &a, const FileProblem &b) { return a.filePath < b.filePath; });
    return scan;
}

void registerFolderScanModule(ModuleHandlers<FolderScanHandlers> &h, AppState &app)
{
    h.scanFolderForAssets = [&app](std::string folderPath) { return scanFolderForImportableFiles(app, folderPath); };
}

} // namespace qe
