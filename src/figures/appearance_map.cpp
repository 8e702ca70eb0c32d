/*
 * Looks up ids by binary search in two constant tables included from a data file. The search needs
 * SAME in ascending order of key and TEAMS in ascending order of id.
 */
#include "figures/appearance_map.h"

#include <algorithm>
#include <iterator>

namespace zarvo {
namespace {
#include "../../data/appearance_map.inc"
}  // namespace

std::span<const AppearanceMap::Pair> AppearanceMap::same() {
    return SAME;
}

std::span<const AppearanceMap::Team> AppearanceMap::looks() {
    return TEAMS;
}

std::optional<int64_t> AppearanceMap::same(int64_t id) {
    const auto it = std::lower_bound(std::begin(SAME), std::end(SAME), id,
                                     [](const Pair& p, int64_t key) { return p.key < key; });
    // A miss stops at the next larger key or at the end: with keys 10 and 20, asking for 15 lands
    // on 20, so the key must be compared too.
    if (it != std::end(SAME) && it->key == id) return it->value;
    return std::nullopt;
}

std::span<const int16_t> AppearanceMap::looks(int64_t team) {
    const auto it = std::lower_bound(std::begin(TEAMS), std::end(TEAMS), team,
                                     [](const Team& t, int64_t key) { return t.id < key; });
    if (it != std::end(TEAMS) && it->id == team) return it->looks;
    return {};
}

}  // namespace zarvo
