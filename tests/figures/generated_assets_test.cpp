// The generated images, crests and letters as the build wrote them: every image decodes
// through the engine's loader at its size, the crest file holds one 128² crest for every
// team of the kit table, the letter set covers every surname of the database within its
// size limits, and a second generation gives the same bytes. Contact sheets go to the
// build folder's previews/ (their paths are printed) for a look by eye.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "club/football_data.h"
#include "engine/render/image.h"
#include "figures/packed_files.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

const std::string BUILD = ZARVO_BUILD_DIR;

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::string preview_path(const std::string& name) {
    fs::create_directories(BUILD + "/previews");
    return BUILD + "/previews/" + name;
}

void save_preview(const Image& sheet, const std::string& name) {
    const std::string path = preview_path(name);
    ASSERT_TRUE(sheet.save_png(path));
    std::printf("preview: %s\n", path.c_str());
}

struct Listed {
    const char* path;  // under the build folder
    int w, h;
};

// Every image the game loads from the generated set, at the size the game relies on.
const std::vector<Listed> SCENE_IMAGES = {
    {"assets/grass.png", 1024, 1024},          {"assets/tribuna.png", 2048, 1024},
    {"assets/teluvia-boards.png", 2048, 768},  {"assets/teluvia-screen.png", 1024, 2304},
    {"assets/zarvo-cover.png", 1280, 720},     {"icon.png", 512, 512},
};
const std::vector<Listed> FIGURE_IMAGES = {
    {"assets/young_darkskinned_male_diffuse.png", 1024, 1024},
    {"assets/young_lightskinned_male_diffuse.png", 1024, 1024},
    {"assets/skin_detail.png", 512, 512},
    {"assets/scan_normal.jpg", 512, 512},
    {"assets/face_relief.png", 1024, 512},
    {"assets/faces_a.png", 1024, 1024},
    {"assets/faces_b.png", 1024, 1024},
    {"assets/forward06.png", 512, 512},
    {"assets/knit.png", 256, 256},
    {"assets/male_casualsuit06_normal.png", 512, 512},
    {"assets/footballer_jersey_normal.jpg", 512, 512},
    {"assets/hair_cards.png", 1024, 512},
};

// Digits 0-9 as 3 x 5 bitmaps, for tile numbers on the sheets.
void draw_number(Image& img, int number, int x, int y, int scale, Color c) {
    static const char* const GLYPHS[10] = {"111101101101111", "010110010010111", "111001111100111", "111001111001111",
                                           "101101111001001", "111100111001111", "111100111101111", "111001001001001",
                                           "111101111101111", "111101111001111"};
    const std::string text = std::to_string(number);
    for (size_t k = 0; k < text.size(); ++k) {
        const char* g = GLYPHS[text[k] - '0'];
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 3; ++i)
                if (g[j * 3 + i] == '1')
                    for (int b = 0; b < scale; ++b)
                        for (int a = 0; a < scale; ++a)
                            img.set_pixel(x + int(k) * 4 * scale + i * scale + a, y + j * scale + b, c);
    }
}

// A sheet of images scaled to 640 wide, one under another, transparency over grey.
void stack_sheet(const std::vector<std::string>& names, const std::string& out) {
    std::vector<Image> parts;
    int height = 0;
    for (const std::string& name : names) {
        Image img;
        img.load_file(BUILD + "/" + name);
        if (img.empty()) continue;
        const int w = std::min(640, img.width());
        img.resize(w, std::max(1, img.height() * w / img.width()));
        height += img.height() + 8;
        parts.push_back(std::move(img));
    }
    Image sheet(640, height, ImageFormat::RGBA8, Color::hex("5a6470"));
    int y = 0;
    for (const Image& p : parts) {
        for (int j = 0; j < p.height(); ++j)
            for (int i = 0; i < p.width(); ++i) {
                const Color s = p.pixel(i, j), d = sheet.pixel(i, y + j);
                sheet.set_pixel(i, y + j, {d.r + (s.r - d.r) * s.a, d.g + (s.g - d.g) * s.a, d.b + (s.b - d.b) * s.a, 1});
            }
        y += p.height() + 8;
    }
    save_preview(sheet, out);
}

TEST(GeneratedAssets, SceneImagesDecodeAtTheirSizes) {
    for (const Listed& l : SCENE_IMAGES) {
        Image img;
        ASSERT_TRUE(img.load_file(BUILD + "/" + l.path)) << l.path;
        EXPECT_EQ(img.width(), l.w) << l.path;
        EXPECT_EQ(img.height(), l.h) << l.path;
    }
    // Four board slides of the panel ratio 2048 / 192, four 16:9 screen slides.
    Image boards, screen;
    ASSERT_TRUE(boards.load_file(BUILD + "/assets/teluvia-boards.png"));
    EXPECT_FLOAT_EQ(float(boards.width()) / (float(boards.height()) / 4), 2048.0f / 192.0f);
    ASSERT_TRUE(screen.load_file(BUILD + "/assets/teluvia-screen.png"));
    EXPECT_FLOAT_EQ(float(screen.width()) / (float(screen.height()) / 4), 16.0f / 9.0f);
    // The white logo: white ink on transparency, wider than tall.
    Image logo;
    ASSERT_TRUE(logo.load_file(BUILD + "/assets/teluvia-white.png"));
    ASSERT_EQ(logo.format(), ImageFormat::RGBA8);
    EXPECT_GT(logo.width(), 3 * logo.height());
    int ink = 0, clear = 0;
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x) {
            const Color c = logo.pixel(x, y);
            EXPECT_GT(c.r + c.g + c.b, 2.95f);
            if (c.a > 0.99f) ++ink;
            if (c.a < 0.01f) ++clear;
        }
    EXPECT_GT(ink, 1000);
    EXPECT_GT(clear, ink);

    stack_sheet({"assets/zarvo-cover.png", "assets/teluvia-boards.png", "assets/teluvia-screen.png",
                 "assets/tribuna.png", "assets/grass.png", "assets/teluvia-white.png", "icon.png"},
                "scene_images.png");
}

TEST(GeneratedAssets, FigureImagesDecodeAtTheirSizes) {
    for (const Listed& l : FIGURE_IMAGES) {
        Image img;
        ASSERT_TRUE(img.load_file(BUILD + "/" + l.path)) << l.path;
        EXPECT_EQ(img.width(), l.w) << l.path;
        EXPECT_EQ(img.height(), l.h) << l.path;
    }
    // Hair cards cut strands out by alpha: both clear and solid texels in every strip.
    Image cards;
    ASSERT_TRUE(cards.load_file(BUILD + "/assets/hair_cards.png"));
    for (int k = 0; k < 8; ++k) {
        int solid = 0, clear = 0;
        for (int y = 0; y < cards.height(); y += 2)
            for (int x = k * 128; x < (k + 1) * 128; x += 2) {
                const float a = cards.pixel(x, y).a;
                solid += a > 0.45f;
                clear += a < 0.05f;
            }
        EXPECT_GT(solid, 500) << "strip " << k;
        EXPECT_GT(clear, 500) << "strip " << k;
    }
    // Face tiles shade around mid grey: the back of the head is left as the skin map has it.
    for (const char* atlas : {"assets/faces_a.png", "assets/faces_b.png"}) {
        Image img;
        ASSERT_TRUE(img.load_file(BUILD + "/" + atlas));
        for (int k = 0; k < 16; ++k) {
            const Color c = img.pixel((k % 4) * 256 + 3, (k / 4) * 256 + 128);
            EXPECT_NEAR(c.g, 0.5f, 0.06f) << atlas << " tile " << k;
        }
    }
}

TEST(GeneratedAssets, FigureImageSheet) {
    std::vector<std::string> names;
    for (const Listed& l : FIGURE_IMAGES) names.push_back(l.path);
    stack_sheet(names, "figure_images.png");
    // The relief tiles' facial-hair regions (red jaw and cheeks, blue upper lip, alpha chin)
    // drawn opaque, so the three masks can be seen.
    Image relief;
    ASSERT_TRUE(relief.load_file(BUILD + "/assets/face_relief.png"));
    Image masks(relief.width(), relief.height(), ImageFormat::RGBA8);
    for (int y = 0; y < relief.height(); ++y)
        for (int x = 0; x < relief.width(); ++x) {
            const Color c = relief.pixel(x, y);
            masks.set_pixel(x, y, {std::max(c.r, c.a * 0.6f), c.g * 0.5f + c.a * 0.5f, std::max(c.b, c.a * 0.2f), 1});
        }
    save_preview(masks, "face_relief_masks.png");
}

// The 32 faces as the skin shader shows them (skin maps mixed by the face's tone, times
// twice the tile) with their numbers, and the hero's portrait last.
TEST(GeneratedAssets, FaceSheet) {
    Image dark, light, a, b, hero;
    ASSERT_TRUE(dark.load_file(BUILD + "/assets/young_darkskinned_male_diffuse.png"));
    ASSERT_TRUE(light.load_file(BUILD + "/assets/young_lightskinned_male_diffuse.png"));
    ASSERT_TRUE(a.load_file(BUILD + "/assets/faces_a.png"));
    ASSERT_TRUE(b.load_file(BUILD + "/assets/faces_b.png"));
    ASSERT_TRUE(hero.load_file(BUILD + "/assets/forward06.png"));
    const float tones[32] = {0.075f, 0.94f, 0.58f, 0.58f, 0.37f, 0.045f, 0.61f, 0.98f, 0.65f, 0.16f, 0.39f,
                             0.36f,  0.54f, 0.51f, 0.96f, 0.08f, 0.81f,  0.085f, 0.46f, 0.86f, 0.6f, 0.98f,
                             0.36f,  0.059f, 0.58f, 0.16f, 0.71f, 0.97f, 0.38f, 0.57f, 0.083f, 0.42f};
    const int cell = 260, cols = 8;
    Image sheet(cols * cell, 5 * cell, ImageFormat::RGBA8, Color::hex("222831"));
    auto put = [&](const Image& src, int sx, int sy, int size, float tone, int face, int dx, int dy) {
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const int hx = x * 2, hy = y * 2;  // head square of the skin maps
                const Color d = dark.pixel(hx, hy), l = light.pixel(hx, hy);
                const Color t = src.pixel(sx + x * size / 256, sy + y * size / 256);
                const float k = 2.0f;
                sheet.set_pixel(dx + x, dy + y,
                                {std::min(1.0f, (d.r + (l.r - d.r) * tone) * t.r * k),
                                 std::min(1.0f, (d.g + (l.g - d.g) * tone) * t.g * k),
                                 std::min(1.0f, (d.b + (l.b - d.b) * tone) * t.b * k), 1});
            }
        draw_number(sheet, face, dx + 4, dy + 4, 3, Color::hex("c4fa45"));
    };
    for (int f = 0; f < 32; ++f) {
        const Image& atlas = f < 16 ? a : b;
        const int k = f % 16;
        put(atlas, (k % 4) * 256, (k / 4) * 256, 256, tones[f], f, (f % cols) * cell, (f / cols) * cell);
    }
    put(hero, 0, 0, 512, 0.295f, 10, 0, 4 * cell);
    save_preview(sheet, "faces.png");
}

std::set<int> kit_teams() {
    std::set<int> ids;
    for (int id = 0; id < (1 << 20); ++id)
        if (Atlas::strips(id)) ids.insert(id);
    return ids;
}

TEST(GeneratedAssets, OneCrestForEveryTeamWithKits) {
    const std::string bytes = slurp(BUILD + "/assets/shields.bin");
    const CrestIndex index = index_crests("assets/shields.bin", bytes);
    EXPECT_FALSE(index.damaged);
    const std::set<int> teams = kit_teams();
    EXPECT_EQ(teams.size(), 258u);
    std::set<int> listed;
    for (const auto& [id, e] : index.entries) listed.insert(int(id));
    EXPECT_EQ(listed, teams);

    const int cols = 16, cell = 136;
    const int rows = int((index.entries.size() + cols - 1) / cols);
    Image sheet(cols * cell, rows * cell, ImageFormat::RGBA8, Color::hex("3c4450"));
    int k = 0;
    for (const auto& [id, e] : index.entries) {
        Image crest;
        ASSERT_TRUE(crest.load(reinterpret_cast<const uint8_t*>(bytes.data()) + e.offset, e.length)) << id;
        EXPECT_EQ(crest.width(), 128) << id;
        EXPECT_EQ(crest.height(), 128) << id;
        EXPECT_EQ(crest.format(), ImageFormat::RGBA8) << id;
        EXPECT_LT(crest.pixel(0, 0).a, 0.01f) << id << ": the corner is transparent";
        EXPECT_GT(crest.pixel(64, 64).a, 0.99f) << id << ": the middle is opaque";
        const int x0 = (k % cols) * cell + 4, y0 = (k / cols) * cell + 4;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const Color s = crest.pixel(x, y), d = sheet.pixel(x0 + x, y0 + y);
                sheet.set_pixel(x0 + x, y0 + y,
                                {d.r + (s.r - d.r) * s.a, d.g + (s.g - d.g) * s.a, d.b + (s.b - d.b) * s.a, 1});
            }
        ++k;
    }
    save_preview(sheet, "crests.png");
}

TEST(GeneratedAssets, LettersCoverEverySurnameWithinTheirSizes) {
    const LetterSet set = read_letters("assets/letters.bin", slurp(BUILD + "/assets/letters.bin"));
    EXPECT_FALSE(set.damaged);
    const std::u32string letters = U"ABCDEFGHIJKLMNOPQRSTUVWXYZÁÉÍÓÚÜÑabcdefghijklmnopqrstuvwxyzáéíóúüñ'-.";
    for (char32_t c : letters) {
        ASSERT_TRUE(set.glyphs.count(c)) << "missing U+" << std::hex << uint32_t(c);
        EXPECT_LE(set.glyphs.at(c).height, 55) << "U+" << std::hex << uint32_t(c);
    }
    for (char32_t c : std::u32string(U"HEFIT")) EXPECT_NEAR(set.glyphs.at(c).height, 46, 1);
    for (char32_t c : std::u32string(U"ÁÉÍÓÚÑ")) EXPECT_GT(set.glyphs.at(c).height, 49);
    for (char32_t c = U'0'; c <= U'9'; ++c) {
        ASSERT_TRUE(set.glyphs.count(c));
        const LetterGlyph& g = set.glyphs.at(c);
        EXPECT_NEAR(g.height, 160, 5) << char(c);
        for (char32_t d = U'0'; d <= U'9'; ++d) {  // any two-digit number fits after the stretch
            const int line = g.width + 6 + set.glyphs.at(d).width + 6;
            EXPECT_LE(1.1 * line, 244.0) << char(c) << char(d);
        }
    }
    // Every surname of the database, as a shirt prints it, has all its glyphs.
    int names = 0;
    for (const TeamRow& row : Atlas::rows())
        for (const RosterEntry& e : row.roster) {
            for (char32_t c : utf8_decode(upper_es(e.name))) {
                if (c != U' ') {
                    EXPECT_TRUE(set.glyphs.count(c)) << e.name;
                }
            }
            ++names;
        }
    EXPECT_GT(names, 5000);

    // Sheet: the set on one row each of capitals, lower case and digits, white on navy,
    // each glyph's box standing on a lime baseline.
    const int W = 2400, H = 420;
    Image sheet(W, H, ImageFormat::RGBA8, Color::hex("0b1932"));
    auto draw_row = [&](const std::u32string& text, int baseline) {
        int x = 8;
        for (char32_t c : text) {
            const LetterGlyph& g = set.glyphs.at(c);
            for (int y = 0; y < g.height; ++y)
                for (int i = 0; i < g.width; ++i) {
                    const float a = g.coverage[size_t(y) * g.width + i] / 255.0f;
                    const Color d = sheet.pixel(x + i, baseline - g.height + y);
                    sheet.set_pixel(x + i, baseline - g.height + y, {d.r + (1 - d.r) * a, d.g + (1 - d.g) * a, d.b + (1 - d.b) * a, 1});
                }
            x += g.width + 3;
        }
        for (int i = 0; i < x; ++i) sheet.set_pixel(i, baseline, Color::hex("c4fa45"));
    };
    draw_row(U"ABCDEFGHIJKLMNOPQRSTUVWXYZÁÉÍÓÚÜÑ'-.", 70);
    draw_row(U"abcdefghijklmnopqrstuvwxyzáéíóúüñ", 150);
    draw_row(U"0123456789", 330);
    save_preview(sheet, "letters.png");
}

// Each generator run again without the cache writes the same bytes as the build did.
TEST(GeneratedAssets, SecondGenerationIsByteIdentical) {
    struct Tool {
        const char* exe;
        std::vector<std::string> outputs;
    };
    const std::vector<Tool> tools = {
        {ZARVO_MAKE_SCENE_IMAGES,
         {"assets/grass.png", "assets/tribuna.png", "assets/teluvia-boards.png", "assets/teluvia-screen.png",
          "assets/teluvia-white.png", "assets/zarvo-cover.png"}},
        {ZARVO_MAKE_CRESTS, {"assets/shields.bin"}},
        {ZARVO_MAKE_LETTERS, {"assets/letters.bin"}},
        {ZARVO_MAKE_FIGURE_IMAGES,
         {"assets/young_darkskinned_male_diffuse.png", "assets/young_lightskinned_male_diffuse.png",
          "assets/faces_a.png", "assets/faces_b.png", "assets/forward06.png", "assets/face_relief.png",
          "assets/skin_detail.png", "assets/scan_normal.jpg", "assets/knit.png",
          "assets/male_casualsuit06_normal.png", "assets/footballer_jersey_normal.jpg", "assets/hair_cards.png"}},
    };
    const fs::path dir = fs::temp_directory_path() / ("zarvo_assets_" + std::to_string(::getpid()));
    for (const Tool& t : tools) {
        const std::string cmd = std::string(t.exe) + " --no-cache --font " + ZARVO_FONT_BOLD + " --out " + dir.string() +
                                " > /dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        for (const std::string& o : t.outputs) {
            const std::string built = slurp(BUILD + "/" + o), again = slurp((dir / o).string());
            EXPECT_FALSE(built.empty()) << o;
            EXPECT_TRUE(built == again) << o << " differs between two generations";
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

std::string run_and_read(const std::string& cmd) {
    std::string out;
    if (std::FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    return out;
}

// The input-hash cache: a second run with the same inputs copies the stored outputs, a
// changed input paints again, and both give the bytes of a run without the cache.
TEST(GeneratedAssets, CacheFollowsTheInputs) {
    const fs::path dir = fs::temp_directory_path() / ("zarvo_cache_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string key = (dir / "input.txt").string();
    std::ofstream(key) << "one";
    const std::string base = "ZARVO_ASSET_CACHE=" + (dir / "cache").string() + " " + ZARVO_MAKE_LETTERS + " --font " +
                             ZARVO_FONT_BOLD + " --key " + key + " --out ";
    EXPECT_NE(run_and_read(base + (dir / "a").string()).find("generated"), std::string::npos);
    EXPECT_NE(run_and_read(base + (dir / "b").string()).find("from the cache"), std::string::npos);
    std::ofstream(key) << "two";
    EXPECT_NE(run_and_read(base + (dir / "c").string()).find("generated"), std::string::npos);
    const std::string built = slurp(BUILD + "/assets/letters.bin");
    for (const char* sub : {"a", "b", "c"}) EXPECT_TRUE(slurp((dir / sub / "assets/letters.bin").string()) == built) << sub;
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace zarvo
