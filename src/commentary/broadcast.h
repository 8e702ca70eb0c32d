#pragma once
// The commentary director of one match: follows who holds the ball, how long, how it got
// there and where it goes, and whenever the narrator is idle decides which context line
// fits (a name, the scorer and a coda after a goal, the analyst's reactions, play
// patterns, the score, a question and its answer, analysis, club and flank remarks,
// fillers). It also judges whether play is calm enough for the first sponsor read. All
// its times are on the narrator's speech clock.
#include <array>
#include <string>
#include <vector>

#include "club/career.h"
#include "commentary/roster_names.h"
#include "simulation/vec.h"

namespace zarvo {

struct Match;
class Audio;
using Squads2 = std::array<std::vector<PlayerRecord>, 2>;

class Broadcast {
  public:
    // Question → the analyst's answer.
    static constexpr std::array<std::array<const char*, 2>, 3> ANSWERS{{
        {"ask_rain", "a_rain"},
        {"ask_draw", "a_unlock"},
        {"ask_finish", "a_finish"},
    }};

    // `names`: the two team display names, home first; `teams`: the two match sheets,
    // held by reference (null: no name or club calls).
    // `table`: the roster-name table (null: the game's PLAYERS).
    explicit Broadcast(std::vector<std::string> names = {}, const Squads2* teams = nullptr,
                       const RosterNames* table = nullptr);

    std::vector<std::string> clubs;
    const Squads2* sheets = nullptr;
    int period = -1;
    int possession = -1;
    int holder = -1;
    double received = 0.0;
    double regained = -100.0;
    double regained_at = 0.0;
    int passed_by = -1;
    int previous = -1;
    double passed_at = 0.0;
    Vec2 origin;
    int streak = 0;
    double wall = -100.0;
    double switched = -100.0;
    std::array<int, 2> flank{0, 0};
    double repeated = -100.0;
    double parry = -100.0;
    std::string chance;
    std::string scorer;
    std::string coda;
    std::string reaction;
    double until = 0.0;
    double next_scan = 0.0;
    double last_analysis = -100.0;
    double last_name = -100.0;
    double last_score = 0.0;
    double last_club = -8.0;
    double last_question = -18.0;

    // Every tick of live play while commentary is on, with the new event text or "".
    void observe(const Match& m, double now, const std::string& event);
    // Every tick without a new event: one decision at most every 0.09 s of speech clock.
    void tick(Audio& s, const Match& m);
    // A clip started.
    void on_air(const std::string& key, double now);
    // Requests the first usable key at `rank`; true when one was asked for.
    bool pick(Audio& s, const std::vector<std::string>& keys, int rank = 2);
    // Whether the moment suits the first sponsor read `key`.
    bool safe_link(const Match& m, double now, const std::string& key) const;
    // The voice key of match player `id` under `prefix` ("touch", "scorer"): a name-clip
    // key, a surname key, or "".
    std::string identify(const Match& m, int id, const std::string& prefix) const;
    // "ofclub<N>_" when the side plays under fictional club N's name, else "".
    std::string club_call(int side) const;

  private:
    void forget();
    std::vector<std::string> analysis(const Match& m, double now, bool counter) const;
    int club_index(int side) const;
    const RosterNames* table_;
};

}  // namespace zarvo
