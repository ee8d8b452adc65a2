/*
 * Hashes and prints a history entry by visiting the variant, with one compile-time branch per
 * kind. Equal entries hash alike, as a hash container needs; entries of different kinds may
 * collide and are then told apart by ==.
 */
#include "core/models/navigation_state.h"

// The last branch serves detail and graph entries; the graph kind flips the lowest bit, so the two
// entries of one asset hash differently.
size_t qHash(const NavigationState &state, size_t seed)
{
    return std::visit(
        [seed](const auto &s) -> size_t {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, FilterState>)
                return qHash(s.filter, seed);
            else if constexpr (std::is_same_v<S, TagGroupViewState>)
                return qHash(s.groupId, seed) ^ qHash(s.groupName, seed);
            else if constexpr (std::is_same_v<S, PageState>)
                return qHash(s.page, seed);
            else
                return qHash(s.assetId, seed) ^ size_t(std::is_same_v<S, AssetGraphState>);
        },
        state);
}

// The two-argument arg() fills both places in one pass, so a "%2" inside a group id stays as text.
QString toString(const NavigationState &state)
{
    return std::visit(
        [](const auto &s) -> QString {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, FilterState>)
                return QStringLiteral("FilterState(%1)").arg(s.filter.toString());
            else if constexpr (std::is_same_v<S, TagGroupViewState>)
                return QStringLiteral("TagGroupViewState(%1, %2)").arg(s.groupId, s.groupName);
            else if constexpr (std::is_same_v<S, DetailViewState>)
                return QStringLiteral("DetailViewState(%1)").arg(s.assetId);
            else if constexpr (std::is_same_v<S, AssetGraphState>)
                return QStringLiteral("AssetGraphState(%1)").arg(s.assetId);
            else
                return QStringLiteral("PageState(%1)").arg(s.page);
        },
        state);
}
