/*
 * Turns a person id and optional saved choices into a complete, repeatable appearance. The id
 * gives a look id and a serial, these give a default face and style, choices override them, and
 * the face record is then drawn for the result. Two random streams are used, one seeded from the
 * serial for the face record and one from the look id for the rest. Results depend on the order of
 * draws, so adding, removing or moving one changes the values drawn after it in that stream.
 */
#include "figures/identity.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/random.h"
#include "figures/appearance_map.h"

namespace zarvo {
namespace {

constexpr int64_t DATABASE = 50000;
constexpr int64_t HERO = 10;

// Non-negative remainder and floor division, also for negative a.
int64_t mod(int64_t a, int64_t n) {
    const int64_t r = a % n;
    return r < 0 ? r + n : r;
}
int64_t div_floor(int64_t a, int64_t n) {
    return (a - mod(a, n)) / n;
}

double uniform(Rng& g, double a, double b) {
    return g.randf_range(a, b);
}

Color hex(std::string_view text) {
    return Color::hex(text);
}

int individual_slot(int64_t look) {
    for (const auto& [id, slot] : Identity::INDIVIDUAL)
        if (id == look) return slot;
    return -1;
}

// The extra 3 per 32 serials makes people who share a default face (serial mod 32) differ: serials
// 0, 32 and 64 get beards 0, 5 and 4. A plain remainder by 6 would reach only three of the six
// styles for a given face.
int beard_of(int64_t serial) {
    return static_cast<int>(mod(serial + 3 * div_floor(serial, 32), 6));
}

}  // namespace

int64_t Identity::look_key(int64_t id) {
    if (const auto same = AppearanceMap::same(id)) return *same;
    return id;
}

Vec4 Identity::marks(int index) {
    return MARKS[static_cast<size_t>(mod(index, FACES))];
}

FaceProfile Identity::face_profile(int64_t look, int64_t serial, int index) {
    Rng h(static_cast<uint64_t>(112301 + serial * 53231));
    index = static_cast<int>(mod(index, FACES));
    FaceProfile f;

    // 1. The partner: another face of the same group.
    const int group = GROUP_OF[static_cast<size_t>(index)];
    std::array<int, 9> partners{};
    int count = 0;
    for (int k = 0; k < GROUP_SIZES[static_cast<size_t>(group)]; ++k) {
        const int member = GROUPS[static_cast<size_t>(group)][static_cast<size_t>(k)];
        if (member != index) partners[static_cast<size_t>(count++)] = member;
    }
    // Each group has at least three faces, so there is always a partner to choose once the face
    // itself is left out.
    const int partner = partners[static_cast<size_t>(h.randi_range(0, count - 1))];

    // 2. Dominant, sub and accent scan slots.
    int dominant = static_cast<int>(mod(7 * serial + 2, 10));
    std::array<int, 9> candidates{};
    int n = 0;
    for (int s = 0; s < 10; ++s)
        if (s != dominant) candidates[static_cast<size_t>(n++)] = s;
    const int pick = static_cast<int>(h.randi_range(0, 8));
    const int sub = candidates[static_cast<size_t>(pick)];
    // Closes the gap left by the sub slot, so the accent differs from both others. With dominant 2
    // and pick 2 the sub is 3, and the first eight entries become 0, 1, 4, 5 and so on to 9.
    for (int k = pick; k < 8; ++k) candidates[static_cast<size_t>(k)] = candidates[static_cast<size_t>(k + 1)];
    const int accent = candidates[static_cast<size_t>(h.randi_range(0, 7))];

    // 3. Three weights that add up to the total.
    const double total = uniform(h, 0.71, 0.95);
    // The dominant slot takes over half the total and the sub slot over half the rest. A total of
    // 0.8 with shares 0.7 and 0.7 gives 0.56, 0.168 and 0.072.
    const double wd = total * uniform(h, 0.54, 0.82);
    const double ws = (total - wd) * uniform(h, 0.57, 0.83);
    f.weights[static_cast<size_t>(dominant)] = static_cast<float>(wd);
    f.weights[static_cast<size_t>(sub)] = static_cast<float>(ws);
    f.weights[static_cast<size_t>(accent)] = static_cast<float>(total - wd - ws);

    // 4, 5. Structure and complexion.
    const double s0 = uniform(h, -0.79, 0.84);
    const double s1 = uniform(h, -0.63, 0.81);
    f.shape = {static_cast<float>(s0), static_cast<float>(s1)};
    const double d0 = uniform(h, 0.19, 0.58);
    const double d1 = uniform(h, 0.025, 0.82);
    const double d2 = uniform(h, -0.068, 0.075);
    const double d3 = uniform(h, 0, 1);
    f.detail = {static_cast<float>(d0), static_cast<float>(d1), static_cast<float>(d2), static_cast<float>(d3)};

    // 6, 7. Fixed faces.
    if (const int slot = individual_slot(look); slot >= 0) {
        f.weights = {};
        dominant = slot;
        f.weights[static_cast<size_t>(slot)] = 0.82f;
    }
    if (look == HERO) {
        f.shape = {0.34f, 0.22f};
        f.detail = {0, 0.29f, 0.025f, 0.317f};
    }

    // 8 to 11. Beard, relief tile, eye spacing.
    const int b = look == HERO ? 5 : beard_of(serial);
    // Slots 2 to 9 map to tiles 0 to 7; slots 0 and 1 have none and use the serial, so serial 4
    // (dominant 0) gets tile 4.
    f.surface = dominant >= 2 ? dominant - 2 : static_cast<int>(mod(serial, 8));
    const double scale = uniform(h, 0.73, 1.16);
    for (size_t k = 0; k < 3; ++k) f.beard[k] = static_cast<float>(BEARDS[static_cast<size_t>(b)][k] * scale);
    f.spacing = look == HERO ? 0.31f : static_cast<float>(uniform(h, -0.9, 0.94));

    f.marks = MARKS[static_cast<size_t>(partner)];
    f.tile = {partner % 4, (partner % 16) / 4};
    return f;
}

AppearanceProfile Identity::profile(int64_t id, const AppearancePrefs& opts) {
    AppearanceProfile p;
    const int64_t look = look_key(id);

    // 2. The designed look of a database slot (of the id itself, not of the look id).
    int packed = -1;
    {
        // Id 50101 is team 3, slot 5. When the team's list is too short for the slot, packed stays
        // -1 and the defaults come from the serial.
        const int64_t team = div_floor(id - DATABASE, 32);
        const int64_t slot = mod(id - DATABASE, 32);
        const auto list = AppearanceMap::looks(team);
        if (static_cast<int64_t>(list.size()) > slot) packed = list[static_cast<size_t>(slot)];
    }
    Rng g(static_cast<uint64_t>(27007 + look * 10501));

    // 4. Serial: the first elevens of the sixteen clubs before their second elevens.
    int64_t serial = look;
    if (id < 352) {
        const int64_t team = div_floor(id, 22);
        const int64_t slot = mod(id, 22);
        // Id 27 (team 1, slot 5) gets serial 16, and id 38 (team 1, slot 16) gets 11 + 5 + 176 =
        // 192.
        serial = team * 11 + mod(slot, 11) + (slot >= 11 ? 176 : 0);
    }

    // 5, 6. Default face and style, then the choices.
    int64_t def_face, def_style;
    if (packed >= 0) {
        // The low five bits hold the face and the rest the style: 101 is face 5, style 3.
        def_face = packed % 32;
        def_style = packed / 32;
    } else {
        def_face = mod(serial, 32);
        // The shift by 6 for each eleven faces keeps faces 0, 11 and 22 from sharing a style;
        // serials 0, 11 and 22 get 0, 6 and 1. Styles 11 to 17 never come from here, only from a
        // choice or a designed look.
        def_style = mod(serial + 6 * (def_face / 11), 11);
    }
    const int face = static_cast<int>(opts.face ? mod(*opts.face, 32) : def_face);
    const int style = static_cast<int>(mod(opts.style ? *opts.style : def_style, 18));

    // 7, 8. Face record and hair mesh.
    FaceProfile f = face_profile(look, serial + 757 * (face - def_face), face);
    p.cut = CUTS[static_cast<size_t>(STYLES[static_cast<size_t>(style)])];

    // 9. Beard style.
    int beard = look == HERO ? 5 : beard_of(serial);
    if (opts.beard) {
        beard = static_cast<int>(mod(*opts.beard, 6));
        f.beard = BEARDS[static_cast<size_t>(beard)];
    }

    // 10. Hair colour.
    Color hue = hex(HAIR[static_cast<size_t>(face)]).lightened(static_cast<float>(uniform(g, 0, 0.038)));
    if (hue.r > 0.35f) hue = {hue.r * 0.77f, hue.g * 0.86f, hue.b * 0.9f, 1};

    // 11, 12. Tone and body shape.
    float tone = static_cast<float>(std::clamp(TONES[static_cast<size_t>(face)] + uniform(g, -0.065, 0.045), 0.0, 1.0));
    std::array<double, 5> shape{};
    for (double& s : shape) s = uniform(g, -0.97, 0.98);
    // Slot 0 is drawn a second time over its own range. The loop's draw for it still advances the
    // stream, so dropping it would shift all later values.
    shape[0] = uniform(g, -0.54, 0.78);
    shape[1] *= 0.64;
    shape[2] *= 0.78;
    shape[3] *= 0.79;
    shape[4] *= 0.68;
    for (size_t k = 0; k < 5; ++k) p.shape[k] = static_cast<float>(shape[k]);

    // 13. The hero keeps his own face.
    p.hero = id == HERO && face == def_face;
    if (p.hero) {
        p.shape = {0.05f, -0.12f, 0.12f, 0.27f, 0.22f};
        tone = 0.295f;
        hue = hex("211d1c");
    }

    // 14. Dye.
    p.dye = static_cast<int>(mod((opts.dye ? mod(*opts.dye, 9) : -1) + 1, 9) - 1);
    if (p.dye >= 0) hue = hex(DYES[static_cast<size_t>(p.dye)]);

    // 15 to 18. Stubble, iris, proportions, grooming.
    const double stubble = uniform(g, 0.02, 0.83);  // drawn always, so later draws never shift
    p.stubble = beard == 0 ? 0.0f : static_cast<float>(stubble);
    // With serial 2 and detail.w 0.5 this is 26 + 41 = 67, so iris 3.
    const int64_t iris = mod(13 * serial + static_cast<int64_t>(std::floor(83.0 * f.detail.w)), 8);
    p.iris = hex(IRIS[static_cast<size_t>(iris)]);
    p.bulk = static_cast<float>(uniform(g, 0.979, 1.048));
    p.height = static_cast<float>(uniform(g, 0.968, 1.04));
    const double g0 = uniform(g, -0.015, 0.016);
    const double g1 = uniform(g, -0.012, 0.02);
    const double g2 = uniform(g, 0.1, 6.28);
    const double g3 = uniform(g, 0.75, 1.24);
    p.groom = {static_cast<float>(g0), static_cast<float>(g1), static_cast<float>(g2), static_cast<float>(g3)};

    p.id = id;
    p.look_id = look;
    p.style = style;
    p.sculpt = SCULPT[static_cast<size_t>(style)];
    p.beard = beard;
    p.face = f;
    p.index = face;
    p.marks = MARKS[static_cast<size_t>(face)];
    p.tone = tone;
    p.hue = hue;
    return p;
}

namespace {

// A saved choice as a whole number: integers as they are, reals truncated toward zero,
// booleans as 0 or 1, texts that hold a number read as one; anything else, and any value
// that is not finite or does not fit in 64 bits, is absent.
std::optional<int64_t> whole(const Value* v) {
    if (!v) return std::nullopt;
    if (v->is_int()) return v->as_int();
    if (v->is_bool()) return v->as_bool() ? 1 : 0;
    double d;
    if (v->is_real()) {
        d = v->as_real();
    } else if (v->is_text()) {
        const std::string& text = v->as_text();
        char* end = nullptr;
        d = std::strtod(text.c_str(), &end);
        // The number must reach the end of the text: "3.7" passes and later becomes 3, "12a" is
        // absent.
        if (text.empty() || end != text.c_str() + text.size()) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(d)) return std::nullopt;
    d = std::trunc(d);
    // The upper bound is excluded because 2^63 does not fit in int64_t; converting an out-of-range
    // double would be undefined.
    if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
    return static_cast<int64_t>(d);
}

// Gives null both for a record that is not a dictionary and for a missing key, which whole turns
// into an absent choice. The pointer refers into the record.
const Value* field(const Value& record, const char* key) {
    if (!record.is_dict()) return nullptr;
    const auto it = record.as_dict().find(DictKey(std::string(key)));
    return it == record.as_dict().end() ? nullptr : &it->second;
}

}  // namespace

AppearancePrefs Identity::prefs_from(const Value& record) {
    AppearancePrefs p;
    if (const auto v = whole(field(record, "face"))) p.face = static_cast<int>(mod(*v, 32));
    if (const auto v = whole(field(record, "style"))) p.style = static_cast<int>(mod(*v, 18));
    if (const auto v = whole(field(record, "dye"))) p.dye = static_cast<int>(mod(mod(*v, 9) + 1, 9) - 1);
    if (const auto v = whole(field(record, "beard"))) p.beard = static_cast<int>(mod(*v, 6));
    return p;
}

}  // namespace zarvo
