/*
 * Animates a footballer's face by mixing a recorded take with procedural waves chosen by mood and
 * exertion. Each step advances the clocks, samples the take at a frame derived from the time in
 * the current mood, builds target weights, and eases the stored morphs, neck, gaze and hair toward
 * their targets. That state carries over from one step to the next, so the result depends on the
 * whole sequence of calls and their dt. The update call runs one step and then copies the outcome
 * to the mesh, teeth, eyes, skin and hair.
 */
#include "figures/facial_motion.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/material.h"
#include "engine/render/node3d.h"
#include "figures/figure_host.h"

namespace zarvo {
namespace {

#include "../../data/face_take.inc"

constexpr double HALF_TURN = 3.14159265358979323846;

double finite(double x) {
    // Step results feed back into stored state, where a single NaN would never fade out, so bad
    // inputs become 0.
    return std::isfinite(x) ? x : 0.0;
}

double smooth(double e0, double e1, double x) {
    // The two edges must differ, because their distance is the divisor.
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// x approaches y with factor f.
double toward(double x, double y, double f) {
    return x + (y - x) * f;
}

double rate_factor(double r, double dt) {
    // Makes easing independent of frame rate: toward a fixed target, two steps of dt / 2 end where
    // one of dt does. Rate 12 at 1/60 s gives about 0.18.
    return 1 - std::exp(-r * dt);
}

Vec2f limit(Vec2f v, double length) {
    const double l = std::sqrt(double(v.x) * v.x + double(v.y) * v.y);
    // Also covers the zero vector, which would otherwise divide by zero.
    if (l <= length) return v;
    return v * static_cast<float>(length / l);
}

int base64_digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Gathers six bits per character and emits a byte once eight are held, so "TQ==" gives the single
// byte 77. Decoding stops at the first '=' and drops leftover bits; any other foreign character,
// even a space, fails and leaves out partly filled.
bool base64(std::string_view text, std::vector<uint8_t>& out) {
    out.clear();
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        const int d = base64_digit(c);
        if (d < 0) return false;
        // Old bits may shift out at the top: at most 12 low bits are still needed.
        acc = (acc << 6) | static_cast<uint32_t>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((acc >> bits) & 0xff));
        }
    }
    return true;
}

double curl_of(std::string_view cut) {
    if (cut == "short04") return 0.15;
    if (cut == "Braids") return 0.22;
    if (cut == "Knot") return 0.24;
    if (cut == "short01") return 0.34;
    if (cut == "Crop") return 0.4;
    if (cut == "afro01") return 1.3;
    if (cut == "Twists") return 1.6;
    // Fallback for a cut not listed. Higher values make the hair swing further and, above 0.8,
    // settle more slowly.
    return 0.92;
}

}  // namespace

bool FaceTake::decode(std::string_view values_base64, std::string_view motion_base64) {
    std::vector<uint8_t> v, m;
    if (!base64(values_base64, v) || !base64(motion_base64, m)) return false;
    // Both sizes are checked before any member is written, so a failed decode leaves the take as
    // it was.
    if (v.size() != size_t(CHANNELS) * FRAMES || m.size() != size_t(FRAMES) * 5 * 2) return false;
    values = std::move(v);
    motion.resize(size_t(FRAMES) * 5);
    // Samples are little-endian signed 16-bit pairs, five to a frame: bytes 0x34 0x12 give 4660,
    // and 0xFF 0xFF gives -1.
    for (size_t i = 0; i < motion.size(); ++i)
        motion[i] = static_cast<int16_t>(static_cast<uint16_t>(m[2 * i] | (m[2 * i + 1] << 8)));
    return true;
}

std::shared_ptr<const FaceTake> FaceTake::recorded() {
    // Decoded once on first use, then shared read-only by the faces that were given no take of
    // their own.
    static const std::shared_ptr<const FaceTake> take = [] {
        auto t = std::make_shared<FaceTake>();
        if (!t->decode(TAKE_VALUES, TAKE_MOTION)) {
            // The program's own data: a still face rather than a crash if it were damaged.
            t->values.assign(size_t(CHANNELS) * FRAMES, 0);
            t->motion.assign(size_t(FRAMES) * 5, 0);
        }
        return t;
    }();
    return take;
}

FacialMotion::FacialMotion(int64_t look_id, std::string_view cut, std::shared_ptr<const FaceTake> take)
    : rng_(static_cast<uint64_t>(8379 + look_id * 3913)), take_(take ? std::move(take) : FaceTake::recorded()) {
    // The seed comes from look_id, so the same look gets the same traits, blinks and glances. The
    // draws share one generator: adding or reordering one changes the values that follow it.
    phase = rng_.randf_range(0, 2 * HALF_TURN);
    tempo = rng_.randf_range(0.87, 1.14);
    bias = rng_.randf_range(-0.28, 0.28);
    voice = rng_.randf_range(0.82, 1.13);
    cheek_response = rng_.randf_range(0.76, 1.07);
    lead = rng_.randf_range(-0.9, 0.9);
    blink_timer = rng_.randf_range(1.65, 3.9);
    breath = phase;
    alternate = (look_id % 2) != 0;
    curl = curl_of(cut);
}

// Maps seconds in the mood to a fractional frame. Goal plays 45 frames at 30 per second, then
// sways: 84 to 129, then between 129 and 145, or 142 to 187, then up to 190 for the alternate. The
// cosine starts at 0 at v = 1.5, so the join has no jump. Loss and strain run once and hold their
// last frame.
double FacialMotion::take_frame(int mood, double v) const {
    const double soft = 0.5 - 0.5 * std::cos(1.76 * v);
    switch (mood) {
    case GOAL: {
        const double f0 = alternate ? 142 : 84;
        if (30 * v < 45) return f0 + 30 * v;
        const double a = alternate ? 3 : 16;
        return f0 + 45 + a * (0.5 - 0.5 * std::cos(2.2 * (v - 1.5)));
    }
    case LOSS: return 194 + std::min(36.0, 30 * v);
    case CONCENTRATE: return 201 + 31 * soft;
    case STRAIN: return 295 + std::min(34.0, 30 * v);
    default: return 4 + 23 * soft;
    }
}

void FacialMotion::sample_take(int mood, double vocal) {
    // Clamped to the last frame, and the neighbour m as well, so that both rows exist.
    const double f = std::clamp(take_frame(mood, vocal), 0.0, double(FaceTake::FRAMES - 1));
    frame = f;
    const int n = static_cast<int>(std::floor(f));
    const int m = std::min(n + 1, FaceTake::FRAMES - 1);
    // Frame 84.25 mixes three quarters of row 84 with one quarter of row 85.
    const double u = f - n;
    for (size_t k = 0; k < 5; ++k) {
        const double a = take_->motion[size_t(n) * 5 + k], b = take_->motion[size_t(m) * 5 + k];
        rotation[k] = (a + (b - a) * u) * 0.0001;
    }
    for (size_t j = 0; j < size_t(FaceTake::CHANNELS); ++j) {
        // The row stride is written out as 32 and must equal CHANNELS, which sizes the table.
        const double a = take_->values[size_t(n) * 32 + j], b = take_->values[size_t(m) * 32 + j];
        take_samples[j] = (a + (b - a) * u) / 255.0;
    }
}

void FacialMotion::step(double dt, int mood, double exertion, Vec2f aim, double turn, double cycle, double lean,
                        bool wet) {
    // A negative dt counts as 0, so clocks never run backwards. finite() has to come first, as
    // clamping does not remove a NaN.
    dt = std::max(0.0, finite(dt));
    exertion = std::clamp(finite(exertion), 0.0, 1.0);
    turn = finite(turn);
    cycle = finite(cycle);
    lean = finite(lean);
    if (!std::isfinite(aim.x) || !std::isfinite(aim.y)) aim = {};
    // 1. Clocks.
    time += dt;
    // A change of mood restarts the take from its first frame. The comparison uses the mood as
    // passed in, which is why the range check comes after previous is stored.
    state_time = mood == previous ? state_time + dt : 0;
    previous = mood;
    if (mood < REST || mood > LOSS) mood = REST;

    // 2 to 5. Mood terms, waves, breathing, the take.
    const double focus = mood == CONCENTRATE, joy = mood == GOAL, hurt = mood == LOSS;
    // Exertion shows as strain in any mood; the strain mood only guarantees at least 0.88.
    const double strain = std::max(mood == STRAIN ? 0.88 : 0.0, exertion);
    const double flex = 0.5 + 0.5 * std::sin(2.2 * tempo * time + phase);
    // Breathing adds up its phase instead of multiplying time by a rate, so when strain alters the
    // rate the chest wave speeds up without jumping.
    breath += dt * (2 + 3.45 * strain) * tempo;
    const double intake = 0.5 + 0.5 * std::sin(breath);
    const double v = state_time * tempo;
    sample_take(mood, v);
    const auto& c = take_samples;

    // 6. Neck and eye offsets from the take.
    const double mw = 0.36 + 0.33 * joy + 0.13 * strain - 0.14 * focus;
    // The eyes follow the take more than twice as fast as the neck.
    const double kn = rate_factor(12, dt), ko = rate_factor(28, dt);
    neck = {static_cast<float>(toward(neck.x, rotation[0] * mw, kn)),
            static_cast<float>(toward(neck.y, rotation[1] * mw, kn)),
            static_cast<float>(toward(neck.z, rotation[2] * mw, kn))};
    ocular = {static_cast<float>(toward(ocular.x, rotation[3] * mw, ko)),
              static_cast<float>(toward(ocular.y, rotation[4] * mw, ko))};

    // 7, 8. Procedural terms and the mood's drive.
    const double cheer = joy * (0.26 + 0.74 * smooth(0.09, 0.47, v)) * (1 - smooth(0.73, 1.27, v));
    // Laughter fades in from v = 1.22, just as the opening cheer dies out at 1.27.
    const double laugh = joy * smooth(1.22, 1.69, v) * (0.5 + 0.5 * std::sin(7.8 * v + phase));
    const double grin = joy * (0.47 + 0.41 * smooth(0.62, 1.26, v) + 0.095 * intake);
    // What remains for idle motion after the strongest mood term; it reaches 0 in goal, loss and
    // concentration.
    const double settle = 1 - std::max({focus, strain, joy, hurt});
    const double inhale = 0.16 + 0.84 * intake;
    const double accent = joy * smooth(0, 0.15, v) * (1 - smooth(0.2, 0.54, v));
    // How strongly the take outweighs the procedural terms.
    const double drive = mood == GOAL ? 0.88 : mood == LOSS ? 0.54 : mood == CONCENTRATE ? 0.39 : 0.32;

    // 9. The eleven expression weights.
    const double opening = std::clamp(c[0] - 0.43 * c[1], 0.0, 1.0);
    const double smile = (c[2] + c[3]) / 2;
    std::array<double, 11> w{};
    w[0] = std::min(1.0, 0.01 * settle * intake + 0.28 * strain * inhale +
                             joy * (0.084 + 0.856 * cheer + 0.074 * intake + 0.17 * laugh) + 0.07 * hurt);
    w[0] = toward(w[0], 0.036 + 0.94 * opening + 0.09 * laugh, mood == GOAL ? 0.76 : mood == STRAIN ? 0.22 : 0.34);
    w[0] *= voice;
    // Keeps the mouth nearly closed in calm moods: 24% of the opening at no exertion, 78% at full.
    if (mood == REST || mood == CONCENTRATE) w[0] *= 0.24 + 0.54 * exertion;
    w[1] = 0.055 * settle + 0.33 * focus + 0.54 * strain + 0.21 * hurt + 0.056 * flex;
    w[1] = toward(w[1], 0.61 * (c[4] + c[5]), 0.69 * drive) + 0.17 * cheer + 0.11 * strain * inhale;
    w[2] = 0.07 + (0.11 + 0.25 * bias) * flex + 0.19 * joy + 0.27 * cheer + 0.12 * laugh;
    w[2] = toward(w[2], 0.81 * c[7], 0.74 * drive) + 0.19 * accent * (1 + lead);
    w[3] = 0.07 + (0.11 - 0.25 * bias) * (1 - flex) + 0.25 * joy + 0.19 * cheer;
    w[3] = toward(w[3], 0.81 * c[8], 0.74 * drive) + 0.19 * accent * (1 - lead);
    w[4] = toward(0.05 + 0.54 * hurt + 0.22 * joy + 0.07 * focus, 0.71 * c[6], 0.68 * drive);
    w[5] = 0.025 + 0.185 * focus + 0.295 * strain + 0.332 * grin + 0.13 * hurt + 0.116 * laugh;
    w[5] = toward(w[5], 0.41 * (c[11] + c[12]), 0.58 * drive) + 0.11 * cheer;
    w[6] = grin + 0.055 * settle * flex;
    // Loss leaves only 13% of this weight, even if the take itself carries some.
    w[6] = toward(w[6], std::min(1.0, 0.94 * smile + 0.46 * joy), 0.71 * drive) * (1 - 0.87 * hurt);
    w[7] = std::max(0.16 * settle + 0.36 * focus + 0.15 * hurt + 0.08 * strain * (1 - intake),
                    0.48 * (c[17] + c[18]) * drive);
    w[8] = std::max(0.32 * strain * (1 - intake) + 0.1 * hurt, (0.44 * c[15] + 0.21 * c[16]) * drive);
    w[9] = 0.045 + (0.61 * strain + 0.22 * focus + 0.33 * joy) * inhale +
           drive * (0.31 * (c[19] + c[20]) + 0.086 * (c[30] + c[31]));
    w[10] = std::max(0.55 * hurt + 0.135 * strain, 0.46 * (c[21] + c[22]) * hurt);

    // 10, 11. Smoothing; cheeks and sneers per side.
    const double k = rate_factor(13 * tempo, dt);
    const double cheeks = 0.39 * grin + 0.135 * cheer + 0.13 * strain;
    for (int side = 0; side < 2; ++side) {
        // lead favours one side with a larger and faster lift: at 0.9 the rates are 11.07 and
        // 6.93, so the cheeks never move in lockstep.
        const double lateral = side == 0 ? lead : -lead;
        const size_t s = static_cast<size_t>(side);
        const double lift =
            cheek_response * (cheeks * (1 + 0.21 * lateral) + drive * (0.55 * c[13 + s] + 0.16 * c[11 + s]));
        // Only an upper limit is needed, because none of the terms can be negative.
        morphs[32 + s] = static_cast<float>(
            toward(morphs[32 + s], std::min(1.0, lift), 1 - std::exp(-dt * tempo * (9 + 2.3 * lateral))));
        const double sneer = drive * (0.64 * c[19 + s] + 0.42 * c[30 + s]) + 0.14 * strain + 0.19 * cheer;
        morphs[34 + s] = static_cast<float>(toward(morphs[34 + s], std::min(1.0, sneer), k));
    }
    // 12. Expression targets 7..17.
    for (size_t j = 0; j < 11; ++j)
        morphs[7 + j] = static_cast<float>(toward(morphs[7 + j], std::clamp(w[j], 0.0, 1.0), k));

    // 13. Blinks.
    if (time >= blink_timer) {
        last_blink = time;
        // The shortest gap is about 1.8 s, well beyond the 0.18 s a blink lasts, so blinks do not
        // overlap.
        blink_timer = time + rng_.randf_range(2.1, 5.45) / tempo;
    }
    const double since = time - last_blink;
    // Closes within 0.056 s, holds briefly and is open again at 0.18 s. A negative last_blink
    // means none has happened yet.
    double blink = last_blink < 0 ? 0.0 : smooth(0, 0.056, since) * (1 - smooth(0.072, 0.18, since));

    // 14 to 16. Teeth, lids.
    teeth_shown = morphs[7] > 0.124f || morphs[13] > 0.32f;
    const double narrowed = morphs[12];
    // Blinks in the take and timed ones share the lids; the more closed of the two wins.
    blink = std::max(blink, 0.5 * (c[9] + c[10]));
    const double aperture =
        std::clamp(-0.1 + 0.072 * strain + 0.04 * focus + 0.042 * lead - 0.28 * gaze.y - 0.041 * accent, -0.2, 0.115);
    // Runs from the resting aperture to the closed value, which is 0.95 for a relaxed eye and
    // 0.695 when narrowed is 0.5. The gaze inside aperture is still the previous step's, as it is
    // updated further down.
    morphs[0] = static_cast<float>(aperture + (0.95 - 0.51 * narrowed - aperture) * blink);

    // 17. Asymmetries.
    morphs[19] = static_cast<float>(toward(
        morphs[19], std::clamp(0.65 * (c[2] - c[3]) + lead * (0.115 * grin + 0.04 * intake + 0.026 * strain), -0.24, 0.24),
        k));
    // Not eased, so it stays in time with the take's blink, which reaches the lids unsmoothed as
    // well.
    morphs[20] = static_cast<float>(0.38 * (c[9] - c[10]));
    morphs[23] = static_cast<float>(toward(morphs[23], std::clamp(c[26] - c[27] + 0.48 * (c[28] - c[29]), -0.68, 0.68), k));

    // 18. Glances.
    if (time >= glance_timer) {
        // The interval is redrawn with each glance, so the eyes show no regular beat.
        glance_timer = time + rng_.randf_range(0.53, 1.73);
        const double gx = rng_.randf_range(-0.2, 0.2);
        const double gy = rng_.randf_range(-0.085, 0.088);
        glance = {static_cast<float>(gx), static_cast<float>(gy)};
    }

    // 19. Gaze.
    const double g = 0.76 - 0.59 * focus - 0.39 * joy;
    // Glances are scaled by g: 0.76 at rest, 0.37 after a goal and 0.17 in concentration, where
    // the eyes stay on the aim.
    double tx = aim.x + glance.x * g + ocular.x + 0.22 * (c[23] - c[24]);
    const double ty = aim.y + glance.y * g - 0.25 * hurt - 0.036 * joy + ocular.y + 0.22 * (0.23 - c[25]);
    // The eyes shift against the turn, by at most 0.12: a turn of 5 would give 0.16 and is cut.
    // Concentration keeps only 27% of it.
    tx -= std::clamp(0.032 * turn, -0.12, 0.12) * (1 - 0.73 * focus);
    const Vec2f target = limit({static_cast<float>(tx), static_cast<float>(ty)}, 0.6);
    const double kg = rate_factor(24, dt);
    // The small wobble is added after the length limit, so the eyes keep moving even at the edge
    // of their range.
    gaze = {static_cast<float>(toward(gaze.x, target.x + 0.012 * std::sin(9.2 * time + phase), kg)),
            static_cast<float>(toward(gaze.y, target.y + 0.012 * std::cos(6.1 * time + phase), kg))};

    // 20. Skin tension.
    tension = {morphs[8], morphs[12], morphs[13]};

    // 21. Hair inertia: a critically damped spring toward the swing's centre.
    const double swing_x = -0.00054 * turn;
    // The bounce goes through two full waves per unit of cycle and vanishes without strain.
    const double swing_y = 0.0027 * strain * std::sin(4 * HALF_TURN * cycle + 0.6) + 0.0016 * lean;
    // The floor gives all cuts below 0.8 the same rate, 27.5 when dry; a curl of 1.6 gives 13.75.
    const double omega = (wet ? 27.0 : 22.0) / std::max(0.8, curl);
    spring_rate = omega;
    const double scale = curl * (wet ? 0.69 : 1.0);
    const Vec2f centre = limit({static_cast<float>(swing_x * scale), static_cast<float>(swing_y * scale)}, 0.008);
    // The spring is solved exactly for a centre held still over dt, so a long frame cannot make it
    // overshoot and grow as step-by-step integration could.
    const double d = std::exp(-omega * dt);
    const double ex = sway.x - centre.x, ey = sway.y - centre.y;
    // Both helpers use the old position and velocity, so they must be computed before sway is
    // overwritten.
    const double jx = sway_velocity.x + omega * ex, jy = sway_velocity.y + omega * ey;
    sway = {static_cast<float>(centre.x + (ex + dt * jx) * d), static_cast<float>(centre.y + (ey + dt * jy) * d)};
    sway_velocity = {static_cast<float>((sway_velocity.x - omega * dt * jx) * d),
                     static_cast<float>((sway_velocity.y - omega * dt * jy) * d)};
}

void FacialMotion::update(ActorRecord& a, double dt, int mood, double exertion, Vec2f aim, double turn) {
    bool wet = false;
    if (a.hair) {
        // A missing parameter or one that is not a bool leaves the hair dry.
        const ParamValue v = a.hair->get("wet");
        if (const bool* b = std::get_if<bool>(&v)) wet = *b;
    }
    // Must come before the writes below, which read what this step leaves in the members.
    step(dt, mood, exertion, aim, turn, a.cycle, a.lean, wet);
    if (a.face)
        for (int t : TARGETS) a.face->set_morph_weight(t, morphs[static_cast<size_t>(t)]);
    if (a.teeth) a.teeth->visible = teeth_shown;
    if (a.eyes) {
        // Other kinds of material have no gaze to set and are passed over.
        if (auto m = std::dynamic_pointer_cast<ShaderMaterial>(a.eyes->material_override))
            m->set("gaze", Vec2f{gaze.x, gaze.y});
    }
    if (a.skin) a.skin->set("tension", tension);
    for (const auto& layer : a.layers)
        if (layer && layer->shader() && layer->shader()->name() == "hair") layer->set("inertia", sway);
}

}  // namespace zarvo
