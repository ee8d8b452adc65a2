// The link menu of an asset: one row per way of linking it to other assets ("link_add_<preset>",
// labelled and drawn like the card menu's Link rows); the row picked as its intent. The kit's
// menu manager knows no relationships, so the rows are made here, over the intents.
#pragma once

#include "features/asset_relationships/logic/link_intent.h"

#include <QCoroTask>
#include <QPointF>
#include <optional>

class AppLocalizations;
class DialogHost;

// None when the menu was dismissed or the asset offers no way of linking.
QCoro::Task<std::optional<RelationshipLinkIntent>> showRelationshipLinkMenu(DialogHost &dialogs, QPointF position,
                                                                            const AppLocalizations &texts, Asset anchor);
