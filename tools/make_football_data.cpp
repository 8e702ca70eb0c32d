// Writes the database of teams and the kit table as C++ constant tables, to the file
// named on the command line or to standard output. Deterministic: the same program gives
// the same bytes on every machine (every draw goes through zarvo::Rng).
//
// The content is our own: national teams under their Spanish country names, clubs with
// invented names built from invented place names, and players with generated Spanish
// names (a first name and two surnames).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/random.h"
#include "table_output.h"

namespace {

using zarvo::Rng;

// Position sets the identity: entry i becomes team 100 + i, so Argentina is 100 and Panamá 115.
// The fixed list of cup 0 in generate() refers to those ids, so reordering the names would put
// other countries in its groups.
const char* const COUNTRIES[16] = {
    "Argentina", "Bolivia",   "Brasil",     "Chile",       "Colombia",  "Ecuador",  "Paraguay", "Perú",
    "Uruguay",   "Venezuela", "Costa Rica", "El Salvador", "Guatemala", "Honduras", "México",   "Panamá",
};

// Clubs per category 2..16.
const int CLUB_COUNTS[15] = {20, 30, 20, 16, 16, 18, 16, 12, 16, 14, 18, 10, 12, 12, 12};

// The length of a pool is the range of its draw in pick(), so adding or removing a name changes
// the generated players and not just those who would carry it.
const char* const FIRST_NAMES[] = {
    "Alejandro", "Adrián",      "Agustín",  "Álvaro",   "Ángel",     "Antonio", "Armando",   "Benjamín",
    "Bernardo",  "Camilo",      "César",    "Cristian", "Daniel",    "Damián",  "Eduardo",   "Emilio",
    "Enrique",   "Esteban",     "Federico", "Fernando", "Francisco", "Gabriel", "Gerardo",   "Gonzalo",
    "Guillermo", "Gustavo",     "Héctor",   "Ignacio",  "Jaime",     "Javier",  "Jesús",     "Jorge",
    "Joaquín",   "Julián",      "Julio",    "Lorenzo",  "Lucas",     "Manuel",  "Marcelo",   "Martín",
    "Matías",    "Maximiliano", "Miguel",   "Nicolás",  "Óscar",     "Pedro",   "Ramiro",    "Raúl",
    "Ricardo",   "Roberto",     "Rodrigo",  "Rubén",    "Salvador",  "Samuel",  "Sebastián", "Sergio",
    "Tomás",     "Valentín",    "Víctor",   "Emiliano", "Facundo",   "Renato",  "Baltasar",  "Octavio",
};

// The order matters here beyond the draw, since player_name() steps to the following entry when it
// has to replace a surname.
const char* const SURNAMES[] = {
    "García",    "Fernández", "González",  "Rodríguez", "López",    "Martínez", "Sánchez",   "Pérez",
    "Gómez",     "Díaz",      "Hernández", "Álvarez",   "Moreno",   "Muñoz",    "Romero",    "Alonso",
    "Gutiérrez", "Navarro",   "Domínguez", "Vázquez",   "Ramírez",  "Serrano",  "Molina",    "Morales",
    "Ortiz",     "Delgado",   "Castillo",  "Ortega",    "Rubio",    "Marín",    "Sanz",      "Núñez",
    "Iglesias",  "Medina",    "Garrido",   "Cortés",    "Santos",   "Guerrero", "Lozano",    "Méndez",
    "Cruz",      "Flores",    "Herrera",   "Peña",      "León",     "Márquez",  "Cabrera",   "Gallego",
    "Calvo",     "Vidal",     "Campos",    "Vega",      "Fuentes",  "Carrasco", "Caballero", "Reyes",
    "Aguirre",   "Pascual",   "Santana",   "Herrero",   "Montero",  "Hidalgo",  "Giménez",   "Ibáñez",
    "Ferrer",    "Durán",     "Benítez",   "Mora",      "Vicente",  "Arias",    "Carmona",   "Crespo",
    "Román",     "Pastor",    "Soto",      "Sáez",      "Velasco",  "Rojas",    "Salazar",   "Quintero",
    "Zapata",    "Acosta",    "Mendoza",   "Valencia",  "Palacios", "Figueroa", "Espinoza",  "Villalba",
};

// Invented place names: a head and a tail of syllables.
const char* const PLACE_HEADS[] = {
    "Val", "Mira", "Torre", "Fuen", "Alba", "Ber",  "Cal", "Rio", "Sier", "Pal",  "Ola", "Quel",
    "Tam", "Vi",   "Orne",  "Cume", "Luz",  "Pera", "Bri", "Cor", "Esta", "Lima", "Mon", "Nube",
};
// Tails begin in lower case, and awkward() relies on that when it compares them with the end and
// the lowered start of a head.
const char* const PLACE_TAILS[] = {
    "dora",  "luz",   "mar",   "vera",  "nillo", "quena", "sal",  "bria", "lejo",
    "ranca", "tera",  "dal",   "mora",  "zal",   "pino",  "roca", "jara", "nubla",
    "cina",  "brisa", "llano", "cerro", "vado",  "arena", "loma",
};
// "<prefix> <place>"
const char* const PREFIXES[] = {
    "Club",          "Deportivo", "Atlético",       "Unión",
    "Sporting",      "Juventud",  "Academia",       "Cultural",
    "Social",        "Racing",    "Estudiantes de", "Defensores de",
    "Club Atlético", "Deportes",  "Real",           "Centro Deportivo",
};
// "<place> <suffix>"
const char* const SUFFIXES[] = {"Fútbol Club", "Unido", "del Sur", "del Norte", "Alto", "Central", "Club"};
// "<animals> de <place>"
const char* const ANIMALS[] = {"Halcones", "Pumas",  "Toros",    "Jaguares",  "Gavilanes", "Linces",
                               "Búhos",    "Zorros", "Caimanes", "Colibríes", "Tucanes",   "Venados"};

// Twelve letters plus the terminating zero, so the array has 13 elements. Draw an index from 0 to
// 11 as fill_kits() does; pick() would count the terminator as a choice. The letters are printed
// between single quotes without escaping.
const char MOTIFS[] = "gshrtdcvpmxb";

// Takes one draw and returns a reference into the pool. N is deduced from the array, so the range
// follows the table; both ends of randi_range are included, hence N - 1.
template <class T, size_t N>
const T& pick(Rng& rng, const T (&pool)[N]) {
    return pool[rng.randi_range(0, static_cast<int64_t>(N) - 1)];
}

// Six digits with no leading '#', one draw for each digit.
std::string hex_colour(Rng& rng) {
    static const char* const DIGITS = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 6; ++i) out += DIGITS[rng.randi_range(0, 15)];
    return out;
}

// Nothing is escaped, so the name pools must stay free of double quotes and backslashes or the
// generated table will not compile.
std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// One player in squad order. The flag assigned marks a shirt number given by the game; the number
// itself is stored in either case.
struct Entry {
    std::string name;
    int shirt;
    char letter;
    bool assigned;
};

// Category 1 holds the national teams and 2 to 16 the clubs. In kits the first index is 0 for home
// and 1 for away, the second runs over shirt, accent, sleeve, shorts and socks, the order in which
// generate() prints them.
struct Team {
    int id;
    std::string name;
    std::string colour;
    int category;
    std::vector<Entry> roster;
    std::string kits[2][5];
    char motifs[2];
};

// Joins read badly when they repeat a letter ("Calllano", "Olaarena") or a whole part
// ("Nubenubla"); a few joins make names that exist and are skipped.
bool awkward(const std::string& head, const std::string& tail) {
    const char last = head.back();
    const char first = tail.front();
    if (last == first || (head.size() >= 2 && head[head.size() - 2] == last && last == first)) return true;
    if (tail.size() >= 2 && tail[0] == tail[1] && last == tail[0]) return true;
    std::string lower = head;
    // Plain ASCII arithmetic, so a head must start with an unaccented capital.
    lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
    // rfind with position 0 is a prefix test: "Luz" and "luz" pass the letter check above, as z
    // and l differ, but are rejected here. A head of two letters is compared whole.
    if (tail.rfind(lower.substr(0, 3), 0) == 0) return true;
    const std::string name = head + tail;
    return name == "Miramar" || name == "Vidal" || name == "Monmar";
}

// Draws pairs until one joins well, so the number of draws varies. Head and tail are drawn in
// separate statements because C++ leaves the order of the operands of + open, and two draws inside
// one expression could come out swapped with another compiler.
std::string place_name(Rng& rng) {
    for (;;) {
        const std::string head = pick(rng, PLACE_HEADS);
        const std::string tail = pick(rng, PLACE_TAILS);
        if (!awkward(head, tail)) return head + tail;
    }
}

std::string club_name(Rng& rng) {
    const std::string place = place_name(rng);
    // Six equal outcomes: half the names take a prefix, a third a suffix and a sixth an animal, as
    // in "Deportivo Valdora", "Valdora Unido" and "Pumas de Valdora".
    switch (rng.randi_range(0, 5)) {
        case 0:
        case 1:
        case 2:
            return std::string(pick(rng, PREFIXES)) + " " + place;
        case 3:
        case 4:
            return place + " " + pick(rng, SUFFIXES);
        default:
            return std::string(pick(rng, ANIMALS)) + " de " + place;
    }
}

// A first name with a first surname that reads as a well-known person (a player, a coach, a
// singer, a writer, a politician). No player of the database carries one.
const char* const KNOWN_PEOPLE[][2] = {
    {"Alejandro", "Sanz"},   {"Antonio", "Valencia"}, {"Cristian", "Romero"},  {"Daniel", "Muñoz"},
    {"Emiliano", "Martínez"}, {"Enrique", "Iglesias"}, {"Enrique", "Peña"},     {"Federico", "García"},
    {"Fernando", "Alonso"},  {"Gabriel", "García"},   {"Gustavo", "Gómez"},    {"Héctor", "Herrera"},
    {"Héctor", "Moreno"},    {"Javier", "Hernández"}, {"Jorge", "Campos"},     {"Julián", "Álvarez"},
    {"Julio", "Cruz"},       {"Julio", "Iglesias"},   {"Marcelo", "Díaz"},     {"Miguel", "Herrera"},
    {"Óscar", "Romero"},     {"Pedro", "Rodríguez"},  {"Pedro", "Sánchez"},    {"Raúl", "González"},
    {"Sergio", "García"},    {"Sergio", "Romero"},
};

// Compares exact spellings, accents included, and looks at the first surname only.
bool known_person(const std::string& first, const std::string& surname) {
    for (const auto& person : KNOWN_PEOPLE) {
        if (first == person[0] && surname == person[1]) return true;
    }
    return false;
}

std::string player_name(Rng& rng) {
    const std::string first = pick(rng, FIRST_NAMES);
    const std::string drawn = pick(rng, SURNAMES);
    // Drawn again until it differs from the first surname as drawn, before any replacement of that
    // surname.
    std::string b = pick(rng, SURNAMES);
    while (b == drawn) b = pick(rng, SURNAMES);
    // A name that belongs to someone known takes the next surname of the pool instead, with
    // no further draw, so that the rest of the table stays as it was.
    size_t index = static_cast<size_t>(std::find(std::begin(SURNAMES), std::end(SURNAMES), drawn) -
                                       std::begin(SURNAMES));
    std::string a = drawn;
    // Pedro Rodríguez is on the list, so the surname moves on to López, and if the second surname
    // is López too, to Martínez. The second test is needed because a step can land on b. The index
    // wraps at the end of the pool.
    while (known_person(first, a) || a == b) {
        index = (index + 1) % std::size(SURNAMES);
        a = SURNAMES[index];
    }
    return first + " " + a + " " + b;
}

// Letters of a roster in squad order. The first eleven: goalkeeper, four defenders, then
// midfielders and forwards by the formation (3: 1-4-3-3, 4: 1-4-4-2, 2: 1-4-2-4 by the
// count of midfielders). The bench starts with the second goalkeeper.
std::vector<char> roster_letters(Rng& rng, int size, int midfielders, int keepers) {
    // The positions line up with the shirts in fill_roster(): index 0 is the goalkeeper, who gets
    // number 1 there. With 3 midfielders the list reaches 8 letters and three forwards complete
    // the eleven.
    std::vector<char> out = {'G', 'D', 'D', 'D', 'D'};
    for (int i = 0; i < midfielders; ++i) out.push_back('M');
    while (out.size() < 11) out.push_back('F');
    out.push_back('G');
    const int extra_keepers = keepers - 2;
    // The 12 are the first eleven and the second goalkeeper. A squad of 22 with 3 keepers has 1
    // extra keeper and 9 outfield players on the bench. At least 6 are needed, or the range for
    // defenders below would be empty; keepers must be 2 or more.
    const int outfield = size - 12 - extra_keepers;
    // At least two midfielders on the bench, so that every squad has four.
    const int defenders = static_cast<int>(rng.randi_range(2, std::min(4, outfield - 4)));
    // The upper limit holds back two places for midfielders. With 7 on the bench and 3 defenders,
    // forwards can only be 2, which leaves 2 midfielders.
    const int forwards = static_cast<int>(rng.randi_range(2, std::min(3, outfield - defenders - 2)));
    const int mids = outfield - defenders - forwards;
    for (int i = 0; i < defenders; ++i) out.push_back('D');
    for (int i = 0; i < mids; ++i) out.push_back('M');
    for (int i = 0; i < forwards; ++i) out.push_back('F');
    for (int i = 0; i < extra_keepers; ++i) out.push_back('G');
    return out;
}

// Appends size players to the roster, pairing letters, shirts and names by index. The draw for a
// squad numbered by the game happens whatever the size, because it stands before the size test, so
// squads of other sizes use it up as well.
void fill_roster(Rng& rng, Team& team, int size, int midfielders, int keepers) {
    const std::vector<char> letters = roster_letters(rng, size, midfielders, keepers);
    std::set<std::string> names;
    // About one squad of 22 in five has every number given by the game: 1 to 22 in order.
    const bool numbered_by_game = rng.randi_range(0, 4) == 0 && size == 22;
    std::vector<int> shirts;
    if (numbered_by_game) {
        for (int i = 0; i < size; ++i) shirts.push_back(i + 1);
    } else {
        // First eleven 1..11 (the keeper wears 1), the rest distinct numbers 12..40.
        std::vector<int> outfield;
        for (int n = 2; n <= 11; ++n) outfield.push_back(n);
        // A Fisher-Yates shuffle: each place from the end swaps with one at or below it. It is
        // written out because std::shuffle may give different orders in different standard
        // libraries, which would break the promise of equal bytes everywhere.
        for (int i = static_cast<int>(outfield.size()) - 1; i > 0; --i) {
            const int j = static_cast<int>(rng.randi_range(0, i));
            std::swap(outfield[i], outfield[j]);
        }
        shirts.push_back(1);
        shirts.insert(shirts.end(), outfield.begin(), outfield.end());
        std::set<int> used(shirts.begin(), shirts.end());
        // Numbers 12 to 40 give 29 choices on top of the first eleven, so a size above 40 would
        // never finish. A number already used is simply drawn again.
        while (static_cast<int>(shirts.size()) < size) {
            const int n = static_cast<int>(rng.randi_range(12, 40));
            if (used.insert(n).second) shirts.push_back(n);
        }
    }
    // Now and then one bench number is the game's own (marked).
    const int marked = !numbered_by_game && rng.randi_range(0, 3) == 0
                           ? static_cast<int>(rng.randi_range(12, size - 1))
                           : -1;
    // The marked index starts at 12, past the first eleven and the second goalkeeper at index 11;
    // -1 matches nobody. Marking sets only the flag and leaves the drawn number as it is.
    for (int i = 0; i < size; ++i) {
        // Full names are unique within a squad only; two teams may have players of the same name.
        std::string name = player_name(rng);
        while (!names.insert(name).second) name = player_name(rng);
        team.roster.push_back({name, shirts[i], letters[i], numbered_by_game || i == marked});
    }
}

// Needs team.colour to be set, since the home shirt takes it without a draw. The away shirt is the
// light f4f4f4 half the time and a random colour otherwise.
void fill_kits(Rng& rng, Team& team) {
    for (int v = 0; v < 2; ++v) {
        const std::string shirt = v == 0 ? team.colour : (rng.randi_range(0, 1) ? "f4f4f4" : hex_colour(rng));
        const std::string accent = hex_colour(rng);
        team.kits[v][0] = shirt;
        team.kits[v][1] = accent;
        // The sleeve takes the accent in one case of three and matches the shirt in the others.
        team.kits[v][2] = rng.randi_range(0, 2) == 0 ? accent : shirt;
        team.kits[v][3] = rng.randi_range(0, 1) ? shirt : hex_colour(rng);
        // The socks follow the shorts or the accent, so the shorts must already be chosen.
        team.kits[v][4] = rng.randi_range(0, 1) ? team.kits[v][3] : accent;
        team.motifs[v] = MOTIFS[rng.randi_range(0, 11)];
    }
}

// One generator runs through countries, clubs and cup shuffles in that order, so an extra draw
// anywhere alters what comes after it. Only when all teams exist are they sorted by id and
// printed; the printing makes no draws.
std::string generate() {
    Rng rng(20260101u);
    std::vector<Team> teams;
    // Starts with the countries, so that no club can end up with the name of a national team.
    std::set<std::string> team_names(std::begin(COUNTRIES), std::end(COUNTRIES));
    std::set<int> ids;

    for (int i = 0; i < 16; ++i) {
        Team t{100 + i, COUNTRIES[i], hex_colour(rng), 1, {}, {}, {}};
        // Squads of 26 with three midfielders in the eleven. Every third country, starting with
        // Argentina and Chile, has four keepers, the others three.
        fill_roster(rng, t, 26, 3, i % 3 == 0 ? 4 : 3);
        fill_kits(rng, t);
        teams.push_back(t);
        ids.insert(t.id);
    }
    // Counts clubs across all categories and is not reset, so the special squads below are tied to
    // single clubs: index 7 falls in category 2 and 120 is the first club of category 8. Changing
    // an earlier club count moves them.
    int club_index = 0;
    // Has 17 places so that the category is the index; place 0 stays empty.
    std::vector<std::vector<int>> groups(17);
    for (int i = 0; i < 16; ++i) groups[1].push_back(100 + i);
    for (int c = 2; c <= 16; ++c) {
        for (int k = 0; k < CLUB_COUNTS[c - 2]; ++k, ++club_index) {
            // Club ids begin at 1003, clear of the national 100 to 115, and a repeated id is drawn
            // again.
            int id = static_cast<int>(rng.randi_range(1003, 133480));
            while (!ids.insert(id).second) id = static_cast<int>(rng.randi_range(1003, 133480));
            std::string name = club_name(rng);
            while (!team_names.insert(name).second) name = club_name(rng);
            Team t{id, name, hex_colour(rng), c, {}, {}, {}};
            // Two short squads of 20 and one of 21; one 1-4-4-2 and one 1-4-2-4.
            const int size = club_index == 40 || club_index == 150 ? 20 : (club_index == 99 ? 21 : 22);
            const int mids = club_index == 7 ? 4 : (club_index == 120 ? 2 : 3);
            fill_roster(rng, t, size, mids, rng.randi_range(0, 3) == 0 ? 3 : 2);
            fill_kits(rng, t);
            teams.push_back(t);
            // The order of creation is the display order, and the cups below treat the front of a
            // group as its leading clubs.
            groups[c].push_back(id);
        }
    }

    // The club cups: the leading clubs of each country in the first, the next ones in the second.
    const int first_cup[17] = {0, 0, 4, 6, 6, 2, 3, 3, 2, 2, 2, 2, 0, 0, 0, 0, 0};
    // Both tables are indexed by category and each adds up to 32 clubs, eight groups of four. For
    // one category the two numbers together must not exceed its club count, or the reads from
    // groups would run past the end.
    const int second_cup[17] = {0, 0, 2, 6, 7, 3, 2, 2, 3, 2, 2, 3, 0, 0, 0, 0, 0};
    // Cup 0 keeps this written order and is not shuffled. Each four in a row form a group, so the
    // first is Brasil, Ecuador, Perú and México.
    std::vector<int> cups[3] = {
        {102, 105, 107, 114, 110, 104, 106, 113, 115, 103, 112, 109, 101, 100, 108, 111}, {}, {}};
    for (int c = 2; c <= 11; ++c) {
        for (int k = 0; k < first_cup[c]; ++k) cups[1].push_back(groups[c][k]);
        // Starting after the clubs of the first cup keeps the two cups apart: in category 2,
        // places 0 to 3 enter the first and 4 and 5 the second.
        for (int k = 0; k < second_cup[c]; ++k) cups[2].push_back(groups[c][first_cup[c] + k]);
    }
    for (int cup = 1; cup <= 2; ++cup) {
        std::vector<int>& list = cups[cup];
        // The lists were filled category by category, so without this shuffle clubs of one
        // category would share groups.
        for (int i = static_cast<int>(list.size()) - 1; i > 0; --i) {
            const int j = static_cast<int>(rng.randi_range(0, i));
            std::swap(list[i], list[j]);
        }
    }

    std::vector<const Team*> by_id;
    // The pointers are taken only now because teams has stopped growing; a later push_back could
    // move the elements and leave them dangling.
    for (const Team& t : teams) by_id.push_back(&t);
    // The ids are unique, so the result does not depend on how std::sort treats equal elements.
    std::sort(by_id.begin(), by_id.end(), [](const Team* a, const Team* b) { return a->id < b->id; });

    std::ostringstream out;
    out << "// Generated by tools/make_football_data.cpp; regenerate instead of editing.\n"
           "// Database of teams and kit table, included by src/club/football_data.cpp.\n\n";
    out << "// Roster entries of every team, team after team by ascending id: name, shirt, letter, "
           "number given by the game.\n";
    out << "constexpr RosterEntry ENTRIES[] = {\n";
    // Holds where each roster begins in ENTRIES, in the order of by_id. The national squads have
    // 26 entries each, so team 100 starts at 0, team 101 at 26 and the first club at 416.
    std::vector<int> first;
    int count = 0;
    for (const Team* t : by_id) {
        first.push_back(count);
        out << "    // " << t->id << " " << t->name << "\n";
        for (const Entry& e : t->roster) {
            out << "    {" << quoted(e.name) << ", " << e.shirt << ", '" << e.letter << "', "
                << (e.assigned ? "true" : "false") << "},\n";
            ++count;
        }
    }
    out << "};\n\n";
    out << "// Teams by ascending id: id, name, colour, category, roster.\n";
    out << "constexpr TeamRow ROWS[] = {\n";
    for (size_t i = 0; i < by_id.size(); ++i) {
        const Team* t = by_id[i];
        // The roster is written as a pointer into ENTRIES and a length, so ENTRIES must come
        // earlier in the output and both loops must follow by_id.
        out << "    {" << t->id << ", " << quoted(t->name) << ", " << quoted(t->colour) << ", " << t->category
            << ", {ENTRIES + " << first[i] << ", " << t->roster.size() << "}},\n";
    }
    out << "};\n\n";
    out << "// Team ids of categories 1 to 16 in display order.\n";
    for (int c = 1; c <= 16; ++c) {
        out << "constexpr int GROUP_" << c << "[] = {";
        // The separator goes before each id but the first, which avoids a trailing comma.
        for (size_t k = 0; k < groups[c].size(); ++k) out << (k ? ", " : "") << groups[c][k];
        out << "};\n";
    }
    out << "\n// Entrants of the continental tournaments; groups are consecutive fours.\n";
    for (int cup = 0; cup < 3; ++cup) {
        out << "constexpr int CUP_" << cup << "[] = {";
        for (size_t k = 0; k < cups[cup].size(); ++k) out << (k ? ", " : "") << cups[cup][k];
        out << "};\n";
    }
    out << "\n// Kit table by ascending team id: home and away rows of shirt, accent, sleeve, shorts, "
           "socks, motif.\n";
    out << "constexpr TeamKits KITS[] = {\n";
    for (const Team* t : by_id) {
        out << "    {" << t->id << ", {{";
        for (int v = 0; v < 2; ++v) {
            out << (v ? ", " : "") << "{";
            for (int k = 0; k < 5; ++k) out << quoted(t->kits[v][k]) << ", ";
            out << "'" << t->motifs[v] << "'}";
        }
        out << "}}},\n";
    }
    out << "};\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    return zarvo::tools::write_table("make_football_data", argc, argv, generate());
}
