/*
 * Describes venues from a constant table: an id is clamped, its row picked, and the row expanded
 * into numbers and colours or into a Spanish caption. The light and roof columns double as
 * unchecked indexes into the word tables, so a row must keep light in 0..2 and roof in 0..3.
 * Colour parsing and the roof profile do not depend on a venue id.
 */
#include "club/venues.h"

#include <cmath>

namespace zarvo {

const std::array<std::string_view, Venues::COUNT> Venues::NAMES = {
    "La Esquina",    "Río Claro",       "Alto del Sol",    "Bahía Central", "Valle Verde", "Puerto Dorado",
    "Sierra Azul",   "El Mirador",      "Parque del Café", "Luz del Norte", "Costa Brava", "La Sabana",
    "Metropolitano", "Nuevo Horizonte", "Jardín del Sur",  "La Fortaleza",
};

const std::array<std::string_view, 3> Venues::TIMES = {"Día", "Atardecer", "Noche"};

const std::array<std::string_view, 4> Venues::ROOFS = {"", "Recta", "Escalonada", "En arco"};

const std::array<VenueRow, Venues::COUNT> Venues::BLOCKS = {{
    {5, 0, 0, 0, "287544", "ef642e"},
    {13, 0, 1, 0, "36833a", "00c4ba"},
    {18, 0, 1, 1, "27793d", "6794ff"},
    {21, 2, 1, 0, "305e2d", "a766ff"},
    {12, 0, 0, 2, "277a49", "70d143"},
    {17, 1, 3, 3, "447739", "ffc34a"},
    {20, 2, 2, 2, "236343", "48aaff"},
    {15, 1, 0, 1, "348044", "ff6a44"},
    {14, 0, 2, 3, "347332", "e64545"},
    {19, 2, 3, 1, "296644", "74ebff"},
    {16, 0, 3, 0, "25804a", "00bb94"},
    {10, 1, 1, 2, "517d3c", "ecd58b"},
    {22, 2, 2, 3, "28673d", "f34a67"},
    {18, 1, 2, 0, "3b843f", "fd8838"},
    {11, 0, 0, 3, "328052", "75e38b"},
    {23, 2, 3, 2, "2d6736", "ffb129"},
}};

namespace {

// -3 becomes 0 and 20 becomes 15, so a table lookup stays in range for any int.
int clamp_id(int id) {
    return id < 0 ? 0 : (id >= Venues::COUNT ? Venues::COUNT - 1 : id);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

VenueColour Venues::parse_colour(std::string_view hex) {
    if (hex.size() != 6) return {};
    float c[3];
    for (int i = 0; i < 3; ++i) {
        const int hi = hex_digit(hex[2 * i]);
        const int lo = hex_digit(hex[2 * i + 1]);
        // One bad digit discards the whole colour, including components already read. A valid pair
        // "ef" is 14 * 16 + 15 = 239, or about 0.937.
        if (hi < 0 || lo < 0) return {};
        c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {c[0], c[1], c[2]};
}

VenueInfo Venues::info(int id) {
    const VenueRow& row = BLOCKS[clamp_id(id)];
    VenueInfo out;
    out.rows = row.rows;
    out.light = row.light;
    out.roof = row.roof;
    out.cut = row.cut;
    out.turf = parse_colour(row.turf);
    out.accent = parse_colour(row.accent);
    out.night = row.light == 2;
    out.sunset = row.light == 1;
    return out;
}

// Venue 3 has light 2 and roof 1, which gives "Noche", the separator and "Cubierta recta".
std::string Venues::caption(int id) {
    const VenueRow& row = BLOCKS[clamp_id(id)];
    std::string out(TIMES[row.light]);
    out += "   \u00b7   ";
    if (row.roof == 0) {
        out += "Sin cubierta";
    } else {
        // The roof words begin with an ASCII capital; the rest is already lower case.
        std::string word(ROOFS[row.roof]);
        for (char& c : word) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        out += "Cubierta ";
        out += word;
    }
    return out;
}

double Venues::roof_lift(int kind, double x) {
    const double a = std::fabs(x);
    // The steps are mirrored about the centre: x = -0.5 falls in the middle band, 0.74. At exactly
    // 0.42 that band already applies.
    if (kind == 2) return a < 0.42 ? 1.6 : (a < 0.72 ? 0.74 : 0.0);
    // A parabola, 2.6 at the centre and 0 at both ends; x = 0.5 gives 1.95.
    if (kind == 3) return 2.6 * (1.0 - x * x);
    return 0.0;
}

}  // namespace zarvo
