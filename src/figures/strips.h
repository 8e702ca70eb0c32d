#pragma once
// Kits, crests and shirt lettering: dresses a figure in the official kit of a team of the
// kit table (colours, motif, crest), prints the surname and number on the back of the
// shirt, answers the colour questions of the match set-up, serves crests as textures and
// renders short texts with the game's letter bitmaps into a print texture.
//
// The crest file (assets/shields.bin) is records to the end of the file, no header, all
// integers little-endian: u32 team id, u32 byte length, that many bytes of PNG.
// The letter file (assets/letters.bin) is records to the end of the file, no header:
// u32 code point, u16 width, u16 height, then width x height coverage bytes (row by row
// from the top) when both are non-zero.
#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/color.h"
#include "club/career.h"
#include "club/football_data.h"
#include "engine/render/image.h"

namespace zarvo {

class Texture;
struct ActorRecord;

// One kit variant with owned texts (the keeper row is made at run time).
struct Kit {
    std::string shirt, accent, sleeve, shorts, socks;
    char motif = 'g';
};

// The crest file, indexed once, with a cache of at most 32 decoded crests.
class CrestFile {
  public:
    static constexpr size_t CACHE = 32;
    explicit CrestFile(std::string path) : path_(std::move(path)) {}
    ~CrestFile();
    CrestFile(const CrestFile&) = delete;
    CrestFile& operator=(const CrestFile&) = delete;
    // The crest of `team`, or null: no record, an image that does not decode, or a file
    // that can't be opened (tried again at the next call).
    std::shared_ptr<Texture> get(int team);
    size_t cached() const { return order_.size(); }
    size_t decodes() const { return decodes_; }

  private:
    bool open();
    std::string path_;
    std::FILE* file_ = nullptr;
    std::unordered_map<uint32_t, std::pair<int64_t, uint32_t>> offsets_;
    std::unordered_map<uint32_t, std::shared_ptr<Texture>> crests_;
    std::deque<uint32_t> order_;
    size_t decodes_ = 0;
};

// The letter bitmaps, read whole at the first use (again at every use until it reads).
class LetterFile {
  public:
    struct Glyph {
        int width = 0, height = 0;
        std::vector<uint8_t> coverage;
    };
    explicit LetterFile(std::string path) : path_(std::move(path)) {}
    // Reads the file when not yet read; false while it can't be.
    bool load();
    const Glyph* glyph(char32_t c) const;
    size_t size() const { return glyphs_.size(); }
    // The print image: 256 x 256 coverage, the upper line in rows 0..63, the lower in
    // rows 64..247. Reads the file first when needed.
    Image print(const std::array<std::string, 2>& text);

  private:
    std::string path_;
    bool loaded_ = false;
    std::unordered_map<char32_t, Glyph> glyphs_;
};

struct Strips {
    // Motif letters; the motif number is the letter's position, -1 outside.
    static constexpr std::string_view STYLES = "gshrtdcvpmxb";
    static int motif(char letter);

    // The kit table: whether it lists a team decides official kits and crest.
    static const TeamKits* outfits(int team) { return Atlas::strips(team); }
    // The row of a team's variant (0 home, 1 away); the keeper row for a goalkeeper.
    static Kit row(const TeamKits& kits, int variant);
    static Kit keeper_row(Color kit);
    // Relative luminance with the BT.709 weights on the stored channel values.
    static double luminance(Color c);
    // The perceived colour of a kit: the shirt, or for motifs s, h, c and t the shirt
    // moved 49% of the way toward the accent. Teams outside the table give white.
    static Color color(int team, int variant);
    // RGB distance plus 0.76 times the luminance difference.
    static double contrast(Color a, Color b);
    // The kit variant (0 or 1) team `team` wears against a home side of colour `home`.
    static int visitor(int team, Color home);
    // The print colour: the kit-table rules for a listed team, else by the kit colour.
    static std::string ink(int team, int variant, bool keeper, Color kit);

    // The shirt surname: `roster` when given, else the roster-name table's surname of the
    // player's id, else the second blank-separated word of the name in capitals (empty
    // for a one-word name).
    static std::string back(const PlayerRecord& player, std::optional<std::string_view> roster = std::nullopt);
    // The crest texture of a team with official kits, or null.
    static std::shared_ptr<Texture> badge(int team);
    // A new print texture of two lines, the upper first.
    static std::shared_ptr<Texture> pen(const std::array<std::string, 2>& text);
    // Dresses figure `a`: official colours, motif and crest for a listed team (the keeper
    // row for a goalkeeper), and for everyone the printed surname and number.
    static void apply(ActorRecord& a, int team, int variant, bool keeper, const PlayerRecord& player, int number,
                      std::optional<std::string_view> roster = std::nullopt);

    // The folder holding assets/ (default: the working folder).
    static void set_asset_root(std::string root);
};

}  // namespace zarvo
