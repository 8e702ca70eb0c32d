/*
 * Dresses a figure in its team's kit: apply looks up the strip, writes its colours, motif and
 * crest to the figure's materials, then prints surname and number into a texture for the shirt.
 * CrestFile indexes its file once and decodes crests on demand into a bounded cache, while
 * LetterFile loads its glyphs whole. Both file objects are built at first use with the asset root
 * of that moment, so set_asset_root has to come before the first crest or print. A team without an
 * outfit keeps its material colours and still gets its print.
 */
#include "figures/strips.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/utf8.h"
#include "engine/render/material.h"
#include "engine/render/label3d.h"
#include "engine/render/node3d.h"
#include "engine/render/texture.h"
#include "figures/figure_host.h"
#include "figures/packed_files.h"
#include "commentary/roster_names.h"

namespace zarvo {
namespace {

std::string& asset_root() {
    static std::string root;
    return root;
}

std::string asset(std::string_view name) {
    const std::string& root = asset_root();
    // With no root set the name stays relative, so it resolves against the working directory.
    if (root.empty()) return std::string(name);
    return root + "/" + std::string(name);
}

std::string hex_of(Color c) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (float v : {c.r, c.g, c.b}) {
        // The clamp keeps both digit lookups inside the table. A component of 0.5 gives 127.5,
        // rounds to 128 and prints as "80".
        const int b = static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

CrestFile& crests() {
    static CrestFile file(asset("assets/shields.bin"));
    return file;
}

LetterFile& letters() {
    static LetterFile file(asset("assets/letters.bin"));
    return file;
}

}  // namespace

// ---- Crest file ----

CrestFile::~CrestFile() {
    if (file_) std::fclose(file_);
}

// The handle stays open for the object's lifetime because get seeks in it for each decode. A
// failed open leaves `file_` null, so the next request tries again.
bool CrestFile::open() {
    if (file_) return true;
    file_ = std::fopen(path_.c_str(), "rb");
    if (!file_) return false;
    // One pass over the record headers; a record cut short ends the pass.
    std::fseek(file_, 0, SEEK_END);
    const int64_t size = std::ftell(file_);
    std::FILE* f = file_;
    const CrestIndex index = index_crests(path_, size, [f](int64_t offset, size_t count) {
        std::string bytes(count, '\0');
        if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) return std::string();
        // Shrinking to the count actually read lets index_crests recognise a short header as
        // damage.
        bytes.resize(std::fread(bytes.data(), 1, count, f));
        return bytes;
    });
    offsets_.clear();
    for (const auto& [team, entry] : index.entries) offsets_[team] = {entry.offset, entry.length};
    return true;
}

// Only successful decodes are cached. A null result, whether from a missing file, an unknown team,
// a short read or a bad image, is worked out afresh on the next call.
std::shared_ptr<Texture> CrestFile::get(int team) {
    const uint32_t key = static_cast<uint32_t>(team);
    if (const auto it = crests_.find(key); it != crests_.end()) return it->second;  // a hit does not renew
    if (!open()) return nullptr;
    const auto at = offsets_.find(key);
    if (at == offsets_.end()) return nullptr;
    std::vector<uint8_t> bytes(at->second.second);
    if (std::fseek(file_, static_cast<long>(at->second.first), SEEK_SET) != 0 ||
        std::fread(bytes.data(), 1, bytes.size(), file_) != bytes.size())
        return nullptr;
    Image image;
    // Counted before the decode, so failed attempts are included.
    ++decodes_;
    if (!image.load(bytes.data(), bytes.size())) return nullptr;
    auto texture = Texture::from_image(std::move(image));
    texture->mipmaps = true;
    texture->repeat = false;
    // Evicts the crest decoded longest ago. A key is queued only after a cache miss, so the queue
    // and the map hold the same keys, once each. Materials sharing an evicted texture keep it
    // alive.
    if (order_.size() >= CACHE) {
        crests_.erase(order_.front());
        order_.pop_front();
    }
    crests_[key] = texture;
    order_.push_back(key);
    return texture;
}

// ---- Letter file ----

bool LetterFile::load() {
    // Set only after a complete read, so a missing file or a read error is retried at the next
    // print.
    if (loaded_) return true;
    std::FILE* f = std::fopen(path_.c_str(), "rb");
    if (!f) return false;
    std::string bytes;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return false;
    glyphs_.clear();
    // Binding the loop to a member of the temporary keeps the whole LetterSet alive until the loop
    // ends, so the coverage buffers can be moved out instead of copied.
    for (auto& [code, g] : read_letters(path_, bytes).glyphs) {
        if (g.width == 0 || g.height == 0) continue;
        glyphs_[code] = Glyph{g.width, g.height, std::move(g.coverage)};
    }
    loaded_ = true;
    return true;
}

const LetterFile::Glyph* LetterFile::glyph(char32_t c) const {
    const auto it = glyphs_.find(c);
    return it == glyphs_.end() ? nullptr : &it->second;
}

// Lays the surname in rows 0 to 63 and the number in rows 64 to 247 of one square image. Each line
// is composed at its natural width, then stretched and centred. If the letters can't be loaded,
// each character becomes a blank gap.
Image LetterFile::print(const std::array<std::string, 2>& text) {
    load();
    Image out(256, 256, ImageFormat::L8);
    static constexpr int SPACING[2] = {3, 6}, HEIGHT[2] = {64, 184}, BASELINE[2] = {55, 168};
    for (int line = 0; line < 2; ++line) {
        const std::string& t = text[size_t(line)];
        if (t.empty()) continue;
        // Characters as code points; a malformed byte is a character without a glyph.
        std::vector<const Glyph*> chars;
        for (size_t i = 0; i < t.size();) {
            const size_t start = i;
            const char32_t c = utf8_next(t, i);
            // U+FFFD is both the decoder's mark for a malformed byte and a real character.
            // Comparing the source bytes tells them apart, so only the malformed one is denied its
            // glyph.
            const bool bad = c == 0xFFFD && t.compare(start, 3, "\xEF\xBF\xBD") != 0;
            chars.push_back(bad ? nullptr : glyph(c));
        }
        const int s = SPACING[line], h = HEIGHT[line], y0 = BASELINE[line];
        int width = 0;
        // A character without a glyph takes 10 pixels, and spacing follows the last character too.
        // Digits 70 and 90 wide make (70 + 6) + (90 + 6) = 172.
        for (const Glyph* g : chars) width += (g ? g->width : 10) + s;
        Image img(width, h, ImageFormat::L8);
        int x = 0;
        for (const Glyph* g : chars) {
            if (g) {
                // Puts the glyph's foot on the baseline: on the surname line one 40 high starts at
                // row 55 - 40 = 15. A glyph taller than the baseline starts at row 0 and reaches
                // below it, cut off at the line's height.
                const int top = std::max(0, y0 - g->height);
                for (int row = 0; row < g->height && top + row < h; ++row)
                    for (int col = 0; col < g->width; ++col)
                        img.data()[size_t(top + row) * size_t(width) + size_t(x + col)] =
                            g->coverage[size_t(row) * size_t(g->width) + size_t(col)];
            }
            x += (g ? g->width : 10) + s;
        }
        // Widens the line by a tenth but caps it at 244, leaving at least 6 pixels each side. A
        // width of 172 becomes 189 and starts at column 33; lines wider than 222 are squeezed
        // instead.
        const int resized = static_cast<int>(std::min<long>(244, std::lround(1.1 * width)));
        img.resize(resized, h);
        out.blit(img, {0, 0, resized, h}, (256 - resized) / 2, 64 * line);
    }
    return out;
}

// ---- Strips ----

void Strips::set_asset_root(std::string root) {
    asset_root() = std::move(root);
}

// The result is the letter's position in STYLES, so the order of that string fixes the number the
// shirt material receives; -1 means no known motif.
int Strips::motif(char letter) {
    const size_t at = STYLES.find(letter);
    return at == std::string_view::npos || letter == '\0' ? -1 : static_cast<int>(at);
}

Kit Strips::row(const TeamKits& kits, int variant) {
    // Any variant other than 1 falls back to the first strip, so the index stays in range.
    const StripRow& r = kits.variants[variant == 1 ? 1 : 0];
    return {std::string(r.shirt), std::string(r.accent), std::string(r.sleeve), std::string(r.shorts),
            std::string(r.socks), r.motif};
}

Kit Strips::keeper_row(Color kit) {
    const std::string k = hex_of(kit);
    // Shirt, sleeves and socks share the keeper's own colour; accent and shorts are fixed.
    return {k, "1e2736", k, "151e31", k, 'p'};
}

double Strips::luminance(Color c) {
    return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

// One colour to stand for the whole strip when kits are compared. For four of the motifs the
// accent counts for 49 percent, so a white shirt with a black accent yields a grey of 0.51. A team
// without an outfit counts as white.
Color Strips::color(int team, int variant) {
    const TeamKits* kits = outfits(team);
    if (!kits) return Color{1, 1, 1, 1};
    const Kit k = row(*kits, variant);
    const Color shirt = Color::hex(k.shirt);
    if (k.motif == 's' || k.motif == 'h' || k.motif == 'c' || k.motif == 't') {
        const Color accent = Color::hex(k.accent);
        return {shirt.r + 0.49f * (accent.r - shirt.r), shirt.g + 0.49f * (accent.g - shirt.g),
                shirt.b + 0.49f * (accent.b - shirt.b), 1};
    }
    return shirt;
}

// Distance in RGB plus a weighted brightness difference: 0 for equal colours, about 2.49 between
// black and white.
double Strips::contrast(Color a, Color b) {
    const double dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return std::sqrt(dr * dr + dg * dg + db * db) + 0.76 * std::fabs(luminance(a) - luminance(b));
}

int Strips::visitor(int team, Color home) {
    if (!outfits(team)) return 0;
    const double d = contrast(color(team, 0), home);
    // The second strip is worn only if the first is too close to the home colour and the second is
    // clearly better. With a first contrast of 0.30, a second of 0.35 changes nothing, while 0.45
    // passes the 0.39 needed.
    return d < 0.64 && contrast(color(team, 1), home) > d + 0.09 ? 1 : 0;
}

std::string Strips::ink(int team, int variant, bool keeper, Color kit) {
    const TeamKits* kits = outfits(team);
    if (!kits) return luminance(kit) > 0.57 ? "13203a" : "fafaf8";
    const Kit k = keeper ? keeper_row(kit) : row(*kits, variant);
    // The fixed inks apply to the first strip of outfield players only; keepers and second strips
    // go by the shirt's brightness, dark ink on light cloth.
    if (!keeper && variant == 0) {
        if (team == 100) return "103478";
        if (team == 101) return "086538";
        if (team == 102) return "122339";
    }
    return luminance(Color::hex(k.shirt)) > 0.55 ? "101a31" : "fafaf8";
}

// Sources in order of precedence: the roster text, even when it is empty, then the surname table
// by player id, then the second word of the name. "one two three" takes "two", and a one-word name
// leaves an empty word.
std::string Strips::back(const PlayerRecord& player, std::optional<std::string_view> roster) {
    if (roster) return std::string(*roster);
    if (const RosterNameRow* row = PLAYERS.find(player.id)) return std::string(row->surname);
    // The second word, words being split on runs of blanks.
    const std::string& name = player.name;
    size_t i = 0;
    for (int word = 0; word < 2; ++word) {
        while (i < name.size() && (name[i] == ' ' || name[i] == '\t')) ++i;
        const size_t start = i;
        while (i < name.size() && name[i] != ' ' && name[i] != '\t') ++i;
        if (word == 1) return upper_es(std::string_view(name).substr(start, i - start));
    }
    return "";
}

std::shared_ptr<Texture> Strips::badge(int team) {
    // Asking for the outfit first keeps a team without one from opening the crest file.
    if (!outfits(team)) return nullptr;
    return crests().get(team);
}

std::shared_ptr<Texture> Strips::pen(const std::array<std::string, 2>& text) {
    auto t = Texture::from_image(letters().print(text));
    t->mipmaps = true;
    t->repeat = false;
    return t;
}

void Strips::apply(ActorRecord& a, int team, int variant, bool keeper, const PlayerRecord& player, int number,
                   std::optional<std::string_view> roster) {
    // Worked out before the outfit check because the print below needs an ink even for a team that
    // has no outfit.
    const std::string print = ink(team, variant, keeper, a.kit);
    if (const TeamKits* kits = outfits(team)) {
        const Kit k = keeper ? keeper_row(a.kit) : row(*kits, variant);
        // The order must match the slots of `gear`: 0 shorts, 1 socks, 2 shirt. Slots without a
        // material are skipped.
        const std::string* bases[3] = {&k.shorts, &k.socks, &k.shirt};
        for (size_t m = 0; m < 3; ++m) {
            if (!a.gear[m]) continue;
            a.gear[m]->set("base_color", Color::hex(*bases[m]));
            a.gear[m]->set("trim", Color::hex(k.accent));
            a.gear[m]->set("official_kit", true);
        }
        if (a.shirt) {
            a.shirt->set("sleeve_color", Color::hex(k.sleeve));
            a.shirt->set("motif", motif(k.motif));
            if (auto crest = badge(team)) a.shirt->set("crest", crest);
            a.shirt->set("detail_code", team);
        }
    }
    a.surname = back(player, roster);
    if (a.shirt) {
        a.shirt->set("print_map", pen({a.surname, std::to_string(number)}));
        a.shirt->set("ink", Color::hex(print));
        a.shirt->set("printed", true);
    }
    a.team = team;
    a.variant = variant;
    // The number is now part of the shirt print, so the separate node is hidden.
    if (a.num) a.num->visible = false;
}

}  // namespace zarvo
