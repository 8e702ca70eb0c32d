/*
 * Checks the commentary bank as data, with no audio or match running. One test walks every entry
 * for unique keys, caption form and fixed totals; the others look keys up through bank_lines and
 * compare the lines with expected counts, the club and surname tables, or the score built into the
 * key. The tests share only constant tables, so their order does not matter.
 */
#include "commentary/lines.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "base/utf8.h"
#include "club/squads.h"

using namespace zarvo;

TEST(Bank, KeysLinesAndLengths) {
    size_t lines = 0;
    std::set<std::string> keys;
    for (const BankEntry& e : BANK) {
        // insert reports false in second when the key is already in the set.
        EXPECT_TRUE(keys.insert(e.key).second) << "duplicate " << e.key;
        ASSERT_FALSE(e.lines.empty()) << e.key;
        for (const std::string& l : e.lines) {
            // Length is taken with utf8_length because a byte count would charge two for each ¡ or
            // accented vowel.
            const size_t n = utf8_length(l);
            EXPECT_GE(n, 6u) << e.key << ": " << l;
            EXPECT_LE(n, 78u) << e.key << ": " << l;
            EXPECT_EQ(l.find('<'), std::string::npos) << "placeholder in " << e.key;
            // A caption is a sentence: it closes with its punctuation.
            const char last = l.empty() ? ' ' : l.back();
            EXPECT_TRUE(last == '.' || last == '!' || last == '?') << e.key << ": " << l;
        }
        lines += e.lines.size();
        // Compares addresses, so the lookup must hand back this entry's own vector and not an
        // equal one elsewhere.
        EXPECT_EQ(bank_lines(e.key), &e.lines);
    }
    // Exact totals: adding or removing a key or a line means updating these two numbers.
    EXPECT_EQ(BANK.size(), 225u);
    EXPECT_EQ(lines, 386u);
    EXPECT_EQ(bank_lines("score31"), nullptr);  // 3-1 has no score line
    ASSERT_NE(bank_lines("score00"), nullptr);
    EXPECT_EQ(bank_lines("score00")->size(), 2u);
    EXPECT_EQ(bank_lines("touch@50000"), nullptr);  // name keys are not bank keys
}

TEST(Bank, CountsFollowTheKeyList) {
    const std::pair<const char*, size_t> cases[] = {
        {"start", 3}, {"pass", 5},   {"through", 4}, {"catch", 4},   {"half", 1},    {"extra", 1},
        {"a_pass", 3}, {"a_home_shots", 1}, {"a_finish", 3}, {"score10", 1}, {"song_finish", 1},
        {"touch22_", 2}, {"scorer0_", 1}, {"team15_", 2}, {"ofclub3_", 1}, {"treble", 2}, {"ht_pen", 1},
        {"a_ht_goals", 1}, {"tl_play_a", 1}, {"a_tl_play_b", 1}, {"a_tl_end_a", 1}, {"tl_end_f", 1},
    };
    for (const auto& [key, count] : cases) {
        ASSERT_NE(bank_lines(key), nullptr) << key;
        EXPECT_EQ(bank_lines(key)->size(), count) << key;
    }
}

TEST(Bank, NameLinesCarryTheirNames) {
    // The number in a key is an index into the table, so touch0_ must say LAST[0]. Reordering the
    // table without the bank fails here.
    for (size_t i = 0; i < Squads::LAST.size(); ++i) {
        for (const char* prefix : {"touch", "scorer"}) {
            const auto* lines = bank_lines(prefix + std::to_string(i) + "_");
            ASSERT_NE(lines, nullptr);
            for (const std::string& l : *lines) EXPECT_NE(l.find(Squads::LAST[i]), std::string::npos) << l;
        }
    }
    for (size_t i = 0; i < Squads::NAMES.size(); ++i) {
        for (const char* prefix : {"team", "ofclub"}) {
            const auto* lines = bank_lines(prefix + std::to_string(i) + "_");
            ASSERT_NE(lines, nullptr);
            for (const std::string& l : *lines) EXPECT_NE(l.find(Squads::NAMES[i]), std::string::npos) << l;
        }
    }
    for (const BankEntry& e : BANK) {
        // Matches tl_ anywhere in the key, which takes in a_tl_end_a as well as tl_play_a.
        if (e.key.find("tl_") == std::string::npos) continue;
        for (const std::string& l : e.lines) EXPECT_NE(l.find("Teluvia"), std::string::npos) << e.key;
    }
}

TEST(Bank, ScoreLinesSayTheirScore) {
    static const char* const WORDS[] = {"cero", "uno", "dos"};
    for (int home = 0; home <= 2; ++home) {
        for (int away = 0; away <= 2; ++away) {
            const auto* lines = bank_lines("score" + std::to_string(home) + std::to_string(away));
            // Scores without a line of their own are allowed and skipped.
            if (!lines) continue;
            for (std::string l : *lines) {
                // The cast matters: the UTF-8 bytes of accented letters can be negative as char,
                // and tolower is undefined for such values.
                for (char& c : l) c = char(std::tolower(static_cast<unsigned char>(c)));
                // Both numbers in words, or the 0-0 said as no goals; a winner named only when there is one.
                const bool nil = home == 0 && away == 0 && l.find("sin goles") != std::string::npos;
                // For score21 the line must contain both "dos" and "uno".
                EXPECT_TRUE(nil || (l.find(WORDS[home]) != std::string::npos && l.find(WORDS[away]) != std::string::npos))
                    << l;
                // Equality tests both directions: at 1-0 "local" must appear and "visita" must
                // not, and at 1-1 neither may.
                EXPECT_EQ(l.find("local") != std::string::npos, home > away) << l;
                EXPECT_EQ(l.find("visita") != std::string::npos, away > home) << l;
            }
        }
    }
}
