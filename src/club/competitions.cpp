/*
 * Maps a competition code to its title and entrants, and a list of team ids to days of fixtures.
 * Title and entrants follow the same mapping, codes 5 to 18 standing for category code - 2, so a
 * change to one must be matched in the other. The group builder runs the all-play-all builder on
 * each four ids and merges the results day by day.
 */
#include "club/competitions.h"

#include "club/football_data.h"

namespace zarvo {

// Place and code differ after the fifth entry: place 5 holds code 19 and place 6 holds code 5.
const std::array<int, Competitions::COUNT> Competitions::COMPETITIONS = {
    0, 1, 2, 3, 4, 19, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};

const std::array<std::string_view, 4> Competitions::INTERNATIONAL = {
    "Copa Continental de Naciones",
    "Trofeo Continental de Clubes",
    "Copa Continental de Plata",
    "Eliminatoria Continental",
};

const std::array<std::string_view, 3> Competitions::EVENTS = {"Liga de los Ríos", "Copa del Puerto",
                                                              "Festival de Regiones"};

std::string Competitions::title(int code) {
    if (!known(code)) return {};
    if (code < 4) return std::string(INTERNATIONAL[code]);
    if (code == COL_I) return "Liga de Colombia I";
    if (code == COL_II) return "Liga de Colombia II";
    // Code 5 reads LABELS[3], Argentina, and code 18 LABELS[16], El Salvador. Code 19 must be
    // caught above, as 17 is past the end.
    return "Liga de " + std::string(Atlas::LABELS[code - 2]);
}

std::span<const int> Competitions::entrants(int code) {
    if (!known(code)) return {};
    if (code < 3) return Atlas::cups(code);
    if (code == 3) return Atlas::groups(1).first(10);
    if (code == COL_I || code == COL_II) return Atlas::groups(2);
    return Atlas::groups(code - 2);
}

std::vector<Day> Competitions::schedule(std::span<const int> ids, bool twice) {
    const size_t n = ids.size();
    std::vector<Day> days;
    if (n < 2 || n % 2 != 0) return days;
    std::vector<int> order(ids.begin(), ids.end());
    for (size_t k = 0; k + 1 < n; ++k) {
        Day day;
        for (size_t j = 0; j < n / 2; ++j) {
            const int a = order[j];
            const int b = order[n - 1 - j];
            // The parity of day plus pair swaps home and away. Ids 0 to 3 give 0-3 and 2-1, then
            // 2-0 and 3-1, then 0-1 and 3-2.
            if ((k + j) % 2 == 0) {
                day.push_back({a, b, -1, -1, -1, -1});
            } else {
                day.push_back({b, a, -1, -1, -1, -1});
            }
        }
        days.push_back(std::move(day));
        // Moving the last id to place 1 turns the circle while place 0 stays: 0 1 2 3 becomes 0 3
        // 1 2.
        const int last = order.back();
        order.pop_back();
        order.insert(order.begin() + 1, last);
    }
    if (twice) {
        for (size_t k = 0; k + 1 < n; ++k) {
            Day day = days[k];
            for (FixtureRow& row : day) std::swap(row[0], row[1]);
            days.push_back(std::move(day));
        }
    }
    return days;
}

std::vector<Day> Competitions::group_rounds(std::span<const int> ids, bool twice) {
    std::vector<Day> days(twice ? 6 : 3);
    // Four ids make 3 days, or 6 with return games, matching the size of days, so group[k] stays
    // in range. Leftover ids after the last full four are dropped.
    for (size_t g = 0; g + 4 <= ids.size(); g += 4) {
        const std::vector<Day> group = schedule(ids.subspan(g, 4), twice);
        for (size_t k = 0; k < days.size(); ++k)
            days[k].insert(days[k].end(), group[k].begin(), group[k].end());
    }
    return days;
}

Day Competitions::bracket(std::span<const int> ids) {
    Day day;
    for (size_t i = 0; i + 1 < ids.size(); i += 2) day.push_back({ids[i], ids[i + 1], -1, -1, -1, -1});
    return day;
}

}  // namespace zarvo
