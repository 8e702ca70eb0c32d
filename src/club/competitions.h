#pragma once
// The catalogue of coded competitions, the custom championship kinds and the schedule
// builders. Pure functions over the database of teams; no state.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "club/career.h"

namespace zarvo {

struct Competitions {
    static constexpr int COL_I = 4;    // the category-2 league with a final knockout
    static constexpr int COL_II = 19;  // the category-2 league with two final pools
    static constexpr int COUNT = 20;
    // The codes in display order.
    static const std::array<int, COUNT> COMPETITIONS;
    // Titles of codes 0 to 3: the continental cup of national teams, the first and the
    // second continental club cup, the continental qualifiers.
    static const std::array<std::string_view, 4> INTERNATIONAL;
    // Titles of the custom kinds 0 league, 1 cup, 2 groups.
    static const std::array<std::string_view, 3> EVENTS;

    static bool known(int code) { return code >= 0 && code < COUNT; }
    // Empty text for an unknown code.
    static std::string title(int code);
    // The database's own list (read only); empty for an unknown code.
    static std::span<const int> entrants(int code);
    // Format family of a code: 2 for codes 0 to 2, else 0.
    static int kind_of(int code) { return code < 3 ? 2 : 0; }

    // All-play-all by the circle method with the first entrant fixed; `twice` adds the return
    // games with home and away exchanged. Needs an even number of ids.
    static std::vector<Day> schedule(std::span<const int> ids, bool twice);
    // Consecutive fours as groups, each scheduled on its own; every day holds every group's
    // two games, group A first. Needs a multiple of four.
    static std::vector<Day> group_rounds(std::span<const int> ids, bool twice);
    // One day: ids[0] at home to ids[1], ids[2] to ids[3], and so on.
    static Day bracket(std::span<const int> ids);
};

}  // namespace zarvo
