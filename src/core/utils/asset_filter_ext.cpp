/*
 * Maps an asset filter to what the interface needs from it: the folder it points at, whether it
 * concerns folders, and a label in English or French. The functions are free and stateless, so the
 * language and the loaded lists come in with each call. label() dispatches on the kind of filter:
 * fixed kinds get a fixed text, file-type filters go through fileTypeName(), and tag and folder
 * filters look their name up in the lists passed in. An id that cannot be looked up still gets a
 * generic label, while a kind without a handler gets nothing.
 */
#include "core/utils/asset_filter_ext.h"

namespace AssetFilterExt {

std::optional<QString> folderId(const AssetFilter &filter)
{
    if (const auto *f = filter.as<AssetFilter_ByFolderId>())
        return f->folderId;
    return std::nullopt;
}

// Wider than folderId(): a multi-folder filter gives true here although folderId() returns nothing
// for it, so a true result does not promise a single id.
bool isFolderFilter(const AssetFilter &filter)
{
    return filter.is<AssetFilter_ByFolderId>() || filter.is<AssetFilter_ByFolders>();
}

// Matching ignores case, so "IMAGE" and "image" both give "Images". An unknown key comes back
// exactly as it was passed, in its original case: "PSD" stays "PSD", not "psd".
QString fileTypeName(const QString &key, bool french)
{
    const QString k = key.toLower();
    if (k == QLatin1String("image"))
        return QStringLiteral("Images");
    // Only the types whose French name differs look at `french`; the others return one text for
    // both languages.
    if (k == QLatin1String("video"))
        return french ? QStringLiteral("Vidéos") : QStringLiteral("Videos");
    if (k == QLatin1String("audio"))
        return QStringLiteral("Audios");
    if (k == QLatin1String("document"))
        return QStringLiteral("Documents");
    if (k == QLatin1String("source"))
        return QStringLiteral("Sources");
    if (k == QLatin1String("raw"))
        return QStringLiteral("RAW");
    if (k == QLatin1String("font"))
        return french ? QStringLiteral("Polices") : QStringLiteral("Fonts");
    if (k == QLatin1String("model3d"))
        return french ? QStringLiteral("Modèles 3D") : QStringLiteral("3D Models");
    if (k == QLatin1String("other"))
        return french ? QStringLiteral("Autres") : QStringLiteral("Others");
    return key;
}

std::optional<QString> label(const AssetFilter &filter, bool french, const QList<FilterWithCount> *tagFilters,
                             const QList<FolderWithCount> *folders)
{
    // Both texts are passed on each call and the flag picks one. The literals are decoded as
    // UTF-8, which the accented French texts need.
    auto pick = [french](const char *en, const char *fr) { return QString::fromUtf8(french ? fr : en); };
    // Each handler spells out its return type because pick() yields a plain QString while the last
    // handler yields nullopt; without it the lambdas would not agree on one type. The last handler
    // is generic: an exact parameter type is preferred over it, so it takes just the kinds not
    // listed above it, such as AssetFilter_ByFolders. A new filter kind therefore compiles without
    // a handler and silently has no label.
    return filter.visit(
        [&](const AssetFilter_All &) -> std::optional<QString> { return pick("All Assets", "Toutes les ressources"); },
        [&](const AssetFilter_Images &) -> std::optional<QString> { return pick("Images", "Images"); },
        [&](const AssetFilter_Videos &) -> std::optional<QString> { return pick("Videos", "Vidéos"); },
        [&](const AssetFilter_Audios &) -> std::optional<QString> { return pick("Audios", "Audios"); },
        [&](const AssetFilter_Documents &) -> std::optional<QString> { return pick("Documents", "Documents"); },
        [&](const AssetFilter_Sources &) -> std::optional<QString> { return pick("Sources", "Sources"); },
        [&](const AssetFilter_RawPhotos &) -> std::optional<QString> { return pick("RAW", "RAW"); },
        [&](const AssetFilter_Fonts &) -> std::optional<QString> { return pick("Fonts", "Polices"); },
        [&](const AssetFilter_Model3d &) -> std::optional<QString> { return pick("3D Models", "Modèles 3D"); },
        [&](const AssetFilter_Others &) -> std::optional<QString> { return pick("Others", "Autres"); },
        [&](const AssetFilter_Uncategorized &) -> std::optional<QString> { return pick("Uncategorized", "Non catégorisés"); },
        [&](const AssetFilter_Untagged &) -> std::optional<QString> { return pick("Untagged", "Sans tag"); },
        [&](const AssetFilter_RecentlyUsed &) -> std::optional<QString> { return pick("Recently Viewed", "Récemment consultés"); },
        [&](const AssetFilter_Recent &) -> std::optional<QString> { return pick("Recent", "Récents"); },
        [&](const AssetFilter_Random &) -> std::optional<QString> { return pick("Random", "Aléatoire"); },
        [&](const AssetFilter_Favorites &) -> std::optional<QString> { return pick("Favorites", "Favoris"); },
        [&](const AssetFilter_Trash &) -> std::optional<QString> { return pick("Trash", "Corbeille"); },
        [&](const AssetFilter_AllTags &) -> std::optional<QString> { return pick("All Tags", "Tous les tags"); },
        [&](const AssetFilter_Automations &) -> std::optional<QString> { return pick("Automations", "Automations"); },
        [&](const AssetFilter_HighlyRated &) -> std::optional<QString> { return pick("Highly Rated", "Mieux notés"); },
        [&](const AssetFilter_AnyReaction &) -> std::optional<QString> { return pick("Any Reaction", "Toutes réactions"); },
        [&](const AssetFilter_Search &s) -> std::optional<QString> {
            // The opening quote is part of the translated prefix and the closing one is added
            // here, so the query cat reads Search: "cat" in English and Recherche : "cat" in
            // French.
            return pick("Search: \"", "Recherche : \"") + s.query + QLatin1Char('"');
        },
        [&](const AssetFilter_ByReactions &r) -> std::optional<QString> { return r.reactions.join(QStringLiteral(", ")); },
        [&](const AssetFilter_ByFileType &t) -> std::optional<QString> { return fileTypeName(t.fileType, french); },
        [&](const AssetFilter_ByTagId &t) -> std::optional<QString> {
            // A null list means no name can be looked up yet, so the generic text below stands in
            // for it.
            if (tagFilters) {
                for (const auto &entry : *tagFilters) {
                    // The list may hold entries of other filter kinds; for those the cast gives
                    // null and the entry is passed over. The first entry with the same tag id
                    // decides.
                    const auto *byTag = entry.filter.as<AssetFilter_ByTagId>();
                    if (byTag && byTag->tagId == t.tagId)
                        return entry.name;
                }
            }
            // Reached without a list and also when the list has no entry for the tag, so a tag
            // filter always has a label.
            return pick("Tagged", "Étiqueté");
        },
        [&](const AssetFilter_ByFolderId &f) -> std::optional<QString> {
            if (folders) {
                // Folders nest, so the lookup goes through the tree and not just the top level. A
                // folder that is not found falls through to the generic text, as with tags.
                if (const auto *node = FolderWithCount::findInTree(*folders, f.folderId))
                    return node->name;
            }
            return pick("Folder", "Dossier");
        },
        [](const auto &) -> std::optional<QString> { return std::nullopt; });
}

} // namespace AssetFilterExt
