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

    // Sheet: each image scaled to 640 wide, one under another.
    std::vector<Image> parts;
    int height = 0;
    for (const char* name : {"assets/zarvo-cover.png", "assets/teluvia-boards.png", "assets/teluvia-screen.png",
                             "assets/tribuna.png", "assets/grass.png", "assets/teluvia-white.png", "icon.png"}) {
        Image img;
        img.load_file(BUILD + "/" + name);
        const int w = std::min(640, img.width());
        img.resize(w, std::max(1, img.height() * w / img.width()));
        height += img.height() + 8;
        parts.push_back(std::move(img));
    }
    Image sheet(640, height, ImageFormat::RGBA8, Color::hex("5a6470"));
    int y = 0;
    for (const Image& p : parts) {
        Image opaque(p.width(), p.height(), ImageFormat::RGBA8, Color::hex("5a6470"));
        for (int j = 0; j < p.height(); ++j)
            for (int i = 0; i < p.width(); ++i) {
                const Color s = p.pixel(i, j), d = opaque.pixel(i, j);
                opaque.set_pixel(i, j, {d.r + (s.r - d.r) * s.a, d.g + (s.g - d.g) * s.a, d.b + (s.b - d.b) * s.a, 1});
            }
        sheet.blit(opaque, {0, 0, p.width(), p.height()}, 0, y);
        y += p.height() + 8;
    }
    save_preview(sheet, "scene_images.png");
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

}  // namespace
}  // namespace zarvo
