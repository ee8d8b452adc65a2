// A smart-folder query tested on one asset in memory, with the engine's meaning of each rule
// (the same answer as asking the engine whether its query lists the asset): text comparisons
// ignore case, a rule whose value cannot be used is left out, and conjunctions apply left to
// right. Facts the asset record does not carry (favourite, reactions, palette) come in
// `AssetFacts`; a rule on a fact that is not given, on the shape or on the search text does
// not hold.
#pragma once

#include "engine_types_assets.h"
#include "engine_types_smart_folders.h"

#include <QColor>
#include <QStringList>
#include <optional>

struct AssetFacts {
    std::optional<bool> favorite;
    std::optional<QStringList> reactions;
};

class ConditionEvaluator {
public:
    ConditionEvaluator() = delete;
    static bool evaluate(const SmartFolderQuery &query, const Asset &asset, const AssetFacts &facts = {});
};
