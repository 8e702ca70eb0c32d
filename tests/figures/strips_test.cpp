#include "figures/strips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/render/material.h"
#include "engine/render/label3d.h"
#include "engine/render/node3d.h"
#include "engine/render/texture.h"
#include "figures/figure_host.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

fs::path scratch(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("zarvo_strips_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir / name;
}

void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
void put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
}

std::string png(int w, int h) {
    const fs::path p = scratch("one.png");
    Image img(w, h, ImageFormat::RGBA8, Color{0.2f, 0.4f, 0.6f, 1});
    EXPECT_TRUE(img.save_png(p.string()));
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

TEST(Strips, MotifsKeeperRowAndInks) {
    EXPECT_EQ(Strips::STYLES.size(), 12u);
    for (size_t i = 0; i < Strips::STYLES.size(); ++i) EXPECT_EQ(Strips::motif(Strips::STYLES[i]), int(i));
    EXPECT_EQ(Strips::motif('z'), -1);
    EXPECT_EQ(Strips::motif('\0'), -1);

    const Kit k = Strips::keeper_row(Color::hex("ffcd1b"));
    EXPECT_EQ(k.shirt, "ffcd1b");
    EXPECT_EQ(k.accent, "1e2736");
    EXPECT_EQ(k.sleeve, "ffcd1b");
    EXPECT_EQ(k.shorts, "151e31");
    EXPECT_EQ(k.socks, "ffcd1b");
    EXPECT_EQ(Strips::motif(k.motif), 8);

    struct Case {
        int team, variant;
        bool keeper;
        const char* kit;
        const char* ink;
    };
    const Case cases[] = {
        {100, 0, false, "d515d6", "103478"},  // fixed home inks of the first three nations
        {101, 0, false, "4b8ad8", "086538"},
        {102, 0, false, "8f8017", "122339"},
        {100, 1, false, "3dc72b", "101a31"},  // away: the 0.55 rule on the shirt (0.62)
        {101, 1, false, "f4f4f4", "101a31"},
        {103, 0, false, "6359ac", "fafaf8"},  // dark shirt
        {100, 0, true, "ffcd1b", "101a31"},   // keepers follow the rule on their own colour
        {101, 0, true, "1b1b1b", "fafaf8"},
        {0, 0, false, "f9fffb", "13203a"},    // no official kits: the 0.57 rule on the kit
        {0, 0, false, "0b1932", "fafaf8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Strips::ink(c.team, c.variant, c.keeper, Color::hex(c.kit)), c.ink) << c.team << " " << c.kit;
}

TEST(Strips, ColoursContrastAndTheAwayKit) {
    EXPECT_NEAR(Strips::contrast(Color::hex("ffffff"), Color::hex("000000")), 2.4921, 5e-5);
    EXPECT_DOUBLE_EQ(Strips::contrast(Color::hex("123456"), Color::hex("123456")), 0);
    // Motif g: the plain shirt; motif s: 49% toward the accent.
    EXPECT_EQ(Strips::color(101, 0), Color::hex("4b8ad8"));
    const Color s = Strips::color(101, 1), shirt = Color::hex("f4f4f4"), accent = Color::hex("ad348b");
    EXPECT_NEAR(s.r, shirt.r + 0.49 * (accent.r - shirt.r), 1e-6);
    EXPECT_NEAR(s.g, shirt.g + 0.49 * (accent.g - shirt.g), 1e-6);
    EXPECT_NEAR(s.b, shirt.b + 0.49 * (accent.b - shirt.b), 1e-6);

    EXPECT_EQ(Strips::visitor(0, Color::hex("ffffff")), 0);            // no kit rows
    EXPECT_EQ(Strips::visitor(101, Strips::color(101, 0)), 1);         // a clash, away kit far enough
    EXPECT_EQ(Strips::visitor(101, Color::hex("000000")), 0);          // no clash
    // A clash whose away kit is not 0.09 further keeps the home kit: the home side wears
    // a colour halfway between both kits of 101.
    const Color h = Strips::color(101, 0), a = Strips::color(101, 1);
    const Color mid{(h.r + a.r) / 2, (h.g + a.g) / 2, (h.b + a.b) / 2, 1};
    const double d0 = Strips::contrast(h, mid), d1 = Strips::contrast(a, mid);
    EXPECT_EQ(Strips::visitor(101, mid), d0 < 0.64 && d1 > d0 + 0.09 ? 1 : 0);
}

TEST(Strips, ShirtSurnames) {
    PlayerRecord p;
    struct Case {
        const char* name;
        const char* back;
    };
    for (const Case c : {Case{"Mateo Rivas", "RIVAS"}, Case{"  Iván   núñez  Díaz", "NÚÑEZ"},
                         Case{"Raúl güemes", "GÜEMES"}, Case{"Pelé", ""}, Case{"", ""}}) {
        p.name = c.name;
        EXPECT_EQ(Strips::back(p), c.back) << c.name;
    }
    p.name = "Mateo Rivas";
    EXPECT_EQ(Strips::back(p, std::string_view("De la Cruz")), "De la Cruz");
}

TEST(CrestFile, IndexCacheAndRetries) {
    const fs::path path = scratch("shields.bin");
    fs::remove(path);
    CrestFile file(path.string());
    EXPECT_EQ(file.get(1), nullptr);  // missing: tried again at the next call

    std::string bytes;
    auto record = [&](uint32_t team, const std::string& image) {
        put32(bytes, team);
        put32(bytes, static_cast<uint32_t>(image.size()));
        bytes += image;
    };
    const std::string small = png(2, 2), big = png(3, 3);
    record(1, small);
    record(1, big);  // the last duplicate wins
    for (uint32_t t = 2; t <= 34; ++t) record(t, small);
    record(40, "not a png");
    put32(bytes, 41);  // a final record cut short ends the pass
    put32(bytes, 1000);
    bytes += "xx";
    write(path, bytes);

    const auto one = file.get(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->width(), 3);
    EXPECT_EQ(file.get(1), one);  // cached: the same texture
    EXPECT_EQ(file.get(41), nullptr);
    EXPECT_EQ(file.get(99), nullptr);

    // A bad image is not cached: every call decodes it again.
    const size_t before = file.decodes();
    EXPECT_EQ(file.get(40), nullptr);
    EXPECT_EQ(file.get(40), nullptr);
    EXPECT_EQ(file.decodes(), before + 2);

    // 32 crests fill the cache; a hit does not renew crest 1, so the 33rd evicts it.
    for (int t = 2; t <= 32; ++t) ASSERT_NE(file.get(t), nullptr);
    EXPECT_EQ(file.cached(), 32u);
    EXPECT_EQ(file.get(1), one);
    const size_t decoded = file.decodes();
    ASSERT_NE(file.get(33), nullptr);
    EXPECT_EQ(file.cached(), 32u);
    EXPECT_EQ(file.decodes(), decoded + 1);
    const auto again = file.get(1);  // decoded anew, dropping the next oldest (2)
    EXPECT_NE(again, one);
    EXPECT_EQ(file.decodes(), decoded + 2);
    const size_t d2 = file.decodes();
    file.get(3);
    EXPECT_EQ(file.decodes(), d2);  // 3 still cached
    file.get(2);
    EXPECT_EQ(file.decodes(), d2 + 1);  // 2 was dropped

    EXPECT_EQ(Strips::badge(0), nullptr);  // no official kits, no crest
}

class LetterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path = scratch("letters.bin");
        std::string bytes;
        auto glyph = [&](char32_t c, int w, int h) {
            put32(bytes, c);
            put16(bytes, uint16_t(w));
            put16(bytes, uint16_t(h));
            bytes += std::string(size_t(w) * size_t(h), '\xff');
        };
        glyph('A', 8, 10);
        glyph('T', 4, 60);   // taller than the 55 above the surname's baseline
        glyph('L', 4, 70);   // taller than the surname line itself
        glyph('1', 12, 100);
        put32(bytes, 'E');   // a record without a glyph
        put32(bytes, 0);
        put32(bytes, 'Z');   // cut short: larger than the bytes left
        put16(bytes, 200);
        put16(bytes, 200);
        bytes += "abc";
        write(path, bytes);
    }
    // Columns of ink in rows [r0, r1).
    static std::pair<int, int> ink_columns(const Image& img, int r0, int r1) {
        int lo = 256, hi = -1;
        for (int y = r0; y < r1; ++y)
            for (int x = 0; x < 256; ++x)
                if (img.data()[size_t(y) * 256 + size_t(x)] > 0) {
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
        return {lo, hi};
    }
    static bool ink_in_rows(const Image& img, int r0, int r1) {
        return ink_columns(img, r0, r1).second >= 0;
    }
    fs::path path;
};

TEST_F(LetterTest, LinesAreMeasuredStretchedAndCentred) {
    LetterFile letters(path.string());
    const Image img = letters.print({"AA", "11"});
    EXPECT_EQ(letters.size(), 4u);  // the cut-short record is dropped, the rest kept
    ASSERT_EQ(img.width(), 256);
    ASSERT_EQ(img.format(), ImageFormat::L8);
    // "AA": (8 + 3) x 2 = 22 wide, stretched to 24 and centred at column 116.
    auto [lo, hi] = ink_columns(img, 0, 64);
    EXPECT_GE(lo, 116);
    EXPECT_LE(hi, 116 + 24 - 1);
    EXPECT_LE(lo, 117);
    // The glyph bottom sits on the baseline (row 55); nothing of line 0 below its rows.
    EXPECT_GT(img.data()[size_t(50) * 256 + size_t(lo + 2)], 0);
    EXPECT_EQ(img.data()[size_t(58) * 256 + size_t(lo + 2)], 0);
    // "11": (12 + 6) x 2 = 36 -> 40, in rows 64 up, its top at 168 - 100.
    auto [lo1, hi1] = ink_columns(img, 64, 248);
    EXPECT_GE(lo1, 108);
    EXPECT_LE(hi1, 108 + 40 - 1);
    EXPECT_FALSE(ink_in_rows(img, 64, 64 + 68 - 1));
    EXPECT_TRUE(ink_in_rows(img, 64 + 68 + 1, 64 + 167));
    EXPECT_FALSE(ink_in_rows(img, 248, 256));
}

TEST_F(LetterTest, MissingTallAndLongLines) {
    LetterFile letters(path.string());
    // "AxA": x has no glyph, 10 + 3 pixels: 11 + 13 + 11 = 35, stretched to round(38.5) = 39.
    const Image gap = letters.print({"AxA", ""});
    auto [lo, hi] = ink_columns(gap, 0, 64);
    EXPECT_GE(lo, (256 - 39) / 2);
    EXPECT_LE(hi, (256 - 39) / 2 + 38);
    EXPECT_FALSE(ink_in_rows(gap, 64, 256));  // an empty line stays blank
    // The gap: no ink in the middle of the line.
    const int middle = (256 - 39) / 2 + 19;
    for (int y = 0; y < 64; ++y) EXPECT_EQ(gap.data()[size_t(y) * 256 + size_t(middle)], 0);
    // A bad byte counts as one character without a glyph, like "x".
    EXPECT_EQ(letters.print({"A\xff" "A", ""}).data(), gap.data());

    // Tall glyphs start at the line's top; one taller than the line is clipped at row 63.
    const Image tall = letters.print({"L", ""});
    const int col = (256 - static_cast<int>(std::lround(1.1 * 7))) / 2 + 1;
    EXPECT_GT(tall.data()[size_t(0) * 256 + size_t(col)], 0);
    EXPECT_GT(tall.data()[size_t(63) * 256 + size_t(col)], 0);
    EXPECT_FALSE(ink_in_rows(tall, 64, 256));
    const Image t = letters.print({"T", ""});
    EXPECT_GT(t.data()[size_t(0) * 256 + size_t(col)], 0);
    EXPECT_GT(t.data()[size_t(59) * 256 + size_t(col)], 0);

    // A long surname is squeezed to 244 pixels, centred at column 6.
    const Image lng = letters.print({std::string(40, 'A'), ""});
    auto [l2, h2] = ink_columns(lng, 0, 64);
    EXPECT_EQ(l2, 6);
    EXPECT_LE(h2, 249);
    EXPECT_GE(h2, 246);

    // Both lines empty: all zero.
    const Image blank = letters.print({"", ""});
    EXPECT_EQ(std::count(blank.data().begin(), blank.data().end(), 0), 256 * 256);
}

TEST_F(LetterTest, AMissingFileIsTriedAgain) {
    const fs::path later = scratch("letters_later.bin");
    fs::remove(later);
    LetterFile letters(later.string());
    const Image blank = letters.print({"AA", "1"});
    EXPECT_EQ(std::count(blank.data().begin(), blank.data().end(), 0), 256 * 256);
    fs::copy_file(path, later);
    EXPECT_TRUE(ink_in_rows(letters.print({"AA", "1"}), 0, 64));
}

// The kit shader's parameters, as the builder's kit materials carry them.
std::shared_ptr<ShaderMaterial> kit_material() {
    static const auto shader = Shader::from_source(
        "uniform color base_color; uniform color trim; uniform bool official_kit = false;"
        "uniform color sleeve_color; uniform int motif = 0; uniform sampler2D crest; uniform int detail_code;"
        "uniform sampler2D print_map; uniform color ink; uniform bool printed = false;",
        "kit");
    return std::make_shared<ShaderMaterial>(shader);
}

TEST(Strips, ApplyDressesTheFigure) {
    ActorRecord a;
    Label3D label;
    a.num = &label;
    a.kit = Color::hex("ffcd1b");
    for (auto& m : a.gear) m = kit_material();
    a.shirt = a.gear[2];
    PlayerRecord p;
    p.name = "Mateo Rivas";
    Strips::apply(a, 100, 0, true, p, 1);
    EXPECT_EQ(std::get<Color>(a.gear[0]->get("base_color")), Color::hex("151e31"));
    EXPECT_EQ(std::get<Color>(a.gear[1]->get("base_color")), Color::hex("ffcd1b"));
    EXPECT_EQ(std::get<Color>(a.shirt->get("trim")), Color::hex("1e2736"));
    EXPECT_EQ(std::get<int>(a.shirt->get("motif")), 8);
    EXPECT_EQ(std::get<int>(a.shirt->get("detail_code")), 100);
    EXPECT_EQ(std::get<Color>(a.shirt->get("ink")), Color::hex("101a31"));
    EXPECT_TRUE(std::get<bool>(a.shirt->get("printed")));
    EXPECT_TRUE(std::get<bool>(a.gear[0]->get("official_kit")));
    EXPECT_NE(std::get<std::shared_ptr<Texture>>(a.shirt->get("print_map")), nullptr);
    EXPECT_EQ(a.surname, "RIVAS");
    EXPECT_FALSE(label.visible);

    // A team without official kits: only the print.
    ActorRecord b;
    b.kit = Color::hex("0b1932");
    for (auto& m : b.gear) m = kit_material();
    b.shirt = b.gear[2];
    b.gear[2]->set("base_color", b.kit);
    Strips::apply(b, 7, 0, false, p, 9);
    EXPECT_EQ(std::get<Color>(b.shirt->get("base_color")), b.kit);
    EXPECT_FALSE(std::get<bool>(b.shirt->get("official_kit")));
    EXPECT_EQ(std::get<Color>(b.shirt->get("ink")), Color::hex("fafaf8"));
    EXPECT_TRUE(std::get<bool>(b.shirt->get("printed")));
}

}  // namespace
}  // namespace zarvo
