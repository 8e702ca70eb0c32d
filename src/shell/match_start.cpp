// Match set-up, the scene build, the start of play and the finish; the match ids of the
// dispatcher and the squad copy `sheet`.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <iostream>

#include "base/color.h"
#include "club/championship.h"
#include "club/football_data.h"
#include "shell/match_flow.h"

namespace zarvo {

namespace {

// Carries a match from a menu tap to its result. match_tap() calls begin(), which resets the
// per-match state, fills the match, names, kits and squads, and has reset_field() make the scene.
// From there play starts either at once through start_play(), or after load_frame() has run the
// paced load over several frames. finish() settles rewards and the summary once the match has
// ended. The order inside begin() matters, because the scene, the sound and the kits read what
// earlier steps wrote.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Dropping the mark lets "#FF6940" and "ff6940" compare as equal.
    if (!s.empty() && s[0] == '#') s.erase(0, 1);
    return s;
}

// A whole number written after `prefix`, or nothing.
std::optional<int> number_after(const std::string& id, size_t prefix) {
    // At most six digits are accepted, so the value cannot overflow an int. With prefix 3, "sub12"
    // gives 12, while "sub" and "sub1a" give nothing.
    if (id.size() <= prefix || id.size() > prefix + 6) return std::nullopt;
    int value = 0;
    for (size_t i = prefix; i < id.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(id[i]))) return std::nullopt;
        value = value * 10 + (id[i] - '0');
    }
    return value;
}

}  // namespace

// The hue as a fraction of a full turn, from 0 up to 1. For "ff6940" red is highest, so it is (105
// - 64) / 191 / 6, about 0.036. Text that does not parse gives 0, the same as grey.
double hue_of(const std::string& hex) {
    const std::optional<Color> c = Color::parse(hex);
    if (!c) return 0.0;
    const double r = c->r, g = c->g, b = c->b;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    const double d = hi - lo;
    // Grey, black and white have no spread between channels; returning here also avoids dividing
    // by zero below.
    if (d <= 0.0) return 0.0;
    double h;
    if (hi == r) {
        h = std::fmod((g - b) / d, 6.0);
    } else if (hi == g) {
        h = (b - r) / d + 2.0;
    } else {
        h = (r - g) / d + 4.0;
    }
    h /= 6.0;
    // fmod keeps the sign, so reds leaning to blue come out negative: "ff3d68" gives about -0.037,
    // which becomes 0.963.
    return h < 0.0 ? h + 1.0 : h;
}

// Keeps the visitors' colour when it differs from the home one by at least 0.085 of a turn in hue.
// Otherwise it picks a substitute from the opposite range: a home hue between 0.28 and 0.8 (greens
// to violets) gets a red, the rest, greys included, a blue.
std::string clash_color(const std::string& home, const std::string& away) {
    const double h0 = hue_of(home), h1 = hue_of(away);
    if (lower(home) != lower(away) && std::fabs(h0 - h1) >= 0.085) return away;
    return h0 > 0.28 && h0 < 0.8 ? "ff3d68" : "1d4bfc";
}

MatchFlow::MatchFlow(const MatchFields& f)
    : team_a(f.team_a),
      team_b(f.team_b),
      venue(f.venue),
      format(f.format),
      time_idx(f.time_idx),
      weather_idx(f.weather_idx),
      watch(f.watch),
      strip_choice(f.strip_choice),
      drill(f.drill),
      mode(f.mode),
      local(f.local),
      names(f.names),
      colors(f.colors),
      variants(f.variants),
      squad(f.squad),
      visitors(f.visitors),
      match(f.match),
      sponsor_round(f.sponsor_round),
      summary(f.summary),
      subs(f.subs),
      used(f.used),
      last_goal(f.last_goal),
      last_half(f.last_half),
      shooting_view(f.shooting_view),
      shot_clock(f.shot_clock),
      intro_left(f.intro_left),
      opening_ad(f.opening_ad),
      clip(f.clip),
      clip_time(f.clip_time),
      kick_demo(f.kick_demo) {}
MatchFlow::~MatchFlow() = default;

void MatchFlow::log(const std::string& line) {
    std::cout << line << std::endl;
}

// Minutes of one half; begin() turns them into seconds. Only format 1 follows the time setting, so
// index 1 gives 5 minutes, or 300 s, and an index out of range is clamped to the nearest choice.
int MatchFlow::minutes() const {
    if (format != 1) return 2;
    static constexpr std::array<int, 3> MINUTES{3, 5, 8};
    return MINUTES[static_cast<size_t>(std::clamp(time_idx, 0, 2))];
}

// Works on a copy, so reordering for five a side leaves the career's own team as it was.
std::vector<PlayerRecord> MatchFlow::sheet(int id, int count) const {
    const Career& career = store().data;
    std::vector<PlayerRecord> list = id == career.club ? career.team : Club::roster(id);
    if (count == 5 && Atlas::teams(id) != nullptr && list.size() >= 11) {
        // The swaps run in this order because the first two share place 2. Starting from places 0,
        // 1, 2, 3, 4 the first five become the players formerly at 0, 2, 6, 9 and 10. Place 10 is
        // touched, hence the test for 11 players.
        static constexpr std::array<std::pair<size_t, size_t>, 4> SWAPS{{{1, 2}, {2, 6}, {3, 9}, {4, 10}}};
        for (const auto& [x, y] : SWAPS) std::swap(list[x], list[y]);
    }
    return list;
}

// Fills the outputs only when the career has an event with a fixture to play; on false they are
// untouched and begin() stops.
bool MatchFlow::event_setup(int& a, int& b, int& count, double& length, int& where, bool& cup) {
    Club& club = store();
    const std::optional<FixtureRow> row = club.fixture();
    if (!row || !club.data.event) return false;
    const int competitor = club.competitor();
    // The career's side becomes team a, so it plays as side 0 even when the fixture lists it
    // second.
    a = competitor;
    b = (*row)[0] == competitor ? (*row)[1] : (*row)[0];
    count = 11;
    length = 180.0;
    cup = club.knockout();
    const EventRecord& e = *club.data.event;
    // A knockout day with a single pairing is the final and gets venue 3. Other days rotate
    // through the 16 venues: day 2 with competitor 14 gives 17, which wraps to 1.
    const bool final_game = cup && e.day >= 0 && static_cast<size_t>(e.day) < e.rounds.size() &&
                            e.rounds[static_cast<size_t>(e.day)].size() == 1;
    where = final_game ? 3 : mod(e.day + competitor + 1, 16);
    return true;
}

// Side 0 is settled first because the visitors' automatic strip is chosen against its colour. A
// negative strip choice means automatic; others are capped at variant 1.
void MatchFlow::apply_kits(bool quick) {
    const KitRules* kits = kit_rules();
    auto has = [kits](int team) { return kits && kits->has_kits(team); };
    variants = {0, 0};
    if (quick && strip_choice[0] >= 0) variants[0] = std::min(strip_choice[0], 1);
    if (has(team_a)) colors[0] = kits->color(team_a, variants[0]);
    if (quick && strip_choice[1] >= 0) {
        variants[1] = std::min(strip_choice[1], 1);
    } else {
        variants[1] = kits ? kits->visitor(team_b, colors[0]) : 0;
    }
    if (has(team_b)) colors[1] = kits->color(team_b, variants[1]);
    // A duel replaces the club names and colours with fixed ones, whatever strips were worked out
    // above.
    if (mode == "online") {
        names = {"Río", "Sol"};
        colors = {"19def4", "ff6940"};
    }
    // Only visitors without kits of their own are recoloured. The duel's pair passes unchanged, as
    // its hues of about 0.52 and 0.04 lie far apart.
    if (!has(team_b)) colors[1] = clash_color(colors[0], colors[1]);
}

// Sets up a match of the given kind with `s` as the local side. What must survive a reconnection
// is read first, since the steps below overwrite the mode, the counters and the match itself.
void MatchFlow::begin(const std::string& kind, int s) {
    // 1. A duel resumed after a reconnection, and whether its first sponsor read was heard.
    MatchAudio* audio = sound();
    // Must be worked out before `mode` is assigned: it compares the new kind with the match still
    // on screen.
    const bool reconnect = kind == "online" && mode == "online" && current_screen() == "match";
    const bool read_done = reconnect && audio && audio->first_read().empty();
    // What the frozen picture had already shown and announced stays shown: the packets
    // after the return carry the server's counters, and only newer events are news.
    const int64_t heard_seq = reconnect ? sim().sound_seq : 0;
    const int seen_goals = reconnect ? sim().score[0] + sim().score[1] : 0;
    const int seen_half = reconnect ? sim().half : 0;

    // 2. Per-match state.
    interval = make_interval();
    local = std::clamp(s, 0, 1);
    mode = kind;
    subs = 0;
    used.clear();
    summary.clear();
    // play_tick() cheers only when the goals exceed this count. After a return at 2-1 it is 3, so
    // the crowd next rises at the fourth goal.
    last_goal = seen_goals;
    last_half = seen_half;
    shooting_view = false;
    shot_clock = 0.0;

    // 3-4. Teams, size, half length, venue and knockout rules by kind.
    int count = format == 1 ? 11 : 5;
    double length = 60.0 * minutes();
    bool cup = false;
    int a = team_a, b = team_b, where = venue;
    if (kind == "event") {
        if (!event_setup(a, b, count, length, where, cup)) return;
    } else if (kind == "drill") {
        a = 0, b = 1;
        count = drill == 0 ? 5 : 11;
        length = 60.0;
        where = count == 5 ? 0 : 2;
    } else if (kind == "online") {
        a = 0, b = 1;
        count = 11;
        length = 180.0;
        where = 2;
    }
    team_a = a, team_b = b, venue = mod(where, 16);

    // 5. The match.
    Career& career = store().data;
    const int form = team_a == career.club ? career.form : 0;
    // sim() needs a match to exist. One that is already there is overwritten in place by the next
    // line instead of being allocated anew.
    if (!match) match = std::make_unique<Match>();
    sim() = Match{};
    sim().setup(count, length, career.settings[0], cup, form, kind == "online", next_seed);
    // A preset seed serves one match only; without this the next would reuse it.
    next_seed.reset();
    // Has to follow the reset and setup, which would otherwise lose the sequence number already
    // heard.
    sim().sound_seq = heard_seq;

    // 6-7. Weather, half-time show, club ids.
    if (kind == "quick" && weather_idx == 1) sim().rainy = false;
    // Any other weather index, and any other kind of match, keeps the weather that setup left.
    if (kind == "quick" && weather_idx == 2) sim().rainy = true;
    // This flag also decides the sponsor rotation below and the opening banner in start_play(), so
    // drills have neither.
    sim().interval_enabled = kind != "drill";
    sim().club_ids = {team_a, team_b};

    // 8-9. Names, colours and kits.
    const Club& club = store();
    names = {club.name_of(team_a), club.name_of(team_b)};
    colors = {club.color_of(team_a), club.color_of(team_b)};
    apply_kits(kind == "quick");

    // 10. Squads.
    if (kind == "online") {
        // Bypasses sheet(), which would put the career's own team in place of the roster for its
        // club id.
        squad = Club::roster(0);
        visitors = Club::roster(1);
    } else {
        squad = sheet(team_a, count);
        visitors = sheet(team_b, count);
    }

    // 11-12. Mentality and who plays.
    sim().tactics[0] = team_a == career.club && kind != "online" ? std::clamp(career.tactic, 0, 2) : 1;
    sim().tactics[1] = 1;
    if (kind == "quick" && watch) sim().humans = {false, false};

    // 13. Levels, identities, shirt numbers.
    const int n = sim().n;
    for (int side = 0; side < 2; ++side) {
        const std::vector<PlayerRecord>& list = side == 0 ? squad : visitors;
        // Stops at the shorter of the side and its list, so the bench is left out. Visitors follow
        // the home players: with n = 11 the visitors' third record goes to player 13.
        for (int i = 0; i < n && i < static_cast<int>(list.size()); ++i) {
            PlayerState& p = sim().players[static_cast<size_t>(i + side * n)];
            const PlayerRecord& r = list[static_cast<size_t>(i)];
            p.level = r.level;
            p.identity = static_cast<int>(r.id);
            p.num = r.shirt.value_or(i + 1);
        }
    }

    // 14. Drills.
    if (kind == "drill" && drill == 2) {
        sim().shootout = true;
        sim().freeze = 0.0;
        sim().prepare_penalty(0);
    } else if (kind == "drill" && drill == 1) {
        place_striker();
    }

    // 15. The demonstration plays in the rain at venue 3.
    if (clip) {
        // Set after the weather choice so that it wins, and before the build and the sound start,
        // which read the rain and the venue.
        sim().rainy = true;
        venue = 3;
    }

    // 16. Sponsor rotation.
    if (!sim().interval_enabled) {
        // Marks a match without sponsors; reset_field() raises it to 0 for the boards.
        sponsor_round = -1;
    } else if (!reconnect) {
        // A stored round outside 0..11 restarts at 0, and after 11 the next match gets 0. The
        // advance is saved now, before play, while a resumed duel keeps its current round.
        const int stored = career.sponsor_round.value_or(0);
        sponsor_round = stored >= 0 && stored < 12 ? stored : 0;
        career.sponsor_round = (sponsor_round + 1) % 12;
        save_career();
    }

    // 17-18. Crash guard, then the build.
    arm_guard();
    // The paced path returns here, and load_frame() calls start_play() once the scene is ready.
    // Duels are built at once.
    if (paced() && kind != "online") {
        go("loading");
        reset_field(true);
        return;
    }
    // A duel resumed on its match screen keeps its scene, which shows the mirror: building
    // it again would hold the network for seconds on a slow machine and drop the link anew.
    if (!(reconnect && field)) reset_field(false);
    start_play(kind, reconnect, read_done);
}

// Sets up one shot for side 0's last player. It also runs again from play_tick() when the shot
// clock passes its limit, so it restores the whole scene: kickoff() first, then the positions that
// override it.
void MatchFlow::place_striker() {
    if (sim().players.empty()) return;
    const int n = sim().n;
    const double d = sim().sign_for(0);
    sim().kickoff(0);
    sim().freeze = 0.0;
    PlayerState& striker = sim().players[static_cast<size_t>(n - 1)];
    striker.p = {d * (sim().w - 16.0), 0.15};
    striker.v = {};
    striker.face = {d, 0.0};
    // The ball lies 0.49 ahead of the striker in the direction of attack, at the same y.
    sim().ball = {striker.p.x + d * 0.49, 0.15};
    sim().vel = {};
    sim().vz = 0.0;
    sim().height = Match::BALL_RADIUS;
    sim().give(n - 1);
    // Starts at n + 1, so the visitors' goalkeeper at n keeps the kick-off place. With n = 11,
    // players 12 to 21 move to one line; only their x changes.
    for (int j = n + 1; j < 2 * n; ++j) sim().players[static_cast<size_t>(j)].p.x = d * 12.0;
    sim().banner.clear();
    // Clearing the clock gives a full new wait and brings the training camera back for the first
    // moments.
    shot_clock = 0.0;
    shooting_view = true;
}

void MatchFlow::reset_field(bool paced_build) {
    // The old scene is destroyed before the new one is made, so the two never exist together.
    field.reset();
    field = make_field();
    // A match can run without a scene; load_frame() then starts play directly.
    if (!field) return;
    FieldSetup setup;
    // A pointer into the career data, not a copy.
    setup.appearances = &store().data.appearances;
    setup.quality = graphics_level();
    setup.mobile_match = device().is_android();
    setup.round_id = std::max(0, sponsor_round);
    setup.variants = variants;
    // The visitors are written second, so their record stands if both sheets hold the same person.
    for (const std::vector<PlayerRecord>* list : {&squad, &visitors})
        for (const PlayerRecord& r : *list) setup.shirt_players[r.id] = r;
    // The setup must be in place before the plan or build below, which uses it.
    field->prepare(setup);
    if (paced_build) {
        loader_start(*field, field->plan(sim(), venue, colors));
    } else {
        // Pictures and the model already read ahead must reach the scene before the build, which
        // reads from file what it was not given.
        take_prefetched(*field);
        field->build(sim(), venue, colors);
    }
    // Asked only now because the plan or build decides whether the scene is compact.
    if (field->compact()) budget_reset();
    field->set_view(clip ? 2 : store().data.settings[1]);
}

// Runs once a frame while the loading screen shows, and leaves it either for play or, after a
// failure in the compact profile, for the menu.
void MatchFlow::load_frame() {
    if (!field) {
        loader_clear();
        start_play(mode, false, false);
        return;
    }
    switch (loader_tick(*field)) {
        case LoadStatus::WORKING:
            return;
        case LoadStatus::READY:
            loader_clear();
            start_play(mode, false, false);
            return;
        case LoadStatus::FAILED:
            // Logged first, while the loader still knows which task and path it was on.
            log("ZarvoMatch: load stalled at " + loader_title() + " " + loader_pending());
            // A compact scene gives up and returns to the menu. The full one switches to the
            // protected start and loads again from the beginning, staying on the loading screen.
            if (field->compact()) {
                cancel_loading(true);
            } else {
                loader_clear();
                enter_protected_start();
                reset_field(true);
            }
            return;
    }
}

// The load ends before its scene is destroyed, as its tasks come from that scene's plan. The
// player returns to the menu the match belongs to, with a message only on failure.
void MatchFlow::cancel_loading(bool failed) {
    loader_clear();
    field.reset();
    go(mode == "event" ? "events" : mode == "drill" ? "practice" : "quick");
    if (failed) toast(LOAD_FAILED);
}

// The common last step of direct, paced and resumed starts. It expects the match set up and any
// scene built, since the timing monitor depends on the scene's profile.
void MatchFlow::start_play(const std::string& kind, bool reconnect, bool read_done) {
    timing = field && field->compact() ? make_timing(hud_redraws()) : nullptr;
    intro_left = std::max(0.0, intro_length(kind));
    // No banner in drills, after a reconnection or in the demonstration.
    opening_ad = sim().interval_enabled && !reconnect && !clip ? OPENING_AD : 0.0;
    if (device().is_android())
        log("ZarvoMatch: " + driver_name() + " / " + level_label() + " / " + (intro_left > 0.0 ? "intro" : "direct"));
    go("match");
    if (MatchAudio* audio = sound()) {
        audio->play(2080);
        if (reconnect) {
            audio->resume_game(sim(), names, {squad, visitors}, sponsor_round);
        } else {
            audio->start_game(sim().rainy, names, {squad, visitors}, sponsor_round);
        }
        // Done after the sound has resumed, so that a sponsor read already heard before the break
        // is not left waiting.
        if (read_done) audio->clear_first_read();
    }
}

// The first two goals mirror the end rules in play_tick(). The shoot-out compares goals first and
// penalties only when level: 0-0 with 4-3 on penalties passes.
bool MatchFlow::drill_passed() const {
    switch (drill) {
        case 0:
            return sim().done_pass >= 5;
        case 1:
            return sim().score[0] > 0;
        default:
            return sim().score[0] > sim().score[1] || (sim().score[0] == sim().score[1] && sim().pens[0] > sim().pens[1]);
    }
}

void MatchFlow::finish() {
    // A second call must not resolve the championship day or pay a reward again.
    if (current_screen() == "result") return;
    MatchAudio* audio = sound();
    if (timing) {
        timing->report(hud_redraws(), audio ? audio->misses() : 0);
        timing.reset();
    }
    Club& club = store();
    if (mode == "event") {
        const ScorePair score{sim().score[0], sim().score[1]};
        std::optional<ScorePair> pens;
        // Penalties are passed on only if a shoot-out took place; otherwise the day is resolved on
        // goals alone.
        if (sim().shootout) pens = ScorePair{sim().pens[0], sim().pens[1]};
        const bool resolved = Championship::resolve_day(club.data, score, pens);
        // Nothing is written when the day could not be resolved, and the summary then says the
        // result was not saved.
        const bool saved = resolved && club.save();
        const int64_t reward = club.data.event ? club.data.event->reward : 0;
        summary = std::string(saved ? "Resultado guardado" : "Resultado sin guardar") + "   ·   +" +
                  std::to_string(reward) + " monedas";
    } else if (mode == "drill") {
        const bool passed = drill_passed();
        summary = passed ? "Objetivo cumplido" : "Vuelve a intentarlo";
        // One bit per drill: drill 2 uses bit 4, so a training value of 3 becomes 7. A bit already
        // set means the coins were paid, and a repeat earns nothing.
        const int bit = 1 << std::clamp(drill, 0, 2);
        if (passed && (club.data.training & bit) == 0) {
            club.data.training |= bit;
            club.data.balance += DRILL_REWARD;
            summary += "   ·   +100 monedas";
            save_career();
        }
    } else if (mode == "online") {
        summary = "Duelo privado";
    } else {
        summary = "Partido amistoso";
    }
    go("result");
    if (audio) audio->outro();
    if (client_test) {
        log("ZARVO_RESULT [" + std::to_string(sim().score[0]) + ", " + std::to_string(sim().score[1]) + "]");
        net_close();
        // Zero starts the countdown in script_frame(); a negative `quit_at` means it is still
        // waiting for the sound to end.
        result_wait = 0.0;
        quit_at = -1.0;
    }
}

// Returns true for the ids it knows even when the current state makes the tap do nothing; false
// leaves the id to others.
bool MatchFlow::silent_tap(const std::string& id) {
    const bool on_match = current_screen() == "match";
    const bool offline = mode != "online";
    if (id == "second_half") {
        // Shortens the break to its final countdown. Once that is running the strict comparison
        // makes further taps harmless.
        if (on_match && offline && sim().interval_left > Match::COUNTDOWN) {
            sim().interval_left = Match::COUNTDOWN;
            if (interval) interval->tick();
        }
        return true;
    }
    if (id == "skip_goal") {
        // Valid only in the pause after a goal, while the restart from the centre is pending. The
        // replay and the goal commentary end before play resumes.
        if (on_match && offline && sim().pending == "center" && sim().freeze > 0.0) {
            if (interval) interval->end_quick();
            if (MatchAudio* audio = sound()) audio->skip_goal();
            sim().resume_play();
            touch.clear_inputs();
        }
        return true;
    }
    if (id == "skip") {
        if (on_match && intro_left > 0.0) {
            // match_frame() sends this same tap when an intro stalls, so it has to work without a
            // finger on the screen.
            intro_left = 0.0;
            touch.clear_inputs();
            clear_hits();
            redraw();
        }
        return true;
    }
    return false;
}

// Returns whether the id belongs to the match, not whether it had an effect: "drill7" is
// recognised but starts nothing.
bool MatchFlow::match_tap(const std::string& id) {
    if (id == "start") {
        begin("quick");
    } else if (id == "retry") {
        // A rematch exists for friendlies and drills; a championship day or a duel is
        // not played again from the result panel.
        if (mode == "quick" || mode == "drill") begin(mode);
    } else if (id == "play_day") {
        begin("event");
    } else if (id.rfind("drill", 0) == 0 && id.size() > 5) {
        const char k = id.back();
        if (k >= '0' && k <= '2') {
            drill = k - '0';
            begin("drill");
        }
    } else if (id == "cancel_load") {
        // Only the loading screen carries it; the dispatcher hands it on from there alone.
        if (current_screen() == "loading") cancel_loading();
    } else if (id == "pause") {
        // The flag stops the match itself; leaving the match screen also stops tick_match().
        sim().paused = true;
        go("pause");
    } else if (id == "resume") {
        sim().paused = false;
        go("match");
    } else if (id == "leave") {
        if (mode == "online") net_close();
        if (mode == "event") {
            go("events");
        } else {
            home();
        }
    } else if (id == "mentality") {
        int& t = sim().tactics[static_cast<size_t>(local & 1)];
        // Cycles 0, 1, 2 and back to 0 for the local side.
        t = mod(t + 1, 3);
        if (static_cast<size_t>(local) < sim().brains.size()) sim().brains[static_cast<size_t>(local)].next_scan = 0.0;
    } else if (id.rfind("sub", 0) == 0 && id.size() > 3) {
        // Any id starting with "sub" and something after it ends here, so one without a valid
        // number is swallowed.
        if (const std::optional<int> place = number_after(id, 3)) substitute(*place);
    } else {
        return false;
    }
    return true;
}

// Works in two taps. The first selects a place; a second in the same group, both below 11 or both
// on the bench, only moves the selection. Tapping 4 and then 13, in either order, tries to replace
// 4 by 13.
void MatchFlow::substitute(int place) {
    if (place < 0 || place >= static_cast<int>(squad.size()) || sim().players.empty()) return;
    int& selected = selection();
    if (selected < 0 || selected >= static_cast<int>(squad.size()) || (place < 11) == (selected < 11)) {
        selected = place;
        return;
    }
    const int a = std::min(place, selected), b = std::max(place, selected);
    // Cleared before the checks, so a refused change also starts again from no selection.
    selected = -1;
    if (sim().booking && sim().booking->id == a) {
        toast("Espera a que el árbitro termine de mostrar la tarjeta");
        return;
    }
    // Place 0 takes only a goalkeeper, and a goalkeeper may go nowhere else.
    const bool keeper_ok = (a == 0) == (squad[static_cast<size_t>(b)].pos == "POR");
    // After a change the bench place holds the player who went off, so remembering that place
    // keeps him from returning; lineup() marks it too.
    const bool used_before = std::find(used.begin(), used.end(), b) != used.end();
    // A place at or beyond the side's player count is not on the pitch (five a side).
    if (subs >= MAX_SUBS || used_before || !keeper_ok || a >= sim().n ||
        sim().players[static_cast<size_t>(a)].cards >= 2) {
        toast("Cambio no disponible");
        return;
    }
    // From here place a holds the newcomer, which the reference below, the scene and the sound
    // rely on.
    std::swap(squad[static_cast<size_t>(a)], squad[static_cast<size_t>(b)]);
    const PlayerRecord& in = squad[static_cast<size_t>(a)];
    PlayerState& p = sim().players[static_cast<size_t>(a)];
    // Without a shirt number he keeps the one of his bench place, b + 1, not that of the player he
    // replaces.
    p.num = in.shirt.value_or(b + 1);
    p.cards = 0;
    p.level = in.level;
    p.identity = static_cast<int>(in.id);
    p.energy = 1.0;
    if (field) field->replace_actor(a, in.id, p.num);
    if (MatchAudio* audio = sound()) audio->sheets_changed({squad, visitors});
    subs += 1;
    used.push_back(b);
    toast("Entra " + in.name);
}

}  // namespace zarvo
