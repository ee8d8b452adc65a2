// Value types the generated engine records are made of.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qe {
// Maps travel as lists of pairs; the engine keeps them that way.
template<class K, class V> using Map = std::vector<std::pair<K, V>>;
} // namespace qe
