// Asset reads, the grid page, filtered queries and counts, and asset edits.
#include "core/app_state.h"
#include "store/asset_edit.h"
#include "store/audio_waveform.h"
#include "store/asset_store.h"
#include "store/filter_query.h"
#include "handlers/assets_grid_page.h"
#include "handlers/assets_read.h"
#include "handlers/assets_write.h"
#include "handlers/filters_counts.h"
#include "handlers/filters_queries.h"
#include "core/failure.h"
#include "store/search_index.h"
#include "store/tag_store.h"

namespace qe {

// Fills the asset and filter entries of the handler table with thin lambdas: each fetches the
// current library, passes its arguments to a store function, and returns or drops the result. None
// of them catches anything, so a failure from app.library() or from the store reaches whoever
// called the handler. Registering does not fetch a library, so none has to be open yet.
void registerAssetsModule(ModuleHandlers<AssetsGridPageHandlers, AssetsReadHandlers, AssetsWriteHandlers, FiltersCountsHandlers, FiltersQueriesHandlers> &h, AppState &app)
{
    // Asks for the library on each call instead of once here, so a handler works on whichever
    // library is open when it runs. `app` is held by reference and must outlive the handlers.
    auto lib = [&app] { return app.library(); };

    // assets/read
    h.getAllAssets = [lib] { return allAssets(*lib()); };
    h.getAssetById = [lib](std::string id) { return findAssetById(*lib(), id); };
    h.getAssetSocialMetadata = [lib](std::string id) { return assetSocialMetadata(*lib(), id); };
    h.readAudioWaveform = [lib](std::string id) { return audioWaveform(*lib(), id); };
    // The handler and the store function share a name, but the call inside finds the free
    // function, not the field of `h`, so the handler does not call itself. The same holds for the
    // other entries named like their store function.
    h.searchLibrary = [lib](std::string query, std::optional<std::vector<std::string>> scopes) {
        return searchLibrary(*lib(), query, scopes);
    };
    h.getAssetsForTagGroup = [lib](std::string groupId, std::optional<std::string> sortBy, bool ascending,
                                   std::optional<std::vector<CustomPropertyFilter>> filters) {
        return assetsForTagGroup(*lib(), groupId, sortBy, ascending, filters);
    };

    // assets/grid_page, filters
    h.getAssetGridPage = [lib](AssetFilter filter, uint32_t offset, uint32_t limit) {
        return assetGridPage(*lib(), filter, offset, limit);
    };
    h.getFilteredAssets = [lib](AssetFilter filter, std::optional<std::string> query,
                                std::optional<std::vector<std::string>> columns) {
        return filteredAssets(*lib(), filter, query, columns);
    };
    // Takes the same filter, query and columns as getFilteredAssets, plus the window to return;
    // keep the two signatures in step.
    h.getFilteredAssetPage = [lib](AssetFilter filter, std::optional<std::string> query,
                                   std::optional<std::vector<std::string>> columns, uint32_t offset, uint32_t limit) {
        return filteredAssetPage(*lib(), filter, query, columns, offset, limit);
    };
    // The caller supplies both ends of the day as text, so no time zone is worked out here.
    h.getDateFilterCounts = [lib](std::string field, std::string dayStart, std::string dayEnd) {
        return dateFilterCounts(*lib(), field, dayStart, dayEnd);
    };
    // This and the rating counts take no filter, so they cannot follow what the grid currently
    // shows; getFacetCounts can, as it receives the filter and the query.
    h.getFiltersWithCounts = [lib] { return filtersWithCounts(*lib()); };
    h.getRatingCounts = [lib] { return ratingCounts(*lib()); };
    h.getFacetCounts = [lib](AssetFilter filter, std::optional<std::string> query,
                             std::optional<std::vector<std::string>> columns) {
        return facetCounts(*lib(), filter, query, columns);
    };

    // assets/write
    h.addAssetReaction = [lib](std::string id, std::string emoji) { addAssetReaction(*lib(), id, emoji); };
    // The edits in this group return nothing, so any result of the store function is dropped;
    // getActiveConflictsForTrashed is the exception.
    h.removeAssetReaction = [lib](std::string id, std::string emoji) { removeAssetReaction(*lib(), id, emoji); };
    h.setAssetFavorite = [lib](std::string id, bool favorite) { setAssetFavorite(*lib(), id, favorite); };
    h.clearRecentlyViewed = [lib] { clearRecentlyViewed(*lib()); };
    h.markAssetOpened = [lib](std::string id) { markAssetOpened(*lib(), id); };
    // A list of one through the same deleteAssets as permanentlyDeleteAssets. Moving to the trash
    // is a separate call, moveAssetsToTrash.
    h.deleteAsset = [lib](std::string id) { deleteAssets(*lib(), {id}); };
    h.permanentlyDeleteAssets = [lib](std::vector<std::string> ids) { deleteAssets(*lib(), ids); };
    h.ensureSearchIndex = [lib] { ensureSearchIndex(*lib()); };
    h.rebuildSearchIndex = [lib] { rebuildSearchIndex(*lib()); };
    // Only hands back what restoreConflicts finds; the restore handlers do not consult it, so a
    // caller who wants to know of conflicts has to ask before restoring.
    h.getActiveConflictsForTrashed = [lib](std::vector<std::string> ids) { return restoreConflicts(*lib(), ids); };
    // Shares restoreAssets with restoreAssetsFromTrash, so a change to that function affects both.
    h.forceRestoreAsDuplicate = [lib](std::string id) { restoreAssets(*lib(), {id}); };
    h.moveAssetsToTrash = [lib](std::vector<std::string> ids) { trashAssets(*lib(), ids); };
    h.restoreAssetsFromTrash = [lib](std::vector<std::string> ids) { restoreAssets(*lib(), ids); };
    h.restoreAllFromTrash = [lib] { restoreAllAssets(*lib()); };
    h.wipeTrash = [lib] { wipeTrash(*lib()); };
    h.moveToManaged = [lib](std::string id) { moveAssetToManaged(*lib(), id); };
    h.renameAssetFile = [lib](std::string id, std::string name) { renameAssetFile(*lib(), id, name); };
    h.setRatingForAssets = [lib](std::vector<std::string> ids, std::optional<uint8_t> rating) {
        setAssetRating(*lib(), ids, rating);
    };
    // The single and the batch form meet in setAssetRating. An absent rating is passed on as
    // absent, distinct from 0.
    h.updateAssetRating = [lib](std::string id, std::optional<uint8_t> rating) { setAssetRating(*lib(), {id}, rating); };
    // The text setters from here on differ only in the AssetTextField they name, so a wrong enum
    // value would write to another field without a compile error. An absent text and an empty one
    // reach setAssetText as different values.
    h.updateAssetTitle = [lib](std::string id, std::optional<std::string> v) {
        setAssetText(*lib(), id, AssetTextField::Title, v);
    };
    h.updateAssetNotes = [lib](std::string id, std::optional<std::string> v) {
        setAssetText(*lib(), id, AssetTextField::Notes, v);
    };
    h.updateAssetAiPrompt = [lib](std::string id, std::optional<std::string> v) {
        setAssetText(*lib(), id, AssetTextField::AiPrompt, v);
    };
    h.updateAssetDescription = [lib](std::string id, std::optional<std::string> v) {
        setAssetText(*lib(), id, AssetTextField::Description, v);
    };
    h.updateAssetLinks = [lib](std::string id, std::optional<std::string> v) {
        setAssetText(*lib(), id, AssetTextField::Links, v);
    };
}

} // namespace qe
