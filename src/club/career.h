#pragma once
// The saved career as the game sees it: typed records, with the conversion to and from the
// generic Value tree that the career file holds. Loading checks every top-level key for type
// and range; a present but invalid key keeps its default, keys the game does not know are
// kept as they are and written back.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "club/value.h"

namespace zarvo {

// The player's appearance choices for one person; an absent feature is left to the figure
// builder. Ranges: face 0..31, style 0..17, dye -1..7 (-1 natural), beard 0..5.
struct AppearancePrefs {
    std::optional<int> face;
    std::optional<int> style;
    std::optional<int> dye;
    std::optional<int> beard;
    bool operator==(const AppearancePrefs&) const = default;
};

// One squad member. `shirt` and `assigned` are present for database players only; readers
// use place + 1 where `shirt` is absent.
struct PlayerRecord {
    int64_t id = 0;
    std::string name;
    std::string pos;
    std::optional<int> shirt;
    std::optional<bool> assigned;
    int level = 0;
    int goals = 0;
    int ban = 0;
    int energy = 100;
    bool operator==(const PlayerRecord&) const = default;
};

// One championship game: home id, away id, home goals, away goals, home penalties, away
// penalties; the four results are -1 until the game's day is resolved.
using FixtureRow = std::array<int, 6>;
using Day = std::vector<FixtureRow>;

// The championship in progress.
struct EventRecord {
    int kind = 0;              // 0 league, 1 cup, 2 groups then knockout
    std::optional<int> code;   // coded competitions only
    std::optional<int> entry;  // the entrant the player runs, coded competitions only
    std::vector<int> ids;      // entrants; their order fixes groups and the last tie-break
    std::vector<Day> rounds;   // the schedule, later phases appended as they come
    int day = 0;               // next day to resolve
    int champ = -1;            // champion's team id once decided
    int64_t seed = 0;          // base of every draw of the championship
    int64_t reward = 0;        // coins paid for the last resolved day
    std::vector<int> pools;    // the two seeded pools of four; empty when absent
    bool operator==(const EventRecord&) const = default;
};

struct Career {
    static constexpr int VERSION = 1;
    static constexpr int SETTINGS = 10;
    // Bounds of what a career file may hold.
    static constexpr int64_t MAX_COINS = 1000000000000LL;
    static constexpr size_t MAX_DAYS = 64;   // days of a championship
    static constexpr size_t MAX_GAMES = 16;  // games of a day
    // Number of choices of each setting, by position.
    static constexpr std::array<int, SETTINGS> SETTING_CHOICES = {5, 3, 3, 2, 3, 3, 2, 2, 2, 2};
    static constexpr std::array<int, SETTINGS> DEFAULT_SETTINGS = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0};

    int v = VERSION;
    std::map<int64_t, AppearancePrefs> appearances;
    int club = 0;
    std::string name = "Atlético Río";
    int color = 0;  // 0..15, index into the club colours
    int form = 0;   // 0..3, formation
    int64_t balance = 1200;
    int academy = 0;                   // 0..5
    int stadium = 0;                   // 0..5
    std::vector<PlayerRecord> team;    // 22 records; places 0 and 11 hold the keepers
    std::optional<EventRecord> event;  // empty dictionary in the file when none
    std::array<int, 3> cups = {0, 0, 0};
    int graphics = -1;  // -1 automatic, else 0..3
    std::array<int, SETTINGS> settings = DEFAULT_SETTINGS;
    int64_t games = 0;
    int64_t wins = 0;
    int training = 0;  // bit set of the drills passed, 0..7
    int tactic = 1;    // 0..2
    std::vector<int64_t> paid;
    std::optional<std::map<int, int64_t>> titles;  // competition code -> titles
    std::optional<bool> match_intro;
    std::optional<int> sponsor_round;  // 0..11
    Dict extra;                        // top-level keys this build does not know, kept for the next save

    bool operator==(const Career&) const = default;

    // The career of a first start: the defaults with the squad of the player's club.
    static Career defaults();
    Value to_value() const;
    // Whether a file's value is a career at all: a dictionary with v = 1 and an event key.
    static bool acceptable(const Value& file);
    // The defaults with every valid key of the file laid over them.
    static Career merged(const Value& file);
};

// Checks of single records, shared with the championship code.
bool valid_player(const PlayerRecord& p);
bool valid_squad(const std::vector<PlayerRecord>& team);
bool valid_event(const EventRecord& e);

Value player_to_value(const PlayerRecord& p);
std::optional<PlayerRecord> player_from_value(const Value& v);
Value event_to_value(const EventRecord& e);
std::optional<EventRecord> event_from_value(const Value& v);

}  // namespace zarvo
