#pragma once
// The squads of every team and the constants of the sixteen fictional clubs.
//
// Person ids: a generated player of club t at place i is t * 22 + i, a bought player
// 10000 + the number bought before it, a database player 50000 + team * 32 + place.
#include <array>
#include <string_view>
#include <vector>

#include "club/career.h"

namespace zarvo {

struct Squads {
    static constexpr int SIZE = 22;
    static constexpr int STARTERS = 11;
    static constexpr int BOUGHT_BASE = 10000;
    static constexpr int DATABASE_BASE = 50000;

    static const std::array<std::string_view, 16> NAMES;   // fictional clubs by team id
    static const std::array<std::string_view, 16> COLORS;  // their colours, six hex digits
    static const std::array<std::string_view, 23> FIRST;   // first names of generated players
    static const std::array<std::string_view, 23> LAST;    // surnames of generated players
    static const std::array<std::string_view, 11> POS;     // position codes by place mod 11
    static const std::array<std::string_view, 4> FORMS;    // formation labels

    // The squad of a team, fresh on every call: the database roster for a database team,
    // else 22 generated players (the formulas hold for any other id).
    static std::vector<PlayerRecord> roster(int id);
};

}  // namespace zarvo
