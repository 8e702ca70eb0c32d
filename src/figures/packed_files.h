#pragma once
// Readers of the two packaged files of the kit dressing, written by tools/images:
//
// assets/shields.bin, the crests: records from byte 0 to the end, no header, little-endian:
//   u32 team id, u32 byte length, then that many bytes of a PNG image.
// assets/letters.bin, the shirt letters: records from byte 0 to the end, no header:
//   u32 code point, u16 width, u16 height, then width x height bytes of 8-bit ink coverage
//   (rows from the top) only when both are non-zero; a zero-size record is 8 bytes and
//   defines no glyph. A glyph's box runs from the baseline up; its width is its advance.
//
// A damaged file (a record cut short: a header under 8 bytes, a crest length or glyph
// bytes past the end) keeps every complete record before the damage; the reader logs one
// line naming the file and the byte offset of the cut record and never reads past the end.
// Standard library only.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

// Where a reader reports damage: one line, no newline. The default writes to stderr.
using DamageLog = std::function<void(std::string_view line)>;
void log_to_stderr(std::string_view line);

// Reads up to `count` bytes at `offset` of an open file (fewer at its end).
using ReadAt = std::function<std::string(int64_t offset, size_t count)>;

struct CrestEntry {
    int64_t offset = 0;   // first byte of the PNG image in the file
    uint32_t length = 0;  // its byte length
};

struct CrestIndex {
    std::map<uint32_t, CrestEntry> entries;  // team id -> image; a repeated id keeps its last record
    bool damaged = false;                    // a record was cut short (logged)
};

// One pass over a crest file of `size` bytes, reading only the 8-byte headers and
// skipping the images. `name` is the file's name for the log line.
CrestIndex index_crests(std::string_view name, int64_t size, const ReadAt& read, const DamageLog& log = log_to_stderr);
// The same over a file held in memory.
CrestIndex index_crests(std::string_view name, std::string_view bytes, const DamageLog& log = log_to_stderr);

struct LetterGlyph {
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;  // width x height, rows from the top
};

struct LetterSet {
    std::map<char32_t, LetterGlyph> glyphs;  // a repeated code point keeps its last glyph
    bool damaged = false;
};

// Every glyph of a letter file held in memory.
LetterSet read_letters(std::string_view name, std::string_view bytes, const DamageLog& log = log_to_stderr);

// Writers, for the generators and the tests' fixtures.
void append_crest_record(std::string& out, uint32_t team, std::string_view png);
void append_letter_record(std::string& out, char32_t code_point, int width, int height,
                          const std::vector<uint8_t>& coverage);

}  // namespace zarvo
