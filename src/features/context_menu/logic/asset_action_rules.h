// The rules the asset actions follow that need no window: where an asset's file is, which ids an
// action covers, which tags a copy takes and which a paste added.
#pragma once

#include "engine_types_assets.h"

#include <QStringList>
#include <utility>

// The absolute path of an asset's file: the library folder joined with a managed asset's stored
// path; a referenced asset's own path.
QString absoluteAssetPath(const QString &libraryFolder, const Asset &asset);
// The ids an action on `asset` covers: the selection when it holds the asset, else the asset.
QStringList idsForAction(const QStringList &selection, const QString &assetId);
// The tags a copy takes, in order, each once (a tag of two groups, or of two assets, once).
QList<Tag> uniqueTags(const QList<Asset> &assets);
// The pairs a paste adds: the clipboard's tags that the asset did not have, per asset id.
QList<std::pair<QString, QString>> tagPairsAdded(const QList<Asset> &before, const QList<Tag> &pasted);
// A file as a file URI of text/uri-list: encoded, so a space or "#" in the path stays part of it.
QByteArray fileReference(const QString &path);
