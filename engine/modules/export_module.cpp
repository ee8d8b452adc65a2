// Exports to disk: a folder subtree copied as folders, and assets copied or converted by a job
// that the caller plans, starts and reads again.
#include "core/app_state.h"
#include "handlers/assets_export_conversion.h"
#include "handlers/assets_export_folder.h"
#include "import/export_conversion.h"
#include "import/export_folder.h"
#include "store/asset_store.h"

namespace qe {

void registerExportModule(ModuleHandlers<AssetsExportFolderHandlers, AssetsExportConversionHandlers> &h, AppState &app)
{
    h.exportFolderToDisk = [&app](std::string folderId, std::string destinationPath) {
        exportFolderToDisk(*app.library(), folderId, pathFromText(destinationPath));
    };
    h.prepareExportConversion = [](std::string requestJson) { return prepareExportConversion(requestJson); };
    h.startExportConversion = [](std::string planId, bool allowExcluded) { return startExportConversion(planId, allowExcluded); };
    h.readExportConversion = [](std::string jobId) { return readExportConversion(jobId); };
    h.cancelExportConversion = [](std::string jobId) { return cancelExportConversion(jobId); };
    h.retryExportConversionSave = [](std::string jobId, std::string assetId, bool allowDuplicate) {
        return retryExportConversionSave(jobId, assetId, allowDuplicate);
    };
}

} // namespace qe
