/*
 * Builds the text that says where the presented assets come from. The navigation history is asked
 * first, since a tag group or a page is named by its entry there; otherwise the grid's filter
 * decides. Tag and folder names are looked up in lists that may be null, and a general text takes
 * the place of a name that can't be found.
 */
#include "presentation_source.h"

#include "localization/app_localizations.h"

namespace {

QString filterLabel(const AssetFilter &filter, const QList<FilterWithCount> *tags, const QList<FolderWithCount> *folders,
                    const AppLocalizations &t)
{
    if (filter.is<AssetFilter_All>())
        return t.presentationSourceAll();
    if (filter.is<AssetFilter_Images>())
        return t.presentationSourceImages();
    if (filter.is<AssetFilter_Videos>())
        return t.presentationSourceVideos();
    if (filter.is<AssetFilter_Audios>())
        return t.presentationSourceAudios();
    if (filter.is<AssetFilter_Documents>())
        return t.presentationSourceDocuments();
    if (filter.is<AssetFilter_Uncategorized>())
        return t.presentationSourceUncategorized();
    if (filter.is<AssetFilter_Untagged>())
        return t.presentationSourceUntagged();
    if (filter.is<AssetFilter_RecentlyUsed>())
        return t.presentationSourceRecentlyViewed();
    if (filter.is<AssetFilter_Random>())
        return t.presentationSourceRandom();
    if (filter.is<AssetFilter_Trash>())
        return t.presentationSourceTrash();
    if (filter.is<AssetFilter_Favorites>())
        return t.presentationSourceFavorites();
    if (filter.is<AssetFilter_HighlyRated>())
        return t.presentationSourceHighlyRated();
    if (const auto *tag = filter.as<AssetFilter_ByTagId>()) {
        // The filter carries just an id, so the name comes from the list entry with the same tag
        // id. A null list or an unlisted id gives the general tagged text.
        if (tags)
            for (const FilterWithCount &entry : *tags)
                if (const auto *other = entry.filter.as<AssetFilter_ByTagId>(); other && other->tagId == tag->tagId)
                    return fillMessage(t.presentationSourceTag(), {{QStringLiteral("name"), entry.name}});
        return t.presentationSourceTagged();
    }
    if (const auto *folder = filter.as<AssetFilter_ByFolderId>()) {
        // Folders nest, so the search covers the tree and not just the top level.
        if (folders)
            if (const FolderWithCount *found = findFolderInTree(*folders, folder->folderId))
                return fillMessage(t.presentationSourceFolder(), {{QStringLiteral("name"), found->name}});
        return t.presentationSourceAnyFolder();
    }
    if (const auto *type = filter.as<AssetFilter_ByFileType>())
        return fillMessage(t.presentationSourceType(), {{QStringLiteral("type"), type->fileType}});
    // Reached by filter kinds not handled above, so a new kind shows the library text until it
    // gets its own branch.
    return t.presentationSourceLibrary();
}

} // namespace

QString presentationSourceLabel(const QList<NavigationState> &entries, int current, const AssetFilter &gridFilter,
                                const QList<FilterWithCount> *tags, const QList<FolderWithCount> *folders,
                                const AppLocalizations &texts)
{
    // The viewer's and the graph's entries stand over what they were opened from.
    const NavigationState *entry = nullptr;
    // The min keeps a position past the end inside the list, and an empty list skips the loop.
    // With a grid entry at 0, the viewer at 1 and the graph at 2, a start from 2 walks back to 0.
    for (int i = std::min(current, int(entries.size()) - 1); i >= 0; --i) {
        const NavigationState &candidate = entries.at(i);
        if (!std::holds_alternative<DetailViewState>(candidate) && !std::holds_alternative<AssetGraphState>(candidate)) {
            entry = &candidate;
            break;
        }
    }
    if (entry) {
        if (const auto *group = std::get_if<TagGroupViewState>(entry))
            return fillMessage(texts.presentationSourceTagGroup(), {{QStringLiteral("name"), group->groupName}});
        if (std::holds_alternative<PageState>(*entry))
            return texts.presentationSourceLibrary();
    }
    // Also the way out when no entry was found, or when the entry is of another kind.
    return filterLabel(gridFilter, tags, folders, texts);
}
