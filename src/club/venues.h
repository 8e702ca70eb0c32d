#pragma once
// The sixteen venues: names, stand rows, time of day, roof, mowing pattern and colours.
// A stateless table; every lookup takes a venue id 0..15 (ids outside clamp to the range).
#include <array>
#include <string>
#include <string_view>

namespace zarvo {

// A colour with components 0..1.
struct VenueColour {
    float r = 0, g = 0, b = 0;
    bool operator==(const VenueColour&) const = default;
};

// One row of the table, by position in the data: stand rows, light (0 day, 1 sunset,
// 2 night), roof kind (0 none, 1 straight, 2 stepped, 3 arched), mowing cut 0..3,
// turf and accent colours as six hexadecimal digits.
struct VenueRow {
    int rows;
    int light;
    int roof;
    int cut;
    std::string_view turf;
    std::string_view accent;
};

// The description of one venue; a fresh value per call.
struct VenueInfo {
    int rows = 0;
    int light = 0;
    int roof = 0;
    int cut = 0;
    VenueColour turf;
    VenueColour accent;
    bool night = false;   // light == 2
    bool sunset = false;  // light == 1
    bool operator==(const VenueInfo&) const = default;
};

struct Venues {
    static constexpr int COUNT = 16;
    static const std::array<std::string_view, COUNT> NAMES;
    static const std::array<std::string_view, 3> TIMES;  // by light value
    static const std::array<std::string_view, 4> ROOFS;  // by roof kind; kind 0 is never worded
    static const std::array<VenueRow, COUNT> BLOCKS;

    static VenueInfo info(int id);
    // "<time of day>   ·   Sin cubierta" or "...   ·   Cubierta <roof word in lower case>".
    static std::string caption(int id);
    // Extra height in metres of a roof panel centred at x (-1 one end, +1 the other).
    static double roof_lift(int kind, double x);
    // "rrggbb" to components 0..1; malformed text gives black.
    static VenueColour parse_colour(std::string_view hex);
};

}  // namespace zarvo
