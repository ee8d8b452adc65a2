#include "abi/modules.h"

#include "core/app_state.h"
#include "core/events.h"

namespace qe {

void registerInitModule(Handlers &h);
void registerApiServerModule(Handlers &h);
void registerImportModule(Handlers &h);
void registerFolderScanModule(Handlers &h);
void registerIconsModule(Handlers &h);
void registerThumbnailOpsModule(Handlers &h);
void registerColorsModule(Handlers &h);
void registerSettingsModule(Handlers &h);
void registerAssetsModule(Handlers &h);
void registerTagsModule(Handlers &h);
void registerFoldersModule(Handlers &h);
void registerSmartFoldersModule(Handlers &h);
void registerVerificationModule(Handlers &h);
void registerBackupModule(Handlers &h);
void registerCrossImportModule(Handlers &h);
void shutdownBackupModule();
void shutdownApiServerModule();

void registerModules(Handlers &h)
{
    registerInitModule(h);
    registerApiServerModule(h);
    registerImportModule(h);
    registerFolderScanModule(h);
    registerIconsModule(h);
    registerThumbnailOpsModule(h);
    registerColorsModule(h);
    registerSettingsModule(h);
    registerAssetsModule(h);
    registerTagsModule(h);
    registerFoldersModule(h);
    registerSmartFoldersModule(h);
    registerVerificationModule(h);
    registerBackupModule(h);
    registerCrossImportModule(h);
}

void shutdownModules()
{
    shutdownApiServerModule();
    shutdownBackupModule();
    Events::instance().closeAll();
    AppState::instance().closeLibrary();
}

} // namespace qe
