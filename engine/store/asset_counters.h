// The asset counters the triggers keep, less what locked folders hide: the totals of the
// listings they answer and the sidebar's counts.
#pragma once

#include "engine_types_filters.h"
#include "store/library.h"
#include "store/sql.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qe::detail {

// The counted classes of asset, by name, as the triggers keep them in asset_counters.
class Counters {
public:
    int64_t operator[](const std::string &name) const
    {
        auto it = m_n.find(name);
        return it == m_n.end() ? 0 : it->second;
    }
    void add(const std::string &name, int64_t n) { m_n[name] += n; }
    void subtract(const Counters &other)
    {
        for (const auto &[name, n] : other.m_n)
            m_n[name] -= n;
    }

private:
    std::unordered_map<std::string, int64_t> m_n;
};

Counters storedCounters(Library &lib);
// What the caller may see of the counters.
Counters visibleCounters(Library &lib, const std::vector<std::string> &hidden);
// "(SELECT asset_seq ...)": the members of the hidden folders and the assets derived from them.
void appendHiddenMembers(Sql &q, const std::vector<std::string> &hidden);
// A filter's total from the counters, when the counters answer it.
std::optional<int64_t> counterTotal(Library &lib, const AssetFilter &filter);

} // namespace qe::detail
