/*
 * Fills the engine's handler table by passing one registration function after another to
 * registerInto, and holds the matching shutdown sequence. The registration functions are declared
 * here by hand and defined in the modules' own sources; the template arguments name the handler
 * groups a module is given. One AppState is passed to all of them, so the modules meet in that
 * shared object. shutdownModules stops the API server and the backup module, then closes the
 * events and finally the library.
 */
#include "abi/modules.h"

#include "core/app_state.h"
#include "core/events.h"

namespace qe {

// These declarations must match the definitions exactly, template arguments and their order
// included. A mismatch still compiles, because it merely declares another overload, and shows up
// as an unresolved symbol at link time.
void registerInitModule(ModuleHandlers<InitHandlers> &h, AppState &app);
// InitHandlers is handed to this module as well as to registerInitModule, which registerModules
// runs first.
void registerApiServerModule(ModuleHandlers<ApiServerHandlers, InitHandlers> &h, AppState &app);
void registerImportModule(ModuleHandlers<ImportHandlers> &h, AppState &app);
void registerFolderScanModule(ModuleHandlers<FolderScanHandlers> &h, AppState &app);
void registerIconsModule(ModuleHandlers<IconsHandlers> &h, AppState &app);
void registerThumbnailOpsModule(ModuleHandlers<ThumbnailOpsHandlers> &h, AppState &app);
void registerColorsModule(ModuleHandlers<ColorsHandlers> &h, AppState &app);
void registerSettingsModule(ModuleHandlers<SettingsHandlers> &h, AppState &app);
void registerEncryptionModule(ModuleHandlers<EncryptionHandlers> &h, AppState &app);
// With several groups in one ModuleHandlers, a single function sets members of different groups
// directly on `h`, as registerPackModule does with its export and import handlers.
void registerAssetsModule(ModuleHandlers<AssetsGridPageHandlers, AssetsReadHandlers, AssetsWriteHandlers, FiltersCountsHandlers, FiltersQueriesHandlers> &h, AppState &app);
void registerTagsModule(ModuleHandlers<TagsReadHandlers, TagsWriteHandlers> &h, AppState &app);
void registerFoldersModule(ModuleHandlers<FoldersHandlers> &h, AppState &app);
void registerFolderAutoTagsModule(ModuleHandlers<FolderAutoTagsHandlers> &h, AppState &app);
void registerSmartFoldersModule(ModuleHandlers<SmartFoldersHandlers> &h, AppState &app);
void registerAutomationsModule(ModuleHandlers<AutomationsHandlers> &h, AppState &app);
void registerAutomationCatalogModule(ModuleHandlers<AutomationCatalogHandlers> &h, AppState &app);
void registerVerificationModule(ModuleHandlers<HelpersHandlers, VerificationHandlers> &h, AppState &app);
void registerBackupModule(ModuleHandlers<BackupHandlers> &h, AppState &app);
void registerCrossImportModule(ModuleHandlers<CrossImportHandlers> &h, AppState &app);
void registerSemanticMediaModule(ModuleHandlers<SemanticMediaDerivedBackingsHandlers, SemanticMediaSelectionsHandlers> &h, AppState &app);
void registerSemanticRecordsModule(
    ModuleHandlers<SemanticMediaAggregatesHandlers, SemanticMediaEventsHandlers, SemanticMediaLandmarksHandlers,
                   SemanticMediaScopedTagAssignmentsHandlers, SemanticMediaSignalsHandlers> &h, AppState &app);
// Packs
void registerPackModule(ModuleHandlers<AssetsExportHandlers, AssetsExportFolderPackHandlers, AssetsImportPackHandlers> &h, AppState &app);
// Manifests
void registerQimportModule(ModuleHandlers<QimportHandlers> &h, AppState &app);
// Other applications' libraries
void registerEagleModule(ModuleHandlers<EagleHandlers> &h, AppState &app);
// Exports to disk
void registerExportModule(ModuleHandlers<AssetsExportFolderHandlers, AssetsExportConversionHandlers> &h, AppState &app);
// Boards
void registerBoardsModule(ModuleHandlers<BoardsHandlers> &h, AppState &app);
// Local plug-ins
void registerPluginsModule(ModuleHandlers<PluginsHandlers, PluginActionsHandlers> &h, AppState &app);
void shutdownBackupModule();
void shutdownApiServerModule();

// A new module needs both a declaration above and a line here; with the declaration alone the
// program still builds, but this call leaves the module's handlers unset. `app` must outlive `h`,
// since handlers such as those of the init and pack modules hold a reference to it.
void registerModules(Handlers &h, AppState &app)
{
    registerInto(h, app, registerInitModule);
    registerInto(h, app, registerApiServerModule);
    registerInto(h, app, registerImportModule);
    registerInto(h, app, registerFolderScanModule);
    registerInto(h, app, registerIconsModule);
    registerInto(h, app, registerThumbnailOpsModule);
    registerInto(h, app, registerColorsModule);
    registerInto(h, app, registerSettingsModule);
    registerInto(h, app, registerEncryptionModule);
    registerInto(h, app, registerAssetsModule);
    registerInto(h, app, registerTagsModule);
    registerInto(h, app, registerFoldersModule);
    registerInto(h, app, registerFolderAutoTagsModule);
    registerInto(h, app, registerSmartFoldersModule);
    registerInto(h, app, registerAutomationsModule);
    registerInto(h, app, registerAutomationCatalogModule);
    registerInto(h, app, registerVerificationModule);
    registerInto(h, app, registerBackupModule);
    registerInto(h, app, registerCrossImportModule);
    registerInto(h, app, registerSemanticMediaModule);
    registerInto(h, app, registerSemanticRecordsModule);
    registerInto(h, app, registerPackModule);
    registerInto(h, app, registerQimportModule);
    registerInto(h, app, registerEagleModule);
    registerInto(h, app, registerExportModule);
    registerInto(h, app, registerBoardsModule);
    registerInto(h, app, registerPluginsModule);
}

// The library is closed last, so it is still open while the API server and the backup module stop
// and the events are closed. Moving closeLibrary up would make those steps run without it.
void shutdownModules(AppState &app)
{
    shutdownApiServerModule();
    shutdownBackupModule();
    Events::instance().closeAll();
    app.closeLibrary();
}

} // namespace qe
