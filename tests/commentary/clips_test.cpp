// The recordings the build made: the bank's clips, the crowd, the name file and its table.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "club/football_data.h"
#include "commentary/lines.h"
#include "commentary/roster_names.h"
#include "engine/audio/audio_clip.h"
#include "narrator_rig.h"
#include "voice/voice_pipeline.h"

using namespace zarvo;
namespace fs = std::filesystem;

namespace {
const fs::path AUDIO = fs::path(ZARVO_PACKED_DIR) / "audio";
// A failed read becomes an empty string, so callers have to assert on the contents or on the
// decoded clip to notice a missing file.
std::string slurp(const fs::path& p) { return zarvo::tools::read_file(p.string()).value_or(""); }
// The loudest decoded sample: full scale means the decoder clamped a clipped peak.
int peak(const ClipRef& c) {
    int top = 0;
    // Widening to int first matters for the lowest sample: -32768 has no positive counterpart in
    // 16 bits, but here it gives 32768 and fails the callers' `< 32767` check.
    for (int16_t s : c->samples()) top = std::max(top, std::abs(int(s)));
    return top;
}
}  // namespace

TEST(Clips, EveryBankLineHasItsClipAndNothingElseIsThere) {
    // The two crowd recordings have no entry in BANK, so they are seeded by hand; every other
    // expected name is a bank key plus a zero-based line index, such as corner0.ogg.
    std::set<std::string> expected{"stands.ogg", "roar.ogg"};
    for (const BankEntry& e : BANK) {
        for (size_t i = 0; i < e.lines.size(); ++i) {
            const std::string name = e.key + std::to_string(i) + ".ogg";
            expected.insert(name);
            ClipRef c = decode_ogg(slurp(AUDIO / name), name);
            ASSERT_NE(c, nullptr) << name;
            EXPECT_EQ(c->rate(), 22050) << name;
            EXPECT_EQ(c->channels(), 1) << name;
            EXPECT_GT(c->length(), 0.3) << name;
            EXPECT_LT(peak(c), 32767) << name;
        }
    }
    std::set<std::string> found;
    for (const auto& f : fs::directory_iterator(AUDIO)) {
        // Only .ogg files count, which lets names.bin share the directory.
        if (f.path().extension() == ".ogg") found.insert(f.path().filename().string());
    }
    EXPECT_EQ(found, expected);
    EXPECT_EQ(found.size(), 386u + 2u);
    ClipRef bed = decode_ogg(slurp(AUDIO / "stands.ogg"));
    ClipRef roar = decode_ogg(slurp(AUDIO / "roar.ogg"));
    ASSERT_NE(bed, nullptr);
    ASSERT_NE(roar, nullptr);
    // Even at 48 kHz one sample lasts about 21 µs, so this tolerance does not forgive a single
    // sample too many or too few.
    EXPECT_NEAR(bed->length(), 8.0, 1e-6);  // a whole loop
    EXPECT_GT(roar->length(), 3.0);
    EXPECT_LT(peak(bed), 32767);
    EXPECT_LT(peak(roar), 32767);
}

// Checks run in two passes: from each squad player to a table row and its captions, then from each
// row to its bytes in names.bin. The equal totals at the end rule out rows that belong to no
// player.
TEST(Clips, TheRosterTableAndNameFile) {
    const std::string bin = slurp(AUDIO / "names.bin");
    ASSERT_FALSE(bin.empty());
    size_t rows = 0, database_players = 0;
    std::map<std::pair<int64_t, int64_t>, double> decoded;  // each distinct clip once
    for (const TeamRow& team : Atlas::rows()) {
        for (size_t k = 0; k < team.roster.size(); ++k) {
            ++database_players;
            // Slot 5 of team 3 has id 50000 + 96 + 5 = 50101. Ids stay distinct only while a
            // roster has at most 32 players; slot 32 would land on the next team's slot 0.
            const RosterNameRow* row = PLAYERS.find(50000 + int64_t(team.id) * 32 + int64_t(k));
            ASSERT_NE(row, nullptr) << team.name << " " << k;
            // The captions say the name's second word as a sentence: the surname alone, and
            // the call on the ball.
            const std::string name(team.roster[k].name);
            const size_t a = name.find(' ');
            ASSERT_NE(a, std::string::npos) << name;
            // For "Ana Solis Vega" the spaces are at 3 and 9, so 9 - 3 - 1 = 5 characters give
            // "Solis". With no second space the count becomes huge and substr stops at the end of
            // the name.
            const std::string surname = name.substr(a + 1, name.find(' ', a + 1) - a - 1);
            EXPECT_EQ(row->clips[0].caption, surname + ".");
            if (row->clip_count == 2) {
                EXPECT_EQ(row->clips[1].caption, "Ahí está " + surname + ".");
            }
            EXPECT_FALSE(row->surname.empty());
        }
    }
    for (const RosterNameEntry& e : PLAYERS.rows()) {
        ++rows;
        ASSERT_TRUE(e.row.size() == 4 || e.row.size() == 7) << e.person;
        for (int v = 0; v < e.row.clip_count; ++v) {
            const RosterNameClip& c = e.row.clips[size_t(v)];
            ASSERT_GE(c.length, 100) << e.person;
            // The bounds are asserted before the casts to size_t below, where a negative offset
            // would turn into a huge position and make substr throw.
            ASSERT_GE(c.offset, 0) << e.person;
            ASSERT_LE(c.offset + c.length, int64_t(bin.size())) << e.person;
            // Rows may point at the same bytes. The 0.0 is a placeholder that the first decode
            // replaces, and later rows reuse the stored length.
            auto [it, fresh] = decoded.emplace(std::make_pair(c.offset, c.length), 0.0);
            if (fresh) {
                ClipRef clip = decode_mp3(std::string_view(bin).substr(size_t(c.offset), size_t(c.length)));
                ASSERT_NE(clip, nullptr) << e.person;
                EXPECT_LT(peak(clip), 32767) << e.person;
                it->second = clip->length();
            }
            EXPECT_GT(it->second, 0.2) << e.person << " " << c.caption;
        }
    }
    EXPECT_EQ(rows, database_players);
    std::printf("names.bin: %zu bytes, %zu clips, %zu rows\n", bin.size(), decoded.size(), rows);
}

TEST(Clips, TheVoiceIsDeterministicAndCached) {
    const fs::path root = fs::path(::testing::TempDir()) / ("zarvo_voice_" + std::to_string(::getpid()));
    // Leftovers from an earlier process with the same pid would fill the cache and make the first
    // `fresh` check fail.
    fs::remove_all(root);
    const zarvo::tools::VoicePipeline a((root / "cache_a").string(), (root / "work").string());
    // A cache of its own keeps b from simply being handed the bytes a has stored.
    const zarvo::tools::VoicePipeline b((root / "cache_b").string(), (root / "work").string());
    bool fresh = false;
    for (auto format : {zarvo::tools::ClipFormat::OGG, zarvo::tools::ClipFormat::MP3}) {
        auto one = a.speak("¡Gol de Teluvia, qué momento!", format, &fresh);
        ASSERT_TRUE(one);
        EXPECT_TRUE(fresh);
        auto two = b.speak("¡Gol de Teluvia, qué momento!", format, &fresh);
        ASSERT_TRUE(two);
        EXPECT_EQ(*one, *two);  // two separate runs, the same bytes
        auto again = a.speak("¡Gol de Teluvia, qué momento!", format, &fresh);
        EXPECT_FALSE(fresh);  // from the cache
        EXPECT_EQ(*again, *one);
    }
    // A line that starts like an option is text, not a command-line switch.
    EXPECT_TRUE(a.speak("--version; rm -rf /", zarvo::tools::ClipFormat::OGG));
    fs::remove_all(root);
}

// Runs the clip tool again over the directory the build filled, so that build must have finished
// first.
TEST(Clips, ASecondBuildRegeneratesNothing) {
    struct stat before {};
    ASSERT_EQ(::stat((AUDIO / "corner0.ogg").c_str(), &before), 0);
    const std::string out = (fs::path(::testing::TempDir()) / "zarvo_voice_rerun.txt").string();
    ASSERT_TRUE(zarvo::tools::run_program({MAKE_VOICE_CLIPS, AUDIO.string()}, out));
    const std::string said = slurp(out);
    std::printf("%s", said.c_str());
    // The opening parenthesis is part of the search so that a count such as "10 spoken" does not
    // match.
    EXPECT_NE(said.find("(0 spoken"), std::string::npos) << said;
    struct stat after {};
    ASSERT_EQ(::stat((AUDIO / "corner0.ogg").c_str(), &after), 0);
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
    // The nanoseconds catch a rewrite that falls within the same second as the first one.
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}
