/*
 * Pins the fixed venue table and the functions that read it. caption and info go by venue id,
 * roof_lift turns a kind of roof and a position x into a lift, and parse_colour turns six hex
 * digits into colour channels. The tests share no state.
 */
#include "club/venues.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(Venues, CaptionsForEveryVenue) {
    const char* expected[Venues::COUNT] = {
        "Día   ·   Sin cubierta",          "Día   ·   Cubierta recta",
        "Día   ·   Cubierta recta",        "Noche   ·   Cubierta recta",
        "Día   ·   Sin cubierta",          "Atardecer   ·   Cubierta en arco",
        "Noche   ·   Cubierta escalonada", "Atardecer   ·   Sin cubierta",
        "Día   ·   Cubierta escalonada",   "Noche   ·   Cubierta en arco",
        "Día   ·   Cubierta en arco",      "Atardecer   ·   Cubierta recta",
        "Noche   ·   Cubierta escalonada", "Atardecer   ·   Cubierta escalonada",
        "Día   ·   Sin cubierta",          "Noche   ·   Cubierta en arco",
    };
    for (int id = 0; id < Venues::COUNT; ++id) EXPECT_EQ(Venues::caption(id), expected[id]) << id;
    // The separator is three blanks, U+00B7 in UTF-8, three blanks.
    EXPECT_NE(Venues::caption(0).find("   \xC2\xB7   "), std::string::npos);
}

TEST(Venues, InfoFlagsAndColours) {
    const VenueInfo night = Venues::info(3);
    EXPECT_EQ(night.rows, 21);
    EXPECT_TRUE(night.night);
    EXPECT_FALSE(night.sunset);
    EXPECT_TRUE(Venues::info(7).sunset);
    EXPECT_FALSE(Venues::info(7).night);
    const VenueInfo day = Venues::info(0);
    EXPECT_FALSE(day.night || day.sunset);
    // The accent is ef642e with each channel divided by 255, so 0xef = 239 gives about 0.937.
    EXPECT_FLOAT_EQ(day.accent.r, 0xef / 255.0f);
    EXPECT_FLOAT_EQ(day.accent.g, 0x64 / 255.0f);
    EXPECT_FLOAT_EQ(day.accent.b, 0x2e / 255.0f);
    EXPECT_EQ(Venues::info(15).cut, 2);
    EXPECT_EQ(Venues::NAMES[8], "Parque del Café");
    EXPECT_EQ(Venues::BLOCKS[12].light, 2);
}

TEST(Venues, InfoIsAFreshValue) {
    VenueInfo a = Venues::info(5);
    const VenueInfo b = Venues::info(5);
    EXPECT_EQ(a, b);
    // A change to one returned value must not reach what later calls return.
    a.rows = 99;
    EXPECT_EQ(Venues::info(5).rows, 17);
}

TEST(Venues, RoofLiftEdges) {
    struct Case {
        int kind;
        double x;
        double lift;
    };
    // Kind 2 goes in steps, the same on both sides: 1.6 at 0.4, 0.74 from 0.42 to 0.71, then 0 at
    // 0.72. Kind 3 follows 2.6 * (1 - x * x), so 0.5 gives 2.6 * 0.75 = 1.95. Kinds 0 and 1 give
    // 0.
    const Case cases[] = {
        {2, 0.4, 1.6}, {2, -0.4, 1.6}, {2, 0.42, 0.74}, {2, 0.71, 0.74}, {2, 0.72, 0.0},
        {2, 0.8, 0.0}, {3, 0.5, 1.95}, {3, 0.0, 2.6},   {3, 1.0, 0.0},   {3, -1.0, 0.0},
        {1, 0.0, 0.0}, {1, 0.9, 0.0},  {0, 0.3, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Venues::roof_lift(c.kind, c.x), c.lift) << c.kind << " " << c.x;
}

TEST(Venues, MalformedColourIsBlack) {
    // First too short, then the right length with letters that are not hex; both give the default
    // colour.
    EXPECT_EQ(Venues::parse_colour("12345"), VenueColour{});
    EXPECT_EQ(Venues::parse_colour("zz0000"), VenueColour{});
    EXPECT_FLOAT_EQ(Venues::parse_colour("FF0000").r, 1.0f);
}

}  // namespace
}  // namespace zarvo
