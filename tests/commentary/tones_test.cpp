#include "commentary/tones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace zarvo;

TEST(Tones, CountsLimitsAndShapes) {
    Rng rng(7);
    const int expected[] = {3969, 1984, 1764, 3528, 1323, 3969, 5512};
    size_t total = 0;
    for (size_t k = 0; k < Tones::TABLE.size(); ++k) {
        const ToneSpec& row = Tones::TABLE[k];
        const std::vector<int16_t> s = Tones::make(row, rng);
        EXPECT_EQ(int(s.size()), expected[k]) << row.id;
        total += s.size();
        int peak = 0;
        for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
        EXPECT_LT(peak, 32767) << row.id;
        EXPECT_GT(peak, 1000) << row.id;  // it sounds
        if (row.id == 2080) {
            EXPECT_LE(peak, 6034);
        }
        if (row.wave == Tones::PLAIN) {
            EXPECT_EQ(s[0], 0);  // sin(0) at the start, a fading ramp
        }
    }
    EXPECT_LT(total, size_t(Tones::RATE));  // one second of audio for the seven in all
    // The whistle and the plain tones are the same every run; the thuds carry noise.
    Rng a(1), b(2);
    EXPECT_EQ(Tones::make(Tones::TABLE[6], a), Tones::make(Tones::TABLE[6], b));
    EXPECT_NE(Tones::make(Tones::TABLE[0], a), Tones::make(Tones::TABLE[0], b));
}
