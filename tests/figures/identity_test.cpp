/*
 * Checks how a person id plus optional choices becomes an appearance profile, and how the packed
 * look table feeds it. The early tests probe single ids: the hero, the referee, wrapped or
 * unusable choices, and faces that give negative serials. The table tests then tie designed squads
 * to profiles through two encodings used throughout: a squad member's id is 50000 + team * 32 +
 * slot, and a packed look is style * 32 + face. Last, one hash over many profiles catches drift
 * that the range checks would let through, and the committed table is compared with its
 * generator's output. The tests share helpers but no state, so they can run in any order.
 */
#include "figures/identity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>

#include "club/football_data.h"
#include "figures/appearance_map.h"
#include "../base/generated_table.h"

namespace zarvo {
namespace {

using P = AppearancePrefs;

// Spells out an absent choice inside a braced prefs list. Absent differs from 0, which is itself a
// valid face, style, dye or beard.
std::optional<int> none() {
    return std::nullopt;
}

// Adds one for each weight that differs from zero. Two scan slots falling on the same index would
// therefore lower the count, which is how the callers notice a collision.
int nonzero_weights(const FaceProfile& f) {
    int n = 0;
    for (float w : f.weights) n += w != 0;
    return n;
}

// Compares within float rounding, since both sides are floats in a Color. Alpha is not compared.
void expect_color(Color c, std::string_view hex) {
    const Color want = Color::hex(hex);
    EXPECT_FLOAT_EQ(c.r, want.r);
    EXPECT_FLOAT_EQ(c.g, want.g);
    EXPECT_FLOAT_EQ(c.b, want.b);
}

// The fixed look of the hero, person 10, that a face choice other than his own keeps.
void expect_look_ten(const AppearanceProfile& p) {
    EXPECT_EQ(p.look_id, 10);
    // Together with the check on slot 7 this proves that every other slot is zero.
    EXPECT_EQ(nonzero_weights(p.face), 1);
    EXPECT_FLOAT_EQ(p.face.weights[7], 0.82f);  // scan slot 7: morph target 36
    EXPECT_EQ(Identity::SCAN_SLOTS[7], 36);
    EXPECT_EQ(p.face.surface, 5);
    EXPECT_EQ(p.face.shape, (std::array<float, 2>{0.34f, 0.22f}));
    EXPECT_EQ(p.face.detail, (Vec4{0, 0.29f, 0.025f, 0.317f}));
    EXPECT_FLOAT_EQ(p.face.spacing, 0.31f);
    expect_color(p.iris, "37251e");
    EXPECT_EQ(p.beard, 5);
}

TEST(Identity, EdgeCasesOfTheProfile) {
    struct Case {
        int64_t id;
        P opts;
        int face, style, beard;
        std::string_view cut;
    };
    // The last row shows the three wraps: face -1 becomes 31 (of 32), style 18 becomes 0 (of 18)
    // and beard 6 becomes 0 (of 6). The absent dye between them keeps its own meaning and is not
    // wrapped.
    const Case cases[] = {
        {50000, {}, 16, 0, 2, "Coils"},     // the referee: team 0 is fictional, no LOOKS entry
        {10, {}, 10, 10, 5, "Waves"},       // the hero
        {11, {}, 16, 6, 5, "Knot"},         // club 0, squad index 11: serial 176
        {10000, {}, 16, 7, 4, "short01"},   // a bought player
        {10000, {-1, 18, none(), 6}, 31, 0, 0, "Coils"},  // choices wrap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const AppearanceProfile p = Identity::profile(c.id, c.opts);
        EXPECT_EQ(p.id, c.id);
        EXPECT_EQ(p.index, c.face);
        EXPECT_EQ(p.style, c.style);
        EXPECT_EQ(p.beard, c.beard);
        EXPECT_EQ(p.cut, c.cut);
        // Marks are looked up by face and sculpt by style, so reordering either table changes
        // people's looks even when their indices stay the same.
        EXPECT_EQ(p.marks, Identity::MARKS[static_cast<size_t>(c.face)]);
        EXPECT_EQ(p.sculpt, Identity::SCULPT[static_cast<size_t>(c.style)]);
        // No row chooses a dye, and -1 is the value for undyed hair.
        EXPECT_EQ(p.dye, -1);
        EXPECT_GE(p.tone, 0.0f);
        EXPECT_LE(p.tone, 1.0f);
        EXPECT_GE(p.bulk, 0.979f);
        EXPECT_LE(p.bulk, 1.048f);
        EXPECT_GE(p.height, 0.968f);
        EXPECT_LE(p.height, 1.04f);
    }
    EXPECT_EQ(Identity::LABELS[0], "Rizos");
    EXPECT_EQ(Identity::BEARD_NAMES[2], "Perilla");

    const AppearanceProfile hero = Identity::profile(10);
    EXPECT_TRUE(hero.hero);
    EXPECT_FLOAT_EQ(hero.tone, 0.295f);
    expect_color(hero.hue, "211d1c");
    EXPECT_EQ(hero.shape, (std::array<float, 5>{0.05f, -0.12f, 0.12f, 0.27f, 0.22f}));
    expect_look_ten(hero);

    // Another face drops the hero's own colouring but keeps look id 10's fixed record.
    const AppearanceProfile other = Identity::profile(10, {3, none(), none(), none()});
    // The hero flag needs both id 10 and face 10; the id alone is not enough.
    EXPECT_FALSE(other.hero);
    EXPECT_EQ(other.index, 3);
    EXPECT_NE(other.shape, hero.shape);
    EXPECT_NE(other.tone, 0.295f);
    expect_look_ten(other);
    // Choosing his own face keeps the hero.
    EXPECT_TRUE(Identity::profile(10, {10, none(), none(), none()}).hero);
}

TEST(Identity, DyesWrapAndOverrideOnlyTheHairColour) {
    struct Case {
        int choice, dye;
    };
    // Dyes run in a cycle of nine, -1 to 7, so the wrap is (choice + 1) mod 9 - 1 with a
    // non-negative remainder. Choice 8 gives 9 mod 9 - 1 = -1, and choice -2 gives 8 - 1 = 7.
    for (const Case c : {Case{8, -1}, Case{-2, 7}, Case{-1, -1}, Case{0, 0}, Case{7, 7}, Case{17, -1}}) {
        const AppearanceProfile p = Identity::profile(10, {none(), none(), c.choice, none()});
        EXPECT_EQ(p.dye, c.dye) << c.choice;
    }
    // The dye overrides the hero's fixed colour, and a choice never shifts a draw.
    for (int64_t id : {int64_t{0}, int64_t{10}, int64_t{11}, int64_t{351}, int64_t{10000}, int64_t{50000},
                       int64_t{50000 + 100 * 32 + 3}}) {
        SCOPED_TRACE(id);
        AppearanceProfile dyed = Identity::profile(id, {none(), none(), 3, none()});
        const AppearanceProfile plain = Identity::profile(id);
        EXPECT_EQ(dyed.dye, 3);
        expect_color(dyed.hue, Identity::DYES[3]);
        // The two fields a dye may change are put back first, so the comparison of whole profiles
        // fails if anything else moved.
        dyed.dye = plain.dye;
        dyed.hue = plain.hue;
        EXPECT_EQ(dyed, plain);
    }
}

TEST(Identity, BeardChoicesAndFaceSerials) {
    // A face choice without a beard choice: the beard name follows the serial (10000: 4),
    // the triple the face serial, scaled.
    const AppearanceProfile chosen = Identity::profile(10000, {0, none(), none(), none()});
    EXPECT_EQ(chosen.beard, 4);
    // A beard choice sets both, with the triple unscaled; beard 0 means no stubble.
    for (int b = 0; b < 6; ++b) {
        // Face 0 stays fixed while the beard varies, so a difference between rounds comes from the
        // beard choice alone.
        const AppearanceProfile p = Identity::profile(10000, {0, none(), none(), b});
        EXPECT_EQ(p.beard, b);
        EXPECT_EQ(p.face.beard, Identity::BEARDS[static_cast<size_t>(b)]);
        if (b == 0) {
            EXPECT_EQ(p.stubble, 0.0f);
        } else {
            EXPECT_GT(p.stubble, 0.0f);
        }
    }
    // Faces chosen below the default give negative face serials: remainders stay in range
    // and the three scan slots stay distinct.
    for (int64_t id : {int64_t{0}, int64_t{10000}, int64_t{50000}, int64_t{300}}) {
        for (int face = 0; face < 32; ++face) {
            const AppearanceProfile p = Identity::profile(id, {face, none(), none(), none()});
            EXPECT_EQ(p.index, face);
            EXPECT_GE(p.face.surface, 0);
            EXPECT_LT(p.face.surface, 8);
            // The sign flip makes one line serve both cases: with beard 0 the stubble must not be
            // above zero, otherwise it must not be below it.
            EXPECT_GE(p.stubble * (p.beard == 0 ? -1 : 1), 0.0f);
            const int n = nonzero_weights(p.face);
            // Of the four ids only 0 is under 32, so it alone may carry a single weight. The
            // others need three, and two would mean that a pair of slots coincided.
            EXPECT_TRUE(n == 3 || (n == 1 && id < 32)) << id << " face " << face;
            float sum = 0;
            for (float w : p.face.weights) sum += w;
            if (n == 3) {
                // The small margin absorbs rounding from adding the float weights.
                EXPECT_GE(sum, 0.71f - 1e-5f);
                EXPECT_LE(sum, 0.95f + 1e-5f);
            }
            // The partner lies in the face's group and on the same atlas.
            const int partner = p.face.tile[0] + 4 * p.face.tile[1] + 16 * (face / 16);
            // Tiles are a column and a row in a 4 x 4 atlas of 16 faces, so the face's own atlas
            // supplies the last term. For face 20, tile {1, 2} means partner 1 + 8 + 16 = 25.
            EXPECT_NE(partner, face);
            EXPECT_EQ(Identity::GROUP_OF[static_cast<size_t>(partner)], Identity::GROUP_OF[static_cast<size_t>(face)]);
            EXPECT_EQ(p.face.marks, Identity::MARKS[static_cast<size_t>(partner)]);
        }
    }
    // Beard 0 always gives stubble 0, for every person.
    for (int64_t id = 0; id < 352; ++id) {
        const AppearanceProfile p = Identity::profile(id);
        if (p.beard == 0) {
            EXPECT_EQ(p.stubble, 0.0f) << id;
        }
    }
}

TEST(Identity, SavedChoicesAreWholeNumbersWrappedFirst) {
    Dict d;
    d[DictKey(std::string("face"))] = Value(-1.9);           // truncates to -1 -> 31
    d[DictKey(std::string("style"))] = Value(int64_t{9223372036854775807});  // wrapped, no overflow
    d[DictKey(std::string("dye"))] = Value(std::numeric_limits<double>::quiet_NaN());  // absent
    d[DictKey(std::string("beard"))] = Value(1e300);        // beyond 64 bits: absent
    const AppearancePrefs p = Identity::prefs_from(Value(d));
    EXPECT_EQ(p.face, 31);
    // The remainder is 7. It has to be taken in 64 bits, because narrowing to int first would lose
    // the value.
    EXPECT_EQ(p.style, static_cast<int>(9223372036854775807LL % 18));
    EXPECT_FALSE(p.dye.has_value());
    EXPECT_FALSE(p.beard.has_value());

    Dict e;
    // The lowest 64-bit integer has no positive counterpart, so a wrap that negates it or
    // subtracts from it overflows. Only the range of the result is checked.
    e[DictKey(std::string("dye"))] = Value(int64_t{-9223372036854775807LL - 1});
    e[DictKey(std::string("beard"))] = Value(std::numeric_limits<double>::infinity());
    e[DictKey(std::string("face"))] = Value("x");
    const AppearancePrefs q = Identity::prefs_from(Value(e));
    ASSERT_TRUE(q.dye.has_value());
    EXPECT_GE(*q.dye, -1);
    EXPECT_LE(*q.dye, 7);
    EXPECT_FALSE(q.beard.has_value());
    EXPECT_FALSE(q.face.has_value());
    // A saved value that is not a dictionary gives the same prefs as having saved nothing.
    EXPECT_EQ(Identity::prefs_from(Value(int64_t{3})), AppearancePrefs{});
}

TEST(AppearanceMap, InvariantsOfSameAndLooks) {
    const auto teams = AppearanceMap::looks();
    ASSERT_EQ(teams.size(), 258u);
    std::set<int> faces, styles;
    // Indexed by squad length, so 27 entries cover lengths 0 to 26.
    int sizes[27] = {};
    int nations = 0;
    for (const auto& t : teams) {
        // A null row has to stop the test here, as the next check dereferences it.
        const TeamRow* row = Atlas::teams(t.id);
        ASSERT_NE(row, nullptr) << t.id;
        EXPECT_EQ(t.looks.size(), row->roster.size()) << t.id;
        if (t.id >= 100 && t.id <= 115) {
            ++nations;
            EXPECT_EQ(t.looks.size(), 26u);
        } else {
            ++sizes[t.looks.size()];
        }
        for (int16_t p : t.looks) {
            // 576 is 18 styles times 32 faces. A packed 37, for instance, is style 37 / 32 = 1 and
            // face 37 % 32 = 5.
            ASSERT_GE(p, 0);
            ASSERT_LT(p, 576);
            faces.insert(p % 32);
            styles.insert(p / 32);
        }
    }
    EXPECT_EQ(nations, 16);
    // These counts add up to 242, which with the 16 nations makes all 258 teams, so no club has
    // another squad length.
    EXPECT_EQ(sizes[22], 239);
    EXPECT_EQ(sizes[20], 2);
    EXPECT_EQ(sizes[21], 1);
    EXPECT_EQ(faces.size(), 32u);
    EXPECT_EQ(styles.size(), 18u);

    const auto pairs = AppearanceMap::same();
    ASSERT_EQ(pairs.size(), 125u);
    std::set<int64_t> keys, values;
    for (const auto& [key, value] : pairs) {
        keys.insert(key);
        values.insert(value);
    }
    EXPECT_EQ(values.size(), 125u);
    for (const auto& [key, value] : pairs) {
        SCOPED_TRACE(key);
        // No value is also a key, so following a pair once reaches the final id and chains or
        // cycles cannot occur.
        EXPECT_FALSE(keys.count(value));
        // Undoes the id encoding: 53205 - 50000 = 3205, which is team 100, slot 5.
        const int64_t club = (key - 50000) / 32, slot = (key - 50000) % 32;
        const int64_t nation = (value - 50000) / 32, nslot = (value - 50000) % 32;
        EXPECT_GT(club, 115);
        EXPECT_GE(nation, 100);
        EXPECT_LE(nation, 112);
        EXPECT_LT(nslot, 26);
        // Must stop the test on failure, because the slot indexes the club's looks just below.
        ASSERT_LT(slot, static_cast<int64_t>(AppearanceMap::looks(club).size()));
        EXPECT_EQ(AppearanceMap::looks(club)[static_cast<size_t>(slot)],
                  AppearanceMap::looks(nation)[static_cast<size_t>(nslot)]);
        EXPECT_EQ(Identity::look_key(key), value);
        // Both ids of a pair give the same profile apart from the id.
        AppearanceProfile a = Identity::profile(key), b = Identity::profile(value);
        // Only the id is levelled. The look id stays in the comparison, so both people must
        // resolve to the same one.
        a.id = b.id;
        EXPECT_EQ(a, b);
    }
    // A designed slot gives its packed look.
    const AppearanceProfile p = Identity::profile(50000 + 100 * 32 + 5);
    const int packed = AppearanceMap::looks(100)[5];
    EXPECT_EQ(p.index, packed % 32);
    EXPECT_EQ(p.style, packed / 32);
}

// Mixes bytes into a running hash, xor first and then multiply, with unsigned wraparound. The
// result feeds the next call, so the order of the data counts.
uint64_t fnv(uint64_t h, const void* data, size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ULL;
    return h;
}

// Feeds a profile in field by field, so struct padding never enters the hash. Integers and flags
// are widened to 64 bits, while floats go in as raw bytes, so even a last-bit change or a swap of
// 0 for -0 shows. The field order is part of the pinned value, and a new profile field goes
// unnoticed until it is added here.
uint64_t hash_profile(uint64_t h, const AppearanceProfile& p) {
    auto f = [&](float x) { h = fnv(h, &x, sizeof x); };
    auto i = [&](int64_t x) { h = fnv(h, &x, sizeof x); };
    auto v = [&](Vec4 x) { f(x.x), f(x.y), f(x.z), f(x.w); };
    auto c = [&](Color x) { f(x.r), f(x.g), f(x.b), f(x.a); };
    i(p.id), i(p.hero), i(p.look_id), i(p.style), v(p.sculpt), c(p.iris), i(p.dye), i(p.beard);
    for (float w : p.face.weights) f(w);
    i(p.face.surface), f(p.face.shape[0]), f(p.face.shape[1]);
    for (float b : p.face.beard) f(b);
    f(p.face.spacing), v(p.face.detail), v(p.face.marks), i(p.face.tile[0]), i(p.face.tile[1]);
    i(p.index), v(p.marks), f(p.tone);
    h = fnv(h, p.cut.data(), p.cut.size());
    c(p.hue);
    for (float s : p.shape) f(s);
    f(p.stubble), f(p.bulk), f(p.height), v(p.groom);
    return h;
}

TEST(Identity, PinnedHashOfTheProfiles) {
    uint64_t h = 1469598103934665603ULL;
    for (int64_t id = 0; id < 352; ++id) h = hash_profile(h, Identity::profile(id));
    h = hash_profile(h, Identity::profile(10000));
    h = hash_profile(h, Identity::profile(50000));
    // Walks the teams in table order, so reordering the table changes the hash even if every
    // profile stays the same.
    for (const auto& t : AppearanceMap::looks())
        for (size_t s = 0; s < t.looks.size(); ++s) h = hash_profile(h, Identity::profile(50000 + t.id * 32LL + static_cast<int64_t>(s)));
    // An intended change to any hashed profile needs a new constant here. The hash tells only that
    // something changed, not which person or field.
    EXPECT_EQ(h, 7223248291411083585ULL);
}

TEST(AppearanceMap, CommittedTableMatchesTheGenerator) {
    // Runs the generator program and captures what it prints; without output there is nothing to
    // compare, so the test stops.
    const auto generated = testing::program_output(ZARVO_DATA_GENERATOR);
    ASSERT_TRUE(generated);
    // Comparing inside EXPECT_TRUE keeps a failure to the short message, where EXPECT_EQ would
    // print both tables.
    EXPECT_TRUE(*generated == testing::file_bytes(ZARVO_DATA_FILE)) << "data/appearance_map.inc is stale: run make_appearance_map";
}

}  // namespace
}  // namespace zarvo
