/*
 * Answers lookups in the constant team tables pulled in from the data include. Lists come back as
 * views and rows as pointers into static storage, so they stay valid for the whole run and nobody
 * frees them. An index out of range gives an empty span, and an unknown id a null pointer.
 */
#include "club/football_data.h"

#include <algorithm>

namespace zarvo {
namespace {

#include "../../data/football_data.inc"

constexpr int GROUP_0[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// The place in this list is the category number, and LABELS has to keep the same order.
constexpr std::span<const int> GROUP_LISTS[Atlas::CATEGORIES] = {
    GROUP_0, GROUP_1,  GROUP_2,  GROUP_3,  GROUP_4,  GROUP_5,  GROUP_6,  GROUP_7,  GROUP_8,
    GROUP_9, GROUP_10, GROUP_11, GROUP_12, GROUP_13, GROUP_14, GROUP_15, GROUP_16,
};

constexpr std::span<const int> CUP_LISTS[3] = {CUP_0, CUP_1, CUP_2};

}  // namespace

const std::array<std::string_view, Atlas::CATEGORIES> Atlas::LABELS = {
    "Zarvo FC", "Selecciones", "Colombia", "Argentina", "Brasil",      "Chile",
    "Ecuador",  "Perú",        "Uruguay",  "Paraguay",  "Bolivia",     "Venezuela",
    "México",   "Costa Rica",  "Honduras", "Guatemala", "El Salvador",
};

std::span<const int> Atlas::groups(int category) {
    if (category < 0 || category >= CATEGORIES) return {};
    return GROUP_LISTS[category];
}

std::span<const int> Atlas::cups(int index) {
    if (index < 0 || index >= 3) return {};
    return CUP_LISTS[index];
}

std::span<const TeamRow> Atlas::rows() {
    return ROWS;
}

const TeamRow* Atlas::teams(int id) {
    // The binary search needs ROWS sorted by ascending id. It stops at the first id not below the
    // key, so the equality test is what rejects gaps: with ids 5 and 9, asking for 7 lands on 9
    // and gives null.
    const auto it = std::lower_bound(std::begin(ROWS), std::end(ROWS), id,
                                     [](const TeamRow& row, int key) { return row.id < key; });
    return it != std::end(ROWS) && it->id == id ? &*it : nullptr;
}

const TeamKits* Atlas::strips(int id) {
    // KITS needs the same ascending order by id.
    const auto it = std::lower_bound(std::begin(KITS), std::end(KITS), id,
                                     [](const TeamKits& row, int key) { return row.id < key; });
    return it != std::end(KITS) && it->id == id ? &*it : nullptr;
}

}  // namespace zarvo
