/*
 * Walks the crest and letter records front to back, turning crest headers into file offsets and
 * letter records into owned coverage buffers, and writes the same layouts back out. Both readers
 * compare the bytes left with what a record claims before using them; on the first shortfall they
 * set the damaged flag, log through report and stop, since nothing marks where a next record would
 * start. The in-memory crest overload wraps its bytes as a ReadAt, so one loop serves both
 * sources.
 */
#include "figures/packed_files.h"

#include <cstdio>

namespace zarvo {

namespace {

// The casts to uint8_t keep a byte of 0x80 or more from sign-extending over the higher bits.
// Callers check beforehand that four bytes exist at `at`.
uint32_t u32_at(std::string_view b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

uint16_t u16_at(std::string_view b, size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}

void put_u16(std::string& out, uint16_t v) {
    out.push_back(char(v & 0xff));
    out.push_back(char(v >> 8));
}

void report(const DamageLog& log, std::string_view name, const char* what, int64_t offset) {
    if (!log) return;
    std::string line(name);
    line += ": ";
    line += what;
    line += " at byte " + std::to_string(offset) + "; the records before it are kept";
    log(line);
}

}  // namespace

void log_to_stderr(std::string_view line) {
    std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
}

CrestIndex index_crests(std::string_view name, int64_t size, const ReadAt& read, const DamageLog& log) {
    CrestIndex index;
    int64_t at = 0;
    while (at < size) {
        if (size - at < 8) {
            index.damaged = true;
            report(log, name, "crest record header cut short", at);
            break;
        }
        const std::string head = read(at, 8);
        if (head.size() < 8) {
            index.damaged = true;
            report(log, name, "crest record header unreadable", at);
            break;
        }
        const uint32_t team = u32_at(head, 0), length = u32_at(head, 4);
        // The comparison is made against the bytes left, so no sum can overflow. With a record at
        // 0 in a 20-byte file, a length of 12 fits and 13 is damage.
        if (int64_t(length) > size - at - 8) {
            index.damaged = true;
            report(log, name, "crest image runs past the end of the file", at);
            break;
        }
        index.entries[team] = {at + 8, length};
        at += 8 + int64_t(length);
    }
    return index;
}

CrestIndex index_crests(std::string_view name, std::string_view bytes, const DamageLog& log) {
    return index_crests(
        name, int64_t(bytes.size()),
        [bytes](int64_t offset, size_t count) {
            // substr throws for a start past the end, so that case returns an empty string, which
            // the loop takes as an unreadable header.
            if (offset < 0 || size_t(offset) >= bytes.size()) return std::string();
            return std::string(bytes.substr(size_t(offset), count));
        },
        log);
}

LetterSet read_letters(std::string_view name, std::string_view bytes, const DamageLog& log) {
    LetterSet set;
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < 8) {
            set.damaged = true;
            report(log, name, "letter record header cut short", int64_t(at));
            break;
        }
        const char32_t cp = char32_t(u32_at(bytes, at));
        const int w = u16_at(bytes, at + 4), h = u16_at(bytes, at + 6);
        if (w == 0 || h == 0) {  // defines nothing
            at += 8;
            continue;
        }
        const size_t count = size_t(w) * size_t(h);
        // Two 16-bit sizes multiply to at most 4294836225, which fits even a 32-bit size_t, and
        // the header check above keeps the subtraction from wrapping.
        if (bytes.size() - at - 8 < count) {
            set.damaged = true;
            report(log, name, "letter coverage runs past the end of the file", int64_t(at));
            break;
        }
        LetterGlyph g;
        g.width = w;
        g.height = h;
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at + 8);
        g.coverage.assign(p, p + count);
        set.glyphs[cp] = std::move(g);
        at += 8 + count;
    }
    return set;
}

void append_crest_record(std::string& out, uint32_t team, std::string_view png) {
    put_u32(out, team);
    put_u32(out, uint32_t(png.size()));
    out.append(png);
}

void append_letter_record(std::string& out, char32_t code_point, int width, int height,
                          const std::vector<uint8_t>& coverage) {
    put_u32(out, uint32_t(code_point));
    // One non-positive side zeroes both sizes, so the reader steps over exactly the 8 header
    // bytes. Otherwise `coverage` must hold width x height bytes.
    const bool empty = width <= 0 || height <= 0;
    put_u16(out, uint16_t(empty ? 0 : width));
    put_u16(out, uint16_t(empty ? 0 : height));
    if (!empty) out.append(reinterpret_cast<const char*>(coverage.data()), size_t(width) * size_t(height));
}

}  // namespace zarvo
