#pragma once
// What a commentary line claims about the match, read from its words, and the moments
// that contradict each claim. A moment is the state in which the code asks for a key: the
// score before and after, whether a goal has just gone in (and for whom, and how), the
// half, the late minutes and the start of a half.
#include <array>
#include <string>
#include <vector>

namespace zarvo::testing {

enum Claim : unsigned {
    FIRST_GOAL = 1u << 0,    // the first goal of the match
    NOT_FIRST = 1u << 1,     // the score moves again
    LEAD = 1u << 2,          // the scoring side is ahead (no goal: somebody is)
    EXTEND = 1u << 3,        // a lead grows
    LEVEL = 1u << 4,         // the score is level
    REDUCE = 1u << 5,        // a deficit shrinks
    WINNER = 1u << 6,        // the goal wins the match
    QUICK_REPLY = 1u << 7,   // an answer right after the rival's goal
    GREAT_STRIKE = 1u << 8,  // a shot out of the ordinary
    LATE = 1u << 9,          // the last minutes
    EXTRA = 1u << 10,        // extra time is being played
    EXTRA_BEGINS = 1u << 11, // extra time starts now
    SECOND_HALF_BEGINS = 1u << 12,
    NO_GOALS = 1u << 13,
    OWN_GOAL = 1u << 14,
    AHEAD_AGAIN = 1u << 15,  // a side that had led leads again
    HOME_AHEAD = 1u << 16,
    AWAY_AHEAD = 1u << 17,
};

struct Moment {
    std::array<int, 2> before{0, 0};  // home, away
    std::array<int, 2> after{0, 0};
    int side = -1;        // the side a goal just counted for; −1 no goal
    bool own = false;     // put in by the other side
    std::string shot;     // the director's word for the shot: "a_curve", "a_long", "a_rebound", "a_short", ""
    int half = 0;         // 0, 1, then the extra halves 2 and 3
    bool late = false;    // the closing minutes of a half that can end the match
    bool starts = false;  // the half begins now

    bool goal() const { return side >= 0; }
    int margin_before() const { return goal() ? before[size_t(side)] - before[size_t(1 - side)] : 0; }
    int margin_after() const { return goal() ? after[size_t(side)] - after[size_t(1 - side)] : 0; }
    bool level() const { return after[0] == after[1]; }
    int total() const { return after[0] + after[1]; }
    std::string describe() const {
        std::string s = std::to_string(before[0]) + "-" + std::to_string(before[1]) + " → " +
                        std::to_string(after[0]) + "-" + std::to_string(after[1]) + " half " + std::to_string(half);
        if (goal()) s += std::string(" goal for ") + (side == 0 ? "home" : "away");
        if (own) s += " (own goal)";
        if (!shot.empty()) s += " " + shot;
        if (late) s += " late";
        if (starts) s += " starting";
        return s;
    }
};

struct Phrase {
    const char* words;  // lower case, as the line holds them
    Claim claim;
};

inline const Phrase PHRASES[] = {
    {"abrir el partido", FIRST_GOAL}, {"abre el marcador", FIRST_GOAL}, {"primer gol", FIRST_GOAL},
    {"vuelve a mover", NOT_FIRST}, {"otro más", NOT_FIRST}, {"otra vez", NOT_FIRST}, {"de nuevo", NOT_FIRST},
    {"se ponen arriba", LEAD}, {"al frente", LEAD}, {"adelante", LEAD}, {"lo gana", WINNER},
    {"gana el partido", WINNER}, {"ganador", WINNER}, {"amplían", EXTEND},
    {"se escapan", EXTEND}, {"aumentaron", EXTEND}, {"empate", LEVEL}, {"empata", LEVEL}, {"iguala", LEVEL},
    {"igual", LEVEL}, {"descuent", REDUCE}, {"acortan", REDUCE}, {"respuesta", QUICK_REPLY},
    {"enseguida", QUICK_REPLY}, {"de inmediato", QUICK_REPLY}, {"golazo", GREAT_STRIKE},
    {"qué remate", GREAT_STRIKE}, {"otro planeta", GREAT_STRIKE}, {"efecto perfecto", GREAT_STRIKE},
    {"sobre el final", LATE}, {"sobre la hora", LATE}, {"minutos finales", LATE}, {"agónico", LATE},
    {"en el final", LATE}, {"pocos minutos", LATE}, {"últimos minutos", LATE}, {"casi termina", LATE},
    {"se acaba el tiempo", LATE}, {"prórroga", EXTRA}, {"tiempo extra", EXTRA}, {"a la prórroga", EXTRA_BEGINS},
    {"empieza la prórroga", EXTRA_BEGINS}, {"comienza la prórroga", EXTRA_BEGINS},
    {"comienza el segundo tiempo", SECOND_HALF_BEGINS}, {"sin goles", NO_GOALS}, {"cero a cero", NO_GOALS},
    {"ninguno pudo marcar", NO_GOALS}, {"en contra", OWN_GOAL}, {"de nuevo adelante", AHEAD_AGAIN},
    {"otra vez adelante", AHEAD_AGAIN}, {"gana el local", HOME_AHEAD}, {"el local gana", HOME_AHEAD},
    {"el local se impone", HOME_AHEAD}, {"para el local", HOME_AHEAD}, {"gana la visita", AWAY_AHEAD},
    {"la visita gana", AWAY_AHEAD}, {"para la visita", AWAY_AHEAD},
};

// ASCII capitals folded; the accented letters of the bank are lower case already.
inline std::string folded(const std::string& line) {
    std::string s = line;
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return s;
}

inline unsigned claims_of(const std::string& line) {
    const std::string s = folded(line);
    unsigned out = 0;
    for (const Phrase& p : PHRASES) {
        if (s.find(p.words) != std::string::npos) out |= p.claim;
    }
    return out;
}

// The claims of `claims` that moment `m` contradicts.
inline unsigned contradicted(unsigned claims, const Moment& m) {
    unsigned out = 0;
    auto check = [&](Claim c, bool wrong) {
        if ((claims & c) && wrong) out |= c;
    };
    check(FIRST_GOAL, !(m.goal() && m.total() == 1));
    check(NOT_FIRST, m.goal() && m.total() == 1);
    check(LEAD, m.goal() ? m.margin_after() <= 0 : m.level());
    check(EXTEND, !(m.goal() && m.margin_before() > 0));
    check(LEVEL, !m.level());
    check(REDUCE, !(m.goal() && m.margin_before() < 0));
    check(WINNER, !(m.goal() && m.late && m.margin_after() > 0));
    // Nothing in the code knows how soon a goal follows the last one.
    check(QUICK_REPLY, true);
    check(GREAT_STRIKE, !(m.goal() && !m.own && (m.shot == "a_curve" || m.shot == "a_long")));
    check(LATE, !m.late);
    check(EXTRA, m.half < 2);
    check(EXTRA_BEGINS, !(m.half == 2 && m.starts));
    check(SECOND_HALF_BEGINS, !(m.half == 1 && m.starts));
    check(NO_GOALS, m.total() > 0);
    check(OWN_GOAL, !(m.goal() && m.own));
    // Whether a side ever led before is not known from the score alone.
    check(AHEAD_AGAIN, !(m.goal() && m.margin_before() > 0));
    check(HOME_AHEAD, !(m.after[0] > m.after[1]));
    check(AWAY_AHEAD, !(m.after[1] > m.after[0]));
    return out;
}

inline std::string claim_names(unsigned claims) {
    static const char* const NAMES[] = {"first goal", "not the first", "lead", "lead grows", "level",
                                        "deficit shrinks", "winner", "quick reply", "great strike", "late",
                                        "extra time", "extra time begins", "second half begins", "no goals",
                                        "own goal", "ahead again", "home ahead", "away ahead"};
    std::string out;
    for (size_t i = 0; i < std::size(NAMES); ++i) {
        if (claims & (1u << i)) out += (out.empty() ? "" : ", ") + std::string(NAMES[i]);
    }
    return out;
}

// Lower-case words, punctuation dropped ("¡" and "¿" are two bytes each).
inline std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> out;
    std::string w;
    auto flush = [&] {
        for (const std::string mark : {"¡", "¿"}) {
            while (w.rfind(mark, 0) == 0) w.erase(0, mark.size());
        }
        if (!w.empty()) out.push_back(w);
        w.clear();
    };
    for (char c : folded(line)) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || u >= 0x80) {
            w.push_back(c);
        } else {
            flush();
        }
    }
    flush();
    return out;
}

// Two lines echo each other when they share a run of three words.
inline bool echoes(const std::string& a, const std::string& b) {
    const std::vector<std::string> x = words_of(a), y = words_of(b);
    for (size_t i = 0; i + 3 <= x.size(); ++i) {
        for (size_t j = 0; j + 3 <= y.size(); ++j) {
            if (x[i] == y[j] && x[i + 1] == y[j + 1] && x[i + 2] == y[j + 2]) return true;
        }
    }
    return false;
}

}  // namespace zarvo::testing
