// Linking assets to one anchor: the picker for an intent (`open`), or, for assets dropped onto
// the anchor, a menu of the intents they all fit first (`chooseForDrop`). The links the picker
// made are announced with Undo for 8 s; Undo deletes exactly those, newest first. Every
// relationship view is told to read again (the counters of RelationshipRefresh) and the grid
// reloads, which decides again which linked assets it hides.
#pragma once

#include "features/asset_relationships/data/relationship_repository.h"
#include "features/asset_relationships/logic/link_intent.h"
#include "widgets/context_menu_manager.h"
#include "widgets/quonta_snack_bar.h"

#include <QCoroTask>
#include <QPointF>
#include <QPointer>
#include <chrono>
#include <functional>

class AppLocalizations;
class AppScope;
class DialogHost;

namespace RelationshipLinkFlow {

struct Dependencies {
    QPointer<AppScope> scope;
    QPointer<DialogHost> dialogs;
    // Whether the view that started the flow is still there.
    std::function<bool()> mounted;
    std::function<void(const QString &message, SnackBarOptions options)> toast;
    std::function<const AppLocalizations &()> texts;
    // Seams for tests; empty: the engine's current library, a timer, the loopback API's address
    // of the scope and the engine's own calls.
    std::function<QString()> currentLibraryId;
    std::function<void(std::chrono::milliseconds after, std::function<void()> fn)> later;
    std::function<QString()> baseUrl;
    CanonicalRelationshipRepository::Engine engine;
};

inline constexpr std::chrono::milliseconds kUndoWindow{8000};

// True when the picker closed after its links were made.
QCoro::Task<bool> open(Dependencies deps, Asset anchor, RelationshipLinkIntent intent, QList<Asset> others = {});
// The result of `open`, or false when nothing was chosen or the library changed meanwhile.
QCoro::Task<bool> chooseForDrop(Dependencies deps, Asset anchor, QList<Asset> dropped, QPointF position);

// The selection's "Link to one asset…": the target from the asset picker (none of the selection),
// then the drop's menu of intents for the selection onto it.
QCoro::Task<bool> linkSelectionToOne(Dependencies deps, QList<Asset> assets, QStringList ids, QPointF menuPosition);
// The selection's "Link to each other as references": every pair not yet linked so, one link
// each; the toast says how many were made.
QCoro::Task<void> linkSelectionAsReferences(Dependencies deps, QStringList ids);

// The menu rows `chooseForDrop` offers for these dropped assets, in order.
QList<ContextMenuItem> dropMenuItems(const AppLocalizations &texts, const Asset &anchor, const QList<Asset> &dropped);

} // namespace RelationshipLinkFlow
