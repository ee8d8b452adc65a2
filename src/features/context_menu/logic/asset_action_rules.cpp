/*
 * Pure helpers that work out file paths, the ids an action covers and tag differences from the
 * values passed in, with no shared state.
 */
#include "asset_action_rules.h"

#include <QDir>
#include <QSet>
#include <QUrl>

QString absoluteAssetPath(const QString &libraryFolder, const Asset &asset)
{
    if (!asset.isManaged || QDir::isAbsolutePath(asset.filePath))
        return asset.filePath;
    // `filePath` only joins the strings; it does not check that the file exists.
    return QDir(libraryFolder).filePath(asset.filePath);
}

QStringList idsForAction(const QStringList &selection, const QString &assetId)
{
    // With a and b selected, an action on a covers both, while an action on c covers c alone.
    return selection.contains(assetId) ? selection : QStringList{assetId};
}

QList<Tag> uniqueTags(const QList<Asset> &assets)
{
    QList<Tag> tags;
    QSet<QString> seen;
    for (const Asset &asset : assets)
        for (const auto &group : asset.groupedTags)
            for (const Tag &tag : group.second)
                if (!seen.contains(tag.id)) {
                    seen.insert(tag.id);
                    tags.append(tag);
                }
    return tags;
}

QList<std::pair<QString, QString>> tagPairsAdded(const QList<Asset> &before, const QList<Tag> &pasted)
{
    QList<std::pair<QString, QString>> pairs;
    for (const Asset &asset : before) {
        QSet<QString> had;
        for (const Tag &tag : uniqueTags({asset}))
            had.insert(tag.id);
        // If the asset had t1 and the clipboard holds t1 and t2, only the pair with t2 is added.
        for (const Tag &tag : pasted)
            if (!had.contains(tag.id))
                pairs.append({asset.id, tag.id});
    }
    return pairs;
}


QByteArray fileReference(const QString &path) { return QUrl::fromLocalFile(path).toEncoded(); }
