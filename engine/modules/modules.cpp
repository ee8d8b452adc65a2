#include "abi/modules.h"

#include "core/app_state.h"
#include "core/events.h"

namespace qe {

void registerInitModule(ModuleHandlers<InitHandlers> &h);
void registerApiServerModule(ModuleHandlers<ApiServerHandlers, InitHandlers> &h);
void registerImportModule(ModuleHandlers<ImportHandlers> &h);
void registerFolderScanModule(ModuleHandlers<FolderScanHandlers> &h);
void registerIconsModule(ModuleHandlers<IconsHandlers> &h);
void registerThumbnailOpsModule(ModuleHandlers<ThumbnailOpsHandlers> &h);
void registerColorsModule(ModuleHandlers<ColorsHandlers> &h);
void registerSettingsModule(ModuleHandlers<SettingsHandlers> &h);
void registerEncryptionModule(ModuleHandlers<EncryptionHandlers> &h);
void registerAssetsModule(ModuleHandlers<AssetsGridPageHandlers, AssetsReadHandlers, AssetsWriteHandlers, FiltersCountsHandlers, FiltersQueriesHandlers> &h);
void registerTagsModule(ModuleHandlers<TagsReadHandlers, TagsWriteHandlers> &h);
void registerFoldersModule(ModuleHandlers<FoldersHandlers> &h);
void registerFolderAutoTagsModule(ModuleHandlers<FolderAutoTagsHandlers> &h);
void registerSmartFoldersModule(ModuleHandlers<SmartFoldersHandlers> &h);
void registerAutomationsModule(ModuleHandlers<AutomationsHandlers> &h);
void registerAutomationCatalogModule(ModuleHandlers<AutomationCatalogHandlers> &h);
void registerVerificationModule(ModuleHandlers<HelpersHandlers, VerificationHandlers> &h);
void registerBackupModule(ModuleHandlers<BackupHandlers> &h);
void registerCrossImportModule(ModuleHandlers<CrossImportHandlers> &h);
void registerSemanticMediaModule(ModuleHandlers<SemanticMediaDerivedBackingsHandlers, SemanticMediaSelectionsHandlers> &h);
void registerSemanticRecordsModule(
    ModuleHandlers<SemanticMediaAggregatesHandlers, SemanticMediaEventsHandlers, SemanticMediaLandmarksHandlers,
                   SemanticMediaScopedTagAssignmentsHandlers, SemanticMediaSignalsHandlers> &h);
// Packs
void registerPackModule(ModuleHandlers<AssetsExportHandlers, AssetsExportFolderPackHandlers, AssetsImportPackHandlers> &h);
// Manifests
void registerQimportModule(ModuleHandlers<QimportHandlers> &h);
// Other applications' libraries
void registerEagleModule(ModuleHandlers<EagleHandlers> &h);
// Exports to disk
void registerExportModule(ModuleHandlers<AssetsExportFolderHandlers, AssetsExportConversionHandlers> &h);
// Boards
void registerBoardsModule(ModuleHandlers<BoardsHandlers> &h);
// Local plug-ins
void registerPluginsModule(ModuleHandlers<PluginsHandlers, PluginActionsHandlers> &h);
void shutdownBackupModule();
void shutdownApiServerModule();

void registerModules(Handlers &h)
{
    registerInto(h, registerInitModule);
    registerInto(h, registerApiServerModule);
    registerInto(h, registerImportModule);
    registerInto(h, registerFolderScanModule);
    registerInto(h, registerIconsModule);
    registerInto(h, registerThumbnailOpsModule);
    registerInto(h, registerColorsModule);
    registerInto(h, registerSettingsModule);
    registerInto(h, registerEncryptionModule);
    registerInto(h, registerAssetsModule);
    registerInto(h, registerTagsModule);
    registerInto(h, registerFoldersModule);
    registerInto(h, registerFolderAutoTagsModule);
    registerInto(h, registerSmartFoldersModule);
    registerInto(h, registerAutomationsModule);
    registerInto(h, registerAutomationCatalogModule);
    registerInto(h, registerVerificationModule);
    registerInto(h, registerBackupModule);
    registerInto(h, registerCrossImportModule);
    registerInto(h, registerSemanticMediaModule);
    registerInto(h, registerSemanticRecordsModule);
    registerInto(h, registerPackModule);
    registerInto(h, registerQimportModule);
    registerInto(h, registerEagleModule);
    registerInto(h, registerExportModule);
    registerInto(h, registerBoardsModule);
    registerInto(h, registerPluginsModule);
}

void shutdownModules()
{
    shutdownApiServerModule();
    shutdownBackupModule();
    Events::instance().closeAll();
    AppState::instance().closeLibrary();
}

} // namespace qe
