// The team crests, assets/shields.bin (format in src/figures/packed_files.h): one 128 x 128
// RGBA PNG for every team of the kit table, in ascending team id.
//
// A crest is one of six shield outlines (picked from the team id), rimmed in a dark
// tone of the kit, its field painted with the home shirt colour and the kit's motif in
// the accent colour, a ribbon carrying the team's initials, and an emblem (a star, a
// ball or a crown). Painted at 512 px and reduced by four, so edges are smooth.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "asset_tool.h"
#include "base/utf8.h"
#include "club/football_data.h"
#include "figures/packed_files.h"
#include "paint.h"
#include "typeface.h"

using namespace zarvo;
using namespace zarvo::art;

namespace {

constexpr int BIG = 512, SIDE = 128;
constexpr int MAX_TEAM_ID = 1 << 20;

float luminance(Rgba c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

float distance(Rgba a, Rgba b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

// The six outlines, in a 512 square with some margin.
Path outline(int kind, float inset) {
    const float l = 52 + inset, r = 460 - inset, t = 40 + inset, b = 476 - inset;
    const float cx = 256, w = r - l;
    Path p;
    switch (kind) {
        case 0: {  // heater shield: flat top, sides curving to a point
            p.push_back({l, t});
            p.push_back({r, t});
            p.push_back({r, t + (b - t) * 0.42f});
            bezier(p, {r, t + (b - t) * 0.42f}, {r, t + (b - t) * 0.78f}, {cx + w * 0.2f, b - (b - t) * 0.08f}, {cx, b}, 24);
            bezier(p, {cx, b}, {cx - w * 0.2f, b - (b - t) * 0.08f}, {l, t + (b - t) * 0.78f}, {l, t + (b - t) * 0.42f}, 24);
            break;
        }
        case 1: {  // round badge
            return ellipse_path(cx, 258, (r - l) / 2, (r - l) / 2, 120);
        }
        case 2: {  // Iberian shield: rounded bottom
            p.push_back({l, t});
            p.push_back({r, t});
            p.push_back({r, t + (b - t) * 0.55f});
            bezier(p, {r, t + (b - t) * 0.55f}, {r, b + 4}, {l, b + 4}, {l, t + (b - t) * 0.55f}, 32);
            break;
        }
        case 3: {  // shield with a notched, raised top
            p.push_back({l, t + 40});
            p.push_back({l + w * 0.25f, t + 40});
            p.push_back({cx, t});
            p.push_back({r - w * 0.25f, t + 40});
            p.push_back({r, t + 40});
            p.push_back({r, t + (b - t) * 0.5f});
            bezier(p, {r, t + (b - t) * 0.5f}, {r, t + (b - t) * 0.8f}, {cx + w * 0.25f, b - 20}, {cx, b}, 24);
            bezier(p, {cx, b}, {cx - w * 0.25f, b - 20}, {l, t + (b - t) * 0.8f}, {l, t + (b - t) * 0.5f}, 24);
            break;
        }
        case 4: {  // rounded square
            return rounded_rect_path(l + 14, t + 22, w - 28, (b - t) - 44, 70 - inset * 0.5f);
        }
        default: {  // pentagon
            p.push_back({l, t + 20});
            p.push_back({cx, t});
            p.push_back({r, t + 20});
            p.push_back({r, t + (b - t) * 0.6f});
            p.push_back({cx, b});
            p.push_back({l, t + (b - t) * 0.6f});
            break;
        }
    }
    return p;
}

void motif(Canvas& field, char m, Rgba accent, Rgba sleeve) {
    const float S = BIG;
    switch (m) {
        case 's':  // vertical stripes
            for (int k = 0; k < 7; k += 2) field.fill_rect(60 + float(k) * 56, 0, 56, S, accent);
            break;
        case 'h':  // hoops
            for (int k = 1; k < 9; k += 2) field.fill_rect(0, float(k) * 56, S, 56, accent);
            break;
        case 'r':  // halves
            field.fill_rect(256, 0, 256, S, accent);
            break;
        case 't':  // pinstripes
            for (int k = 0; k < 12; ++k) field.fill_rect(40 + float(k) * 38, 0, 9, S, accent);
            break;
        case 'd':  // diagonal sash
            field.fill({{0, 120}, {120, 0}, {S, 392}, {392, S}}, accent);
            break;
        case 'c':  // quarters
            field.fill_rect(256, 0, 256, 256, accent);
            field.fill_rect(0, 256, 256, 256, accent);
            break;
        case 'v':  // chevron
            field.fill({{0, 130}, {256, 330}, {S, 130}, {S, 220}, {256, 420}, {0, 220}}, accent);
            break;
        case 'm':  // one broad central stripe
            field.fill_rect(196, 0, 120, S, accent);
            break;
        case 'x':  // saltire
            field.fill({{0, 40}, {40, 0}, {S, 472}, {472, S}}, accent);
            field.fill({{472, 0}, {S, 40}, {40, S}, {0, 472}}, accent);
            break;
        case 'b':  // a horizontal band
            field.fill_rect(0, 300, S, 110, accent);
            break;
        case 'g':  // a gradient toward the sleeve colour
            field.fill(rect_path(0, 0, S, S), linear({0, 0}, {0, S}, with_alpha(sleeve, 0), with_alpha(sleeve, 0.85f)));
            break;
        default:  // 'p' and anything else: plain, with a thin accent frame line later
            break;
    }
}

std::string initials(std::string_view name) {
    static const char* const SKIP[] = {"de", "del", "la", "el", "los", "las", "y", "fc", "cf", "sc", "cd", "ac", "ud"};
    std::vector<std::string> words;
    size_t i = 0;
    std::string cur;
    const std::string text(name);
    while (i <= text.size()) {
        if (i == text.size() || text[i] == ' ' || text[i] == '-') {
            if (!cur.empty()) words.push_back(cur);
            cur.clear();
            ++i;
            continue;
        }
        cur.push_back(text[i++]);
    }
    std::vector<std::string> kept;
    for (const std::string& w : words) {
        std::string low;
        for (char c : w) low.push_back(char(std::tolower(static_cast<unsigned char>(c))));
        bool skip = false;
        for (const char* s : SKIP) skip = skip || low == s;
        if (!skip) kept.push_back(w);
    }
    if (kept.empty()) kept = words;
    std::string out;
    if (kept.size() == 1) {
        out = utf8_prefix(upper_es(kept[0]), 3);
    } else {
        for (size_t k = 0; k < kept.size() && k < 3; ++k) out += utf8_prefix(upper_es(kept[k]), 1);
    }
    return out;
}

Canvas crest(const TeamKits& kits, std::string_view name, const Typeface& bold) {
    const StripRow& home = kits.variants[0];
    Rgba shirt = hex(home.shirt), accent = hex(home.accent), sleeve = hex(home.sleeve);
    if (distance(shirt, accent) < 0.18f) accent = luminance(shirt) > 0.5f ? scaled(shirt, 0.45f) : mix(shirt, hex("ffffff"), 0.7f);
    const uint32_t id = uint32_t(kits.id);
    const int kind = int(hash01(id, 7) * 6) % 6;
    // Rim: the darker of shirt and accent, darkened further (or a near-black navy).
    Rgba rim = luminance(shirt) < luminance(accent) ? shirt : accent;
    rim = scaled(rim, 0.45f);
    if (luminance(rim) > 0.2f) rim = hex("101a2c");
    const Rgba gold = hex("f2c94c");

    Canvas c(BIG, BIG, {0, 0, 0, 0});
    Mask outer(BIG, BIG), inner(BIG, BIG), ring(BIG, BIG);
    fill_polygon(outer, outline(kind, 0));
    fill_polygon(ring, outline(kind, 12));
    fill_polygon(inner, outline(kind, 26));
    c.paint(outer, rim);
    c.paint(ring, mix(gold, hex("ffffff"), 0.2f));  // a thin light line inside the rim
    Canvas field(BIG, BIG, shirt);
    motif(field, home.motif, accent, sleeve);
    // Soft light from the top left, so the crest reads as enamel.
    field.shade([](float x, float y) { return 1.08f - 0.22f * ((x + y) / (2.0f * BIG)); });
    for (int y = 0; y < BIG; ++y)
        for (int x = 0; x < BIG; ++x) {
            Rgba p = field.at(x, y);
            p.a *= inner.v[size_t(y) * BIG + x];
            field.at(x, y) = p;
        }
    c.draw(field, 0, 0);

    // Ribbon with the initials across the upper middle.
    const std::string text = initials(name);
    const float ry = kind == 1 ? 214 : 196;
    const Path ribbon = {{30, ry}, {482, ry}, {462, ry + 46}, {482, ry + 92}, {30, ry + 92}, {50, ry + 46}};
    Mask rib(BIG, BIG);
    fill_polygon(rib, ribbon);
    Mask shadow = rib;
    shadow.blur(6);
    c.paint(shadow, hex("000000", 0.35f), 0, 8);
    const Rgba band = luminance(rim) < 0.12f ? hex("f4f6f8") : rim;
    c.paint(rib, band);
    const Rgba ink = luminance(band) > 0.5f ? scaled(rim, 1.0f) : hex("ffffff");
    const float size = text.size() >= 3 ? 78.0f : 92.0f;
    Mask letters(BIG, BIG);
    const TextStyle st{2.0f, 0, 6};
    float tw = bold.measure(text, size, st);
    const float fit = std::min(1.0f, 380.0f / std::max(tw, 1.0f));
    bold.draw_centred(letters, text, size * fit, 256, ry + 46 + size * fit * 0.36f, st);
    c.paint(letters, luminance(band) > 0.5f ? hex("15203a") : ink);

    // Emblem above or below the ribbon.
    const int emblem = int(hash01(id, 11) * 3) % 3;
    const float ey = kind == 1 ? 126 : 118;
    Mask em(BIG, BIG);
    if (emblem == 0) {  // star
        Path star;
        for (int k = 0; k < 10; ++k) {
            const float a = -1.5707963f + 3.14159265f * float(k) / 5;
            const float rr = (k % 2 == 0) ? 46 : 19;
            star.push_back({256 + rr * std::cos(a), ey + rr * std::sin(a)});
        }
        fill_polygon(em, star);
        Mask sh = em;
        sh.blur(4);
        c.paint(sh, hex("000000", 0.4f), 0, 4);
        c.paint(em, gold);
    } else if (emblem == 1) {  // ball
        fill_polygon(em, ellipse_path(256, ey, 40, 40, 60));
        c.paint(em, hex("ffffff"));
        Mask pent(BIG, BIG);
        Path p;
        for (int k = 0; k < 5; ++k) {
            const float a = -1.5707963f + 6.2831853f * float(k) / 5;
            p.push_back({256 + 15 * std::cos(a), ey + 15 * std::sin(a)});
        }
        fill_polygon(pent, p);
        for (int k = 0; k < 5; ++k) {
            const float a = -1.5707963f + 6.2831853f * (float(k) + 0.5f) / 5;
            Path q;
            for (int j = 0; j < 5; ++j) {
                const float b = a + 6.2831853f * float(j) / 5;
                q.push_back({256 + 36 * std::cos(a) + 11 * std::cos(b), ey + 36 * std::sin(a) + 11 * std::sin(b)});
            }
            fill_polygon(pent, q);
        }
        for (size_t i = 0; i < pent.v.size(); ++i) pent.v[i] *= em.v[i];
        c.paint(pent, hex("1b2233"));
        Mask edge(BIG, BIG);
        Path e = ellipse_path(256, ey, 40, 40, 60);
        e.push_back(e.front());
        fill_polygons(edge, stroke_path(e, 4));
        c.paint(edge, hex("1b2233"));
    } else {  // crown
        Path crown{{206, ey + 30}, {200, ey - 26}, {228, ey}, {256, ey - 40}, {284, ey}, {312, ey - 26}, {306, ey + 30}};
        fill_polygon(em, crown);
        Mask sh = em;
        sh.blur(4);
        c.paint(sh, hex("000000", 0.4f), 0, 4);
        c.paint(em, gold);
        Mask jewels(BIG, BIG);
        for (float jx : {222.0f, 256.0f, 290.0f}) fill_polygon(jewels, ellipse_path(jx, ey + 16, 7, 7, 16));
        c.paint(jewels, hex("c0283c"));
    }
    // The foot: a founding year for clubs (invented, from the id), two stars for the
    // national teams; light on a dark field, dark on a light one.
    const float fy = kind == 1 ? 392 : 376;
    // On a small plate in the rim's colour, so it reads over any motif.
    Mask plate(BIG, BIG);
    fill_polygon(plate, rounded_rect_path(188, fy - 44, 136, 58, 29));
    for (size_t i = 0; i < plate.v.size(); ++i) plate.v[i] *= inner.v[i];
    c.paint(plate, rim);
    const Rgba foot_ink = kits.id >= 100 && kits.id < 116 ? gold : hex("ffffff", 0.95f);
    Mask foot(BIG, BIG);
    if (kits.id >= 100 && kits.id < 116) {
        for (float sx : {226.0f, 286.0f}) {
            Path star;
            for (int k = 0; k < 10; ++k) {
                const float a = -1.5707963f + 3.14159265f * float(k) / 5;
                const float rr = (k % 2 == 0) ? 22 : 9;
                star.push_back({sx + rr * std::cos(a), fy - 14 + rr * std::sin(a)});
            }
            fill_polygon(foot, star);
        }
    } else {
        const int year = 1889 + int(hash01(id, 23) * 84);
        bold.draw_centred(foot, std::to_string(year), 50, 256, fy + 4, {1.0f, 0, 3});
    }
    for (size_t i = 0; i < foot.v.size(); ++i) foot.v[i] *= inner.v[i];
    c.paint(foot, foot_ink);
    return c.resized(SIDE, SIDE);
}

}  // namespace

int main(int argc, char** argv) {
    return run_asset_tool(argc, argv, "make_crests", 1, [](const ToolArgs& args) {
        std::vector<OutputFile> out;
        Typeface bold(args.font);
        if (!bold.ok()) {
            std::fprintf(stderr, "make_crests: cannot load %s\n", args.font.c_str());
            return out;
        }
        std::string file;
        int count = 0;
        for (int id = 0; id < MAX_TEAM_ID; ++id) {
            const TeamKits* kits = Atlas::strips(id);
            if (!kits) continue;
            const TeamRow* row = Atlas::teams(id);
            const std::string name = row ? std::string(row->name) : "Equipo " + std::to_string(id);
            append_crest_record(file, uint32_t(id), encode_png(crest(*kits, name, bold), 4));
            ++count;
        }
        std::printf("make_crests: %d crests\n", count);
        out.push_back({"assets/shields.bin", file});
        return out;
    });
}
