// The crest and letter readers on small hand-made files: complete records, repeated
// keys, zero-size glyphs and every way a record can be cut short.
#include "figures/packed_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvo {
namespace {

// Builds record files in memory, cuts or extends their bytes, and compares what the two readers
// return with tables of cases. Both are held to the same contract: complete records before a cut
// are kept, the damaged flag is set, and a single log line names the file and the byte where the
// broken record starts. A later record replaces an earlier one with the same key. The crest reader
// fetches ranges through a callback, while the letter reader takes the whole file as one string.
std::string crest_file(std::initializer_list<std::pair<uint32_t, std::string>> records) {
    std::string out;
    for (const auto& [id, png] : records) append_crest_record(out, id, png);
    return out;
}

// The sink captures this object's address, so the object must stay in place and outlive the reader
// call.
struct Logged {
    std::vector<std::string> lines;
    DamageLog sink() {
        return [this](std::string_view l) { lines.emplace_back(l); };
    }
};

TEST(PackedFiles, CrestIndexKeepsCompleteRecordsAndReportsTheCut) {
    // Each record is an 8-byte header and its image: 8 + 3 and 8 + 5 make 24 bytes, the offset
    // expected for a cut after them.
    const std::string two = crest_file({{7, "abc"}, {9, "defgh"}});
    const std::string dup = crest_file({{7, "abc"}, {9, "de"}, {7, "XYZW"}});
    struct Case {
        const char* what;
        std::string bytes;
        size_t entries;
        bool damaged;
        int64_t cut_at;  // byte offset named in the log, -1 for none
    };
    // Strings with zero bytes are given explicit lengths, as a plain literal would end at the
    // first zero. cut_at is where the broken record begins, not where the bytes run out: the
    // ten-byte image cut to four still reports 24.
    const std::vector<Case> cases = {
        {"empty file", "", 0, false, -1},
        {"two records", two, 2, false, -1},
        {"header of 5 bytes after the records", two + std::string("\x01\x00\x00\x00\x02", 5), 2, true,
         int64_t(two.size())},
        {"length past the end", two + crest_file({{3, "0123456789"}}).substr(0, 8 + 4), 2, true,
         int64_t(two.size())},
        {"first header cut", std::string("\x07\x00\x00", 3), 0, true, 0},
        {"repeated id", dup, 2, false, -1},
    };
    for (const Case& c : cases) {
        Logged log;
        int64_t furthest = 0;
        const int64_t size = int64_t(c.bytes.size());
        const CrestIndex index = index_crests(
            "assets/shields.bin", size,
            [&](int64_t offset, size_t count) {
                // substr quietly shortens a range that crosses the end, so the requested end is
                // noted here to expose an overlong read.
                furthest = std::max(furthest, offset + int64_t(count));
                return c.bytes.substr(size_t(offset), count);
            },
            log.sink());
        EXPECT_EQ(index.entries.size(), c.entries) << c.what;
        EXPECT_EQ(index.damaged, c.damaged) << c.what;
        EXPECT_LE(furthest, size) << c.what << ": read past the end";
        if (c.cut_at >= 0) {
            // Fatal, because the next lines read the first log entry.
            ASSERT_EQ(log.lines.size(), 1u) << c.what;
            EXPECT_NE(log.lines[0].find("assets/shields.bin"), std::string::npos) << log.lines[0];
            EXPECT_NE(log.lines[0].find("byte " + std::to_string(c.cut_at)), std::string::npos) << log.lines[0];
        } else {
            EXPECT_TRUE(log.lines.empty()) << c.what;
        }
    }
    // Offsets point at the image bytes; the last record of a repeated id wins.
    const CrestIndex index = index_crests("x", dup, nullptr);
    // The records start at 0, 11 and 21, so id 7 must lead to the 4 bytes at offset 29, not to the
    // 3 at offset 8.
    const CrestEntry e7 = index.entries.at(7);
    EXPECT_EQ(dup.substr(size_t(e7.offset), e7.length), "XYZW");
    const CrestEntry e9 = index.entries.at(9);
    EXPECT_EQ(dup.substr(size_t(e9.offset), e9.length), "de");
}

TEST(PackedFiles, LetterSetKeepsCompleteGlyphsAndReportsTheCut) {
    std::string good;
    // One coverage byte per pixel: 2 by 3 takes six.
    append_letter_record(good, U'A', 2, 3, {1, 2, 3, 4, 5, 6});
    append_letter_record(good, U' ', 0, 0, {});   // 8 bytes, defines nothing
    append_letter_record(good, U'B', 5, 0, {});   // zero height: 8 bytes too
    append_letter_record(good, U'Ñ', 1, 1, {255});
    ASSERT_EQ(good.size(), size_t(8 + 6 + 8 + 8 + 8 + 1));
    std::string short_glyph = good;
    append_letter_record(short_glyph, U'C', 4, 4, std::vector<uint8_t>(16, 9));
    // Leaves the header of C intact with 15 of its 16 coverage bytes, so the cut shows only when
    // the length is checked against width times height.
    short_glyph.resize(short_glyph.size() - 1);
    std::string redefined = good;
    append_letter_record(redefined, U'A', 1, 1, {42});

    struct Case {
        const char* what;
        std::string bytes;
        size_t glyphs;
        bool damaged;
        int64_t cut_at;
    };
    // Two glyphs come from the four records, as the space and B have no area. The six zero bytes
    // are too short for a header; eight would read as a complete empty glyph.
    const std::vector<Case> cases = {
        {"complete", good, 2, false, -1},
        {"header of 6 bytes", good + std::string(6, '\0'), 2, true, int64_t(good.size())},
        {"coverage one byte short", short_glyph, 2, true, int64_t(good.size())},
        {"a later glyph replaces an earlier one", redefined, 2, false, -1},
    };
    for (const Case& c : cases) {
        Logged log;
        const LetterSet set = read_letters("assets/letters.bin", c.bytes, log.sink());
        EXPECT_EQ(set.glyphs.size(), c.glyphs) << c.what;
        EXPECT_EQ(set.damaged, c.damaged) << c.what;
        EXPECT_EQ(set.glyphs.count(U' '), 0u) << c.what;
        EXPECT_EQ(set.glyphs.count(U'B'), 0u) << c.what;
        if (c.cut_at >= 0) {
            ASSERT_EQ(log.lines.size(), 1u) << c.what;
            EXPECT_NE(log.lines[0].find("assets/letters.bin"), std::string::npos);
            EXPECT_NE(log.lines[0].find("byte " + std::to_string(c.cut_at)), std::string::npos) << log.lines[0];
        } else {
            EXPECT_TRUE(log.lines.empty()) << c.what;
        }
    }
    const LetterSet set = read_letters("x", good, nullptr);
    const LetterGlyph& a = set.glyphs.at(U'A');
    EXPECT_EQ(a.width, 2);
    EXPECT_EQ(a.height, 3);
    EXPECT_EQ(a.coverage, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(set.glyphs.at(U'Ñ').coverage, std::vector<uint8_t>{255});
    // A single byte of 42 shows that the later A replaces the whole glyph rather than overwriting
    // part of the old coverage.
    EXPECT_EQ(read_letters("x", redefined, nullptr).glyphs.at(U'A').coverage, std::vector<uint8_t>{42});
}

}  // namespace
}  // namespace zarvo
