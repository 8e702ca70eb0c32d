/*
 * Builds a team's squad from its id alone, so nothing is kept between calls. A team with a row in
 * the atlas takes names, shirts and position letters from it; any other id has its players derived
 * by modular formulas over the name tables. In both cases the first eleven places are the starters
 * and get 5 extra level points.
 */
#include "club/squads.h"

#include "club/football_data.h"

namespace zarvo {

const std::array<std::string_view, 16> Squads::NAMES = {
    "Atlético Río",  "Sol Andino",  "Deportivo Faro", "Bahía Central", "Cóndores",       "Racing Norte",
    "Unión Cafetal", "Puerto Real", "Metro Sur",      "Horizonte",     "Sporting Valle", "Lobos del Mar",
    "Palmeras",      "Real Sierra", "Estrella Roja",  "Academia Azul",
};

const std::array<std::string_view, 16> Squads::COLORS = {
    "0dd0d2", "ff622d", "ffe035", "a784ff", "fff4e5", "47ed84", "f779a7", "ea463c",
    "17cebe", "498aff", "f39c34", "f9f9ff", "a5e853", "ff7a54", "ec2852", "54adff",
};

const std::array<std::string_view, 23> Squads::FIRST = {
    "Mateo", "Joel",  "Iván", "Marco", "Simón",  "Dani",  "José", "Andrés", "Luis", "Nico",   "Félix", "Rafa",
    "Leo",   "Santi", "Alan", "Bruno", "Carlos", "Pablo", "Noé",  "Hugo",   "Luis", "Oliver", "Jairo",
};

// Broadcast looks up the second word of a player's name in this table and puts the index into the
// voice key, so entries must stay single words in this order.
const std::array<std::string_view, 23> Squads::LAST = {
    "Rivas", "Lara",  "Navas",   "Solís",  "Coral",    "Vera",  "Pardo",  "Carvajal",
    "Gil",   "Ramos", "Aguilar", "Castro", "Bermúdez", "Luna",  "Suárez", "Leal",
    "Ochoa", "Ruiz",  "Cano",    "Torres", "Blanco",   "Mejía", "Prado",
};

const std::array<std::string_view, 11> Squads::POS = {"POR", "LD",  "DFC", "DFC", "LI", "MC",
                                                      "MC",  "MCO", "ED",  "DC",  "EI"};

const std::array<std::string_view, 4> Squads::FORMS = {"4-3-3", "4-4-2", "4-2-3-1", "3-5-2"};

namespace {

// Remainder in 0..m-1 for positive m, even when a is negative: mod(-1, 23) is 22, where plain %
// would give the unusable index -1.
int mod(int64_t a, int64_t m) {
    return static_cast<int>(((a % m) + m) % m);
}

std::string_view database_pos(char letter) {
    switch (letter) {
        case 'G':
            return "POR";
        case 'D':
            return "DEF";
        case 'M':
            return "MED";
        default:
            return "DEL";
    }
}

}  // namespace

std::vector<PlayerRecord> Squads::roster(int id) {
    std::vector<PlayerRecord> out;
    if (const TeamRow* row = Atlas::teams(id)) {
        const int64_t t = id;
        for (size_t i = 0; i < row->roster.size(); ++i) {
            const RosterEntry& e = row->roster[i];
            const int64_t place = static_cast<int64_t>(i);
            PlayerRecord p;
            p.id = DATABASE_BASE + t * 32 + place;
            // 70..81 by the formula, up to 86 for a starter.
            p.level = 70 + mod(t * 11 + place * 17, 12) + (place < STARTERS ? 5 : 0);
            p.pos = database_pos(e.letter);
            p.name = e.name;
            p.shirt = e.shirt;
            p.assigned = e.assigned;
            out.push_back(std::move(p));
        }
        return out;
    }
    const int64_t t = id;
    for (int64_t i = 0; i < SIZE; ++i) {
        const int64_t n = t * SIZE + i;
        PlayerRecord p;
        p.id = n;
        p.level = 62 + mod(n * 31 + t * 7, 20) + (i < STARTERS ? 5 : 0);
        // Club 2, place 3: FIRST[9] and LAST[23 mod 23 = 0] give "Nico Rivas".
        p.name = std::string(FIRST[mod(i + t * 3, 23)]) + " " + std::string(LAST[mod(i * 7 + t, 23)]);
        p.pos = POS[mod(i, 11)];
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace zarvo
