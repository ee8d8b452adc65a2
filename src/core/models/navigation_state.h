// The entries of the navigation history: what the center panel shows at one step.
#pragma once

#include "engine_types_filters.h"

#include <QString>
#include <variant>

struct FilterState {
    AssetFilter filter;
    bool operator==(const FilterState &) const = default;
};

struct TagGroupViewState {
    QString groupId;
    QString groupName;
    bool operator==(const TagGroupViewState &) const = default;
};

struct DetailViewState {
    QString assetId;
    bool operator==(const DetailViewState &) const = default;
};

struct AssetGraphState {
    QString assetId;
    bool operator==(const AssetGraphState &) const = default;
};

struct PageState {
    QString page;
    bool operator==(const PageState &) const = default;
};

// Entries of different kinds are never equal; that is what lets a push skip a duplicate.
using NavigationState = std::variant<FilterState, TagGroupViewState, DetailViewState, AssetGraphState, PageState>;

// The grid-level entries that "Back to grid" returns to; detail and graph entries overlay them.
inline bool isGridLevel(const NavigationState &state)
{
    return std::holds_alternative<FilterState>(state) || std::holds_alternative<TagGroupViewState>(state)
        || std::holds_alternative<PageState>(state);
}

size_t qHash(const NavigationState &state, size_t seed = 0);
QString toString(const NavigationState &state);
