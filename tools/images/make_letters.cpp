// The shirt letters, assets/letters.bin (format in src/figures/packed_files.h): DejaVu Sans
// Bold through FreeType, 8-bit coverage.
//
// - Letters A-Z, Á É Í Ó Ú Ü Ñ, the lower case with the same accents, and ' - . at a cap
//   height of 46 px; a glyph that would rise more than 55 px above the baseline (the
//   accented capitals) is squeezed vertically to 55, the room of the surname line.
// - Digits 0-9, 160 px tall, narrowed so that a two-digit number with its 6 px spacing
//   still fits the 244 px print width after the printer's 1.1 stretch.
// A record has no bearing: its box runs from the baseline up (a descender lifts the glyph
// onto the baseline rather than being cut off) and its width is the advance.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "asset_tool.h"
#include "figures/packed_files.h"
#include "typeface.h"

using namespace zarvo;
using namespace zarvo::art;

namespace {

constexpr float CAP_HEIGHT = 46;
constexpr float LETTER_ROOM = 55;  // pixels above the baseline on the surname line
constexpr float DIGIT_HEIGHT = 160;
constexpr float PRINT_WIDTH = 244, STRETCH = 1.1f, NUMBER_SPACING = 6;

struct Box {
    int w = 0, h = 0;
    std::vector<uint8_t> coverage;
};

// Round letters dip a pixel or two under the baseline: that overshoot is cut off. A real
// descender lifts the whole glyph instead.
constexpr int OVERSHOOT = 2;

int descent(const GlyphBitmap& g) {
    return std::max(0, g.h - g.top);
}

Box boxed(const GlyphBitmap& g) {
    Box b;
    b.w = std::max(1, int(std::lround(g.advance)));
    const int ink_top = g.top;
    b.h = std::max(1, ink_top + (descent(g) > OVERSHOOT ? descent(g) : 0));
    b.coverage.assign(size_t(b.w) * size_t(b.h), 0);
    for (int j = 0; j < g.h; ++j)
        for (int i = 0; i < g.w; ++i) {
            const int x = g.left + i;
            if (x < 0 || x >= b.w || j >= b.h) continue;
            b.coverage[size_t(j) * size_t(b.w) + size_t(x)] = g.coverage[size_t(j) * size_t(g.w) + size_t(i)];
        }
    return b;
}

std::vector<char32_t> letter_set() {
    std::vector<char32_t> set;
    for (char32_t c = U'A'; c <= U'Z'; ++c) set.push_back(c);
    for (char32_t c : std::u32string(U"ÁÉÍÓÚÜÑ")) set.push_back(c);
    for (char32_t c = U'a'; c <= U'z'; ++c) set.push_back(c);
    for (char32_t c : std::u32string(U"áéíóúüñ")) set.push_back(c);
    for (char32_t c : std::u32string(U"'-.")) set.push_back(c);
    return set;
}

std::string letters(const Typeface& face) {
    std::string out;
    // Letters: a size whose H is 46 px tall.
    const float probe = 64;
    const float letter_size = probe * CAP_HEIGHT / float(face.glyph(U'H', probe).top);
    const std::u32string capitals = U"ABCDEFGHIJKLMNOPQRSTUVWXYZÁÉÍÓÚÜÑ";
    for (char32_t c : letter_set()) {
        // Capitals with a descender (J, Q) are squeezed to the cap height so that, lifted
        // onto the baseline, they stand as tall as the others; any glyph is squeezed to
        // the room above the surname's baseline.
        const bool capital = capitals.find(c) != std::u32string::npos;
        TextStyle squeeze;
        GlyphBitmap g = face.glyph(c, letter_size, squeeze);
        const float limit = capital && descent(g) > OVERSHOOT ? CAP_HEIGHT : LETTER_ROOM;
        for (int tries = 0; tries < 8 && float(boxed(g).h) > limit; ++tries) {
            squeeze.scale_y *= (tries == 0 ? limit / float(boxed(g).h) : 0.99f);
            g = face.glyph(c, letter_size, squeeze);
        }
        const Box b = boxed(g);
        append_letter_record(out, c, b.w, b.h, b.coverage);
    }
    // Digits: 160 px tall, all narrowed by one factor so the widest fits.
    const float digit_size = probe * DIGIT_HEIGHT / float(face.glyph(U'0', probe).top);
    float widest = 0;
    for (char32_t c = U'0'; c <= U'9'; ++c) widest = std::max(widest, face.glyph(c, digit_size).advance);
    const float max_width = std::floor((PRINT_WIDTH / STRETCH - 2 * NUMBER_SPACING) / 2) - 1;
    TextStyle narrow;
    narrow.scale_x = std::min(1.0f, max_width / widest);
    for (char32_t c = U'0'; c <= U'9'; ++c) {
        const Box b = boxed(face.glyph(c, digit_size, narrow));
        append_letter_record(out, c, b.w, b.h, b.coverage);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    return run_asset_tool(argc, argv, "make_letters", 1, [](const ToolArgs& args) {
        std::vector<OutputFile> out;
        Typeface face(args.font);
        if (!face.ok()) {
            std::fprintf(stderr, "make_letters: cannot load %s\n", args.font.c_str());
            return out;
        }
        out.push_back({"assets/letters.bin", letters(face)});
        return out;
    });
}
