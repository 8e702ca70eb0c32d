/*
 * Turns a career into a tree of Values for saving and rebuilds it from such a tree, checking types
 * and ranges on the way in. Players and events are read whole or refused, while Career::merged
 * starts from the defaults and takes over each part of the file that passes its own checks, so one
 * bad part does not cost the rest. Career::acceptable is a separate test of version and shape,
 * which merged does not repeat. The writers and readers share key names and optional-field
 * conventions, so a change to one side needs the same change on the other.
 */
#include "club/career.h"

#include <algorithm>
#include <set>

#include "club/competitions.h"
#include "club/football_data.h"
#include "club/squads.h"

namespace zarvo {
namespace {

constexpr int64_t MAX_COINS = Career::MAX_COINS;
// Below 2^31, so a count checked against it can be cast to int, as is done for a player's goals
// and the cups.
constexpr int64_t MAX_COUNT = 1000000000LL;
constexpr size_t MAX_DAYS = Career::MAX_DAYS;
constexpr size_t MAX_GAMES = Career::MAX_GAMES;

// Well-formed UTF-8 with a number of code points in [lo, hi].
bool utf8_text(const std::string& s, size_t lo, size_t hi) {
    // Counts code points, not bytes: "José" is 4 points in 5 bytes. Unlike utf8_next, which puts
    // U+FFFD in place of bad bytes, this refuses the whole string at the first one.
    size_t points = 0;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len;
        uint32_t cp;
        if (c < 0x80) {
            len = 1;
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Must come before the loop below, which reads len - 1 bytes after the lead byte.
        if (i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Indexed by sequence length: the smallest code point that needs that many bytes. C1 81
        // decodes to 0x41 in two bytes, below 0x80, and is refused as overlong. The code point
        // zero is refused as well, although it is valid UTF-8.
        static constexpr uint32_t MIN_FOR_LENGTH[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < MIN_FOR_LENGTH[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0)
            return false;
        i += len;
        ++points;
    }
    return points >= lo && points <= hi;
}

// A null pointer counts as a failed check, so the result of find() can be passed straight in and a
// missing key is handled like a wrong type or an out-of-range number. Both limits are included.
std::optional<int64_t> int_in(const Value* v, int64_t lo, int64_t hi) {
    if (!v || !v->is_int()) return std::nullopt;
    const int64_t i = v->as_int();
    if (i < lo || i > hi) return std::nullopt;
    return i;
}

// Matching is exact, so lower-case codes are unknown. The set is built at the first call and then
// shared.
const std::set<std::string>& position_codes() {
    static const std::set<std::string> codes = {"POR", "LD", "DFC", "LI",  "MC",  "MCO",
                                                "ED",  "DC", "EI",  "DEF", "MED", "DEL"};
    return codes;
}

Value ints_to_value(const std::vector<int>& ids) {
    Array out;
    for (const int id : ids) out.emplace_back(id);
    return Value(std::move(out));
}

// All or nothing: one bad item refuses the list. The size is only bounded from above, so callers
// that need an exact length test it themselves. Items are cast to int, so lo and hi must lie
// within int's range.
std::optional<std::vector<int>> ints_from_value(const Value* v, size_t max_size, int64_t lo, int64_t hi) {
    if (!v || !v->is_array() || v->as_array().size() > max_size) return std::nullopt;
    std::vector<int> out;
    for (const Value& item : v->as_array()) {
        const auto i = int_in(&item, lo, hi);
        if (!i) return std::nullopt;
        out.push_back(static_cast<int>(*i));
    }
    return out;
}

// An empty dictionary is a valid result with nothing taken over; only a value that is not a
// dictionary gives nullopt.
std::optional<AppearancePrefs> prefs_from_value(const Value& v) {
    if (!v.is_dict()) return std::nullopt;
    AppearancePrefs p;
    // A feature out of its range is dropped; the others stay.
    if (const auto i = int_in(v.find("face"), 0, 31)) p.face = static_cast<int>(*i);
    if (const auto i = int_in(v.find("style"), 0, 17)) p.style = static_cast<int>(*i);
    if (const auto i = int_in(v.find("dye"), -1, 7)) p.dye = static_cast<int>(*i);
    if (const auto i = int_in(v.find("beard"), 0, 5)) p.beard = static_cast<int>(*i);
    return p;
}

// Writes just the features that are set, because the reader takes an absent key to mean unset.
Value prefs_to_value(const AppearancePrefs& p) {
    Dict d;
    if (p.face) d["face"] = *p.face;
    if (p.style) d["style"] = *p.style;
    if (p.dye) d["dye"] = *p.dye;
    if (p.beard) d["beard"] = *p.beard;
    return Value(std::move(d));
}

}  // namespace

// Works on a finished record, so it serves for players made in the game as well as loaded ones.
// Goals have no upper limit here; player_from_value adds MAX_COUNT when reading.
bool valid_player(const PlayerRecord& p) {
    return p.id >= 0 && p.id <= 0x7fffffff && utf8_text(p.name, 1, 64) && position_codes().count(p.pos) &&
           (!p.shirt || (*p.shirt >= 1 && *p.shirt <= 99)) && p.level >= 0 && p.level <= 99 && p.goals >= 0 &&
           p.ban >= 0 && p.ban <= 100 && p.energy >= 0 && p.energy <= 100;
}

bool valid_squad(const std::vector<PlayerRecord>& team) {
    if (team.size() != static_cast<size_t>(Squads::SIZE)) return false;
    for (size_t i = 0; i < team.size(); ++i) {
        if (!valid_player(team[i])) return false;
        // The keepers stand at places 0 and 11, and only there.
        const bool keeper_place = i == 0 || i == static_cast<size_t>(Squads::STARTERS);
        // Compares two truths, so it refuses both a keeper place held by someone else and a "POR"
        // standing anywhere else.
        if ((team[i].pos == "POR") != keeper_place) return false;
    }
    return true;
}

Value player_to_value(const PlayerRecord& p) {
    Dict d;
    d["id"] = p.id;
    d["name"] = p.name;
    d["pos"] = p.pos;
    // Shirt and assigned are left out when unset. Writing a placeholder instead would make
    // player_from_value refuse the player, since a key that is present must hold a valid value.
    if (p.shirt) d["shirt"] = *p.shirt;
    if (p.assigned) d["assigned"] = *p.assigned;
    d["level"] = p.level;
    d["goals"] = p.goals;
    d["ban"] = p.ban;
    d["energy"] = p.energy;
    return Value(std::move(d));
}

// Required fields must all be there with the right type and range. The optional ones may be
// absent, but a bad one refuses the whole player rather than being dropped, unlike the features in
// prefs_from_value.
std::optional<PlayerRecord> player_from_value(const Value& v) {
    if (!v.is_dict()) return std::nullopt;
    PlayerRecord p;
    const auto id = int_in(v.find("id"), 0, 0x7fffffff);
    const Value* name = v.find("name");
    const Value* pos = v.find("pos");
    const auto level = int_in(v.find("level"), 0, 99);
    const auto goals = int_in(v.find("goals"), 0, MAX_COUNT);
    const auto ban = int_in(v.find("ban"), 0, 100);
    const auto energy = int_in(v.find("energy"), 0, 100);
    if (!id || !name || !name->is_text() || !pos || !pos->is_text() || !level || !goals || !ban || !energy) {
        return std::nullopt;
    }
    p.id = *id;
    p.name = name->as_text();
    p.pos = pos->as_text();
    p.level = static_cast<int>(*level);
    p.goals = static_cast<int>(*goals);
    p.ban = static_cast<int>(*ban);
    p.energy = static_cast<int>(*energy);
    if (const Value* shirt = v.find("shirt")) {
        const auto s = int_in(shirt, 1, 99);
        if (!s) return std::nullopt;
        p.shirt = static_cast<int>(*s);
    }
    if (const Value* assigned = v.find("assigned")) {
        if (!assigned->is_bool()) return std::nullopt;
        p.assigned = assigned->as_bool();
    }
    // Adds the checks not made above: the length and encoding of the name and the known position
    // codes.
    if (!valid_player(p)) return std::nullopt;
    return p;
}

Value event_to_value(const EventRecord& e) {
    Dict d;
    d["kind"] = e.kind;
    if (e.code) d["code"] = *e.code;
    if (e.entry) d["entry"] = *e.entry;
    d["ids"] = ints_to_value(e.ids);
    // Three levels of arrays: rounds, the games of each round, and the integer fields of each
    // game. event_from_value expects the same nesting with six fields to a game.
    Array rounds;
    for (const Day& day : e.rounds) {
        Array games;
        for (const FixtureRow& row : day) {
            Array fields;
            for (const int f : row) fields.emplace_back(f);
            games.emplace_back(std::move(fields));
        }
        rounds.emplace_back(std::move(games));
    }
    d["rounds"] = Value(std::move(rounds));
    d["day"] = e.day;
    d["champ"] = e.champ;
    d["seed"] = e.seed;
    d["reward"] = e.reward;
    // An empty list is left out, because event_from_value refuses a "pools" key that holds no
    // items.
    if (!e.pools.empty()) d["pools"] = ints_to_value(e.pools);
    return Value(std::move(d));
}

// Gives a complete event or nothing. The limits on rounds and games are tested before their
// contents are read, so an oversized list is refused without being copied.
std::optional<EventRecord> event_from_value(const Value& v) {
    if (!v.is_dict()) return std::nullopt;
    EventRecord e;
    const auto kind = int_in(v.find("kind"), 0, 2);
    const auto ids = ints_from_value(v.find("ids"), 32, 0, 0x7fffffff);
    const Value* rounds = v.find("rounds");
    // MAX_DAYS itself is allowed, which is one past the last index of a full list of rounds.
    const auto day = int_in(v.find("day"), 0, static_cast<int64_t>(MAX_DAYS));
    const auto champ = int_in(v.find("champ"), -1, 0x7fffffff);
    const auto seed = int_in(v.find("seed"), 0, INT64_MAX);
    const auto reward = int_in(v.find("reward"), 0, MAX_COINS);
    if (!kind || !ids || !rounds || !rounds->is_array() || !day || !champ || !seed || !reward)
        return std::nullopt;
    if (rounds->as_array().size() > MAX_DAYS) return std::nullopt;
    e.kind = static_cast<int>(*kind);
    e.ids = *ids;
    e.day = static_cast<int>(*day);
    e.champ = static_cast<int>(*champ);
    e.seed = *seed;
    e.reward = *reward;
    for (const Value& day_value : rounds->as_array()) {
        if (!day_value.is_array() || day_value.as_array().size() > MAX_GAMES) return std::nullopt;
        Day games;
        for (const Value& row_value : day_value.as_array()) {
            const auto fields = ints_from_value(&row_value, 6, -1, 0x7fffffff);
            // ints_from_value accepts shorter lists too, so the exact count is needed here: a
            // shorter one would leave part of the row unfilled by the copy below.
            if (!fields || fields->size() != 6) return std::nullopt;
            FixtureRow row;
            std::copy(fields->begin(), fields->end(), row.begin());
            games.push_back(row);
        }
        e.rounds.push_back(std::move(games));
    }
    if (const Value* code = v.find("code")) {
        const auto c = int_in(code, 0, Competitions::COUNT - 1);
        if (!c) return std::nullopt;
        e.code = static_cast<int>(*c);
    }
    if (const Value* entry = v.find("entry")) {
        const auto t = int_in(entry, 0, 0x7fffffff);
        if (!t) return std::nullopt;
        e.entry = static_cast<int>(*t);
    }
    if (const Value* pools = v.find("pools")) {
        const auto p = ints_from_value(pools, 8, 0, 0x7fffffff);
        if (!p || p->empty()) return std::nullopt;
        e.pools = *p;
    }
    // The checks so far look at fields one by one; the assembled event must still pass valid_event
    // before it is handed out.
    if (!valid_event(e)) return std::nullopt;
    return e;
}

// Also the base for merged(): whatever a file lacks or gets wrong keeps the value set here.
Career Career::defaults() {
    Career c;
    c.team = Squads::roster(0);
    return c;
}

Value Career::to_value() const {
    // The unknown entries kept by merged() go in first, so a known field written below replaces an
    // entry with the same key.
    Dict d = extra;
    d["v"] = v;
    Dict looks;
    // The ids are stored as integer keys, not text; merged() skips entries whose key is not an
    // integer.
    for (const auto& [id, prefs] : appearances) looks[id] = prefs_to_value(prefs);
    d["appearances"] = Value(std::move(looks));
    d["club"] = club;
    d["name"] = name;
    d["color"] = color;
    d["form"] = form;
    d["balance"] = balance;
    d["academy"] = academy;
    d["stadium"] = stadium;
    Array squad;
    for (const PlayerRecord& p : team) squad.push_back(player_to_value(p));
    d["team"] = Value(std::move(squad));
    // With no event running an empty dictionary is written, not left out: acceptable() requires
    // the key, and merged() reads the empty dictionary as no event.
    d["event"] = event ? event_to_value(*event) : Value(Dict{});
    d["cups"] = ints_to_value({cups.begin(), cups.end()});
    d["graphics"] = graphics;
    d["settings"] = ints_to_value({settings.begin(), settings.end()});
    d["games"] = games;
    d["wins"] = wins;
    d["training"] = training;
    d["tactic"] = tactic;
    Array bought;
    for (const int64_t id : paid) bought.emplace_back(id);
    d["paid"] = Value(std::move(bought));
    if (titles) {
        Dict t;
        // The cast makes the key an int64_t, the type merged() looks for when it reads the titles
        // back.
        for (const auto& [code, count] : *titles) t[static_cast<int64_t>(code)] = count;
        d["titles"] = Value(std::move(t));
    }
    if (match_intro) d["match_intro"] = *match_intro;
    if (sponsor_round) d["sponsor_round"] = *sponsor_round;
    return Value(std::move(d));
}

// Requires an exact version match, so older and newer saves are both turned down. The content of
// "event" is not examined, only its presence.
bool Career::acceptable(const Value& file) {
    const Value* version = file.find("v");
    return file.is_dict() && version && version->is_int() && version->as_int() == VERSION &&
           file.find("event") != nullptr;
}

// Cannot fail: a value that is not a dictionary gives plain defaults. The version is not looked
// at, so callers who care must ask acceptable() first.
Career Career::merged(const Value& file) {
    Career c = defaults();
    if (!file.is_dict()) return c;
    // Must list every key to_value() writes. A missing one would land in extra, and for an
    // optional field such as "titles" the old value would be written back even after the field was
    // unset.
    static const std::set<std::string> KNOWN = {
        "v",        "appearances", "club",  "name",   "color",       "form",          "balance", "academy",
        "stadium",  "team",        "event", "cups",   "graphics",    "settings",      "games",   "wins",
        "training", "tactic",      "paid",  "titles", "match_intro", "sponsor_round",
    };
    for (const auto& [key, value] : file.as_dict()) {
        const std::string* text = std::get_if<std::string>(&key);
        // Keys that are not text are kept as well, so entries this code does not know survive a
        // load and a save.
        if (!text || !KNOWN.count(*text)) c.extra[key] = value;
    }
    // Leaves the field at its default when the key is missing, not an integer or out of range;
    // values are not clamped, so a form of 4 gives the default form, not 3. The limits must fit
    // the field's own type, because of the cast.
    const auto set_int = [&](const char* key, auto& field, int64_t lo, int64_t hi) {
        if (const auto i = int_in(file.find(key), lo, hi))
            field = static_cast<std::remove_reference_t<decltype(field)>>(*i);
    };
    set_int("club", c.club, 0, 15);
    set_int("color", c.color, 0, 15);
    set_int("form", c.form, 0, 3);
    set_int("balance", c.balance, 0, MAX_COINS);
    set_int("academy", c.academy, 0, 5);
    set_int("stadium", c.stadium, 0, 5);
    set_int("graphics", c.graphics, -1, 3);
    set_int("games", c.games, 0, MAX_COUNT);
    set_int("wins", c.wins, 0, MAX_COUNT);
    set_int("training", c.training, 0, 7);
    set_int("tactic", c.tactic, 0, 2);

    if (const Value* name = file.find("name"); name && name->is_text() && utf8_text(name->as_text(), 3, 21)) {
        c.name = name->as_text();
    }
    if (const Value* looks = file.find("appearances"); looks && looks->is_dict()) {
        // A dictionary in the file replaces the default looks entirely, even when it is empty.
        // After that, bad entries are skipped one at a time and the good ones kept.
        c.appearances.clear();
        for (const auto& [key, value] : looks->as_dict()) {
            const int64_t* id = std::get_if<int64_t>(&key);
            if (!id || *id < 0) continue;
            if (const auto prefs = prefs_from_value(value)) c.appearances[*id] = *prefs;
        }
    }
    if (const Value* squad = file.find("team"); squad && squad->is_array()) {
        std::vector<PlayerRecord> team;
        for (const Value& item : squad->as_array()) {
            const auto p = player_from_value(item);
            // Stopping early leaves the list shorter than the file's, which the size test below
            // turns into a refusal. If the third of 22 players is bad, 2 != 22 and the default
            // squad stays; a squad is never mixed from both.
            if (!p) break;
            team.push_back(*p);
        }
        if (team.size() == squad->as_array().size() && valid_squad(team)) c.team = std::move(team);
    }
    if (const Value* event = file.find("event"); event && event->is_dict() && !event->as_dict().empty()) {
        // A malformed event gives nullopt, so the career loads without an event and the other
        // fields are unaffected.
        c.event = event_from_value(*event);
    }
    if (const auto cups = ints_from_value(file.find("cups"), 3, 0, MAX_COUNT); cups && cups->size() == 3) {
        std::copy(cups->begin(), cups->end(), c.cups.begin());
    }
    if (const auto s = ints_from_value(file.find("settings"), SETTINGS, 0, 9); s && s->size() == SETTINGS) {
        bool ok = true;
        // The range 0 to 9 above is only a common bound; each setting also has its own number of
        // choices. With 3 choices, 0 to 2 pass. One bad setting keeps all the defaults.
        for (int i = 0; i < SETTINGS; ++i) ok = ok && (*s)[i] < SETTING_CHOICES[i];
        if (ok) std::copy(s->begin(), s->end(), c.settings.begin());
    }
    if (const Value* paid = file.find("paid"); paid && paid->is_array()) {
        // Bought players are numbered in order of purchase.
        std::vector<int64_t> ids;
        for (const Value& item : paid->as_array()) {
            // The number of ids accepted so far is the offset expected next: BOUGHT_BASE, then
            // BOUGHT_BASE + 1 and so on. A gap, a repeat or a swapped pair ends the loop, and the
            // size test below then drops the whole list.
            if (!item.is_int() || item.as_int() != Squads::BOUGHT_BASE + static_cast<int64_t>(ids.size()))
                break;
            ids.push_back(item.as_int());
        }
        if (ids.size() == paid->as_array().size()) c.paid = std::move(ids);
    }
    if (const Value* titles = file.find("titles"); titles && titles->is_dict()) {
        // Filled apart from the career, so that one bad code or count discards all titles instead
        // of leaving half of them. An empty dictionary still sets the field, which to_value()
        // keeps distinct from unset by writing the key.
        std::map<int, int64_t> t;
        bool ok = true;
        for (const auto& [key, value] : titles->as_dict()) {
            const int64_t* code = std::get_if<int64_t>(&key);
            const auto count = int_in(&value, 0, MAX_COUNT);
            if (!code || *code < 0 || *code >= Competitions::COUNT || !count) {
                ok = false;
                break;
            }
            t[static_cast<int>(*code)] = *count;
        }
        if (ok) c.titles = std::move(t);
    }
    if (const Value* intro = file.find("match_intro"); intro && intro->is_bool())
        c.match_intro = intro->as_bool();
    if (const auto round = int_in(file.find("sponsor_round"), 0, 11))
        c.sponsor_round = static_cast<int>(*round);
    return c;
}

}  // namespace zarvo
