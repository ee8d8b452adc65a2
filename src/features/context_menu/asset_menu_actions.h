// What the picked row of an asset or selection menu does. Each action class answers whether it
// carries out an id (`supports`) and carries it out (`handle`); the routers ask them in a fixed
// order and ignore an id none of them carries out. Every action catches its own failure and
// toasts it, so nothing escapes the menu; messages are shown only while the view that opened
// the menu is still there.
#pragma once

#include "asset_action_rules.h"
#include "engine_types_assets.h"
#include "menu_context.h"

#include <QCoroTask>
#include <QSet>
#include <QStringList>

namespace AssetBasicActions {
bool supports(const QString &id);
QCoro::Task<void> handle(MenuContext context, QString id, Asset asset);
}

namespace AssetThumbnailActions {
bool supports(const QString &id);
QCoro::Task<void> handle(MenuContext context, QString id, Asset asset);
}

namespace AssetClipboardActions {
bool supports(const QString &id);
QCoro::Task<void> handle(MenuContext context, QString id, Asset asset);
// The file reference a copy puts on the clipboard: text/uri-list with the file's URL, encoded
// (spaces and "#" escaped), and the URL itself for file managers that read it.
void copyFileToClipboard(const QString &path);
}

namespace AssetRelinkActions {
bool supports(const QString &id);
QCoro::Task<void> handle(MenuContext context, QString id, Asset asset);
}

namespace MultiAssetMetadataActions {
bool supports(const QString &id);
QCoro::Task<void> handle(MenuContext context, QString id, QList<Asset> assets);
}

namespace MultiAssetActions {
QCoro::Task<void> handle(MenuContext context, QString id, QList<Asset> assets, std::optional<QStringList> selectedIds);
}

namespace MenuActions {
// Assets dropped onto the card of `anchorId`: resolved (all of them, or a toast and nothing),
// then the link choice at `position`.
QCoro::Task<void> linkDroppedAssets(MenuContext context, QString anchorId, QStringList ids, QPointF position);
// The ids this window carries out; the menus leave out every other row.
const QSet<QString> &availableActions();
QCoro::Task<void> handleAssetAction(MenuContext context, QString id, Asset asset);
// Moves each asset into the library's own storage, one after the other (a failure is counted
// and the next goes on), then tells how many moved and how many failed.
QCoro::Task<void> moveToManagedAndReport(MenuContext context, QStringList assetIds);
QCoro::Task<void> handleMultiAssetAction(MenuContext context, QString id, QList<Asset> assets,
                                         std::optional<QStringList> selectedIds = std::nullopt);
}

