// Generates the footballer's body motion from parametric curves:
//   make_capture <capture_data.cpp> <clips.txt>
// capture_data.cpp: the Capture tables RUN (88 frames at 120 Hz, one stride) and STRIKE
// (65 frames, right-foot kick, contact at frame 26) compiled into the game.
// clips.txt: the looping clips Idle and Walk (30 frames per second) in the same frame
// form, read by the Blender model script, so that every clip comes from one set of curves.
//
// A frame is the hips height, then 17 unit quaternions (x, y, z, w) in bones::BODY order,
// each the bone's full local rotation for the skeleton's identity rest (bones straight,
// arms hanging). Model frame: x to the figure's left, y up, z forward. About x, a
// positive angle swings a hanging limb backward and tips a foot's toe down; a negative
// one bends a forearm forward. Everything is a pure function of the frame number.
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;

struct Q {
    double x = 0, y = 0, z = 0, w = 1;
};

Q mul(const Q& a, const Q& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Q axis(double x, double y, double z, double angle) {
    const double s = std::sin(angle / 2);
    return {x * s, y * s, z * s, std::cos(angle / 2)};
}

// Euler triple as the game composes it: Ry(y) * Rx(x) * Rz(z).
Q euler(double x, double y, double z) { return mul(mul(axis(0, 1, 0, y), axis(1, 0, 0, x)), axis(0, 0, 1, z)); }

// Body bone positions in BODY order.
enum {
    HIPS, SPINE, CHEST, NECK, HEAD, UARM_L, FARM_L, HAND_L, UARM_R, FARM_R, HAND_R,
    THIGH_L, SHIN_L, FOOT_L, THIGH_R, SHIN_R, FOOT_R, BODY_COUNT
};

struct Pose {
    double height = 0.95;
    std::array<std::array<double, 3>, BODY_COUNT> e{};  // Euler (x, y, z) per body bone
};

using Frame = std::array<double, 69>;

Frame frame_of(const Pose& p) {
    Frame f{};
    f[0] = p.height;
    for (int j = 0; j < BODY_COUNT; ++j) {
        Q q = euler(p.e[j][0], p.e[j][1], p.e[j][2]);
        if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
        const double n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        f[1 + 4 * j] = q.x / n;
        f[2 + 4 * j] = q.y / n;
        f[3 + 4 * j] = q.z / n;
        f[4 + 4 * j] = q.w / n;
    }
    return f;
}

// A periodic bump of width w around phase c (phases in radians).
double bump(double p, double c, double w) {
    double d = std::remainder(p - c, 2 * PI);
    return std::exp(-(d / w) * (d / w));
}

// One leg of a gait at phase p (0: the foot strikes the ground ahead, pi: it leaves behind).
// `reach` and `fold` scale the thigh swing and the knee fold of the swing phase.
void gait_leg(Pose& pose, int thigh, double p, double reach, double fold, double pelvis_pitch) {
    const double hip = -(0.22 * reach + 0.5 * reach * std::cos(p)) - pelvis_pitch;
    const double knee = 0.12 + 0.18 * reach * bump(p, 0.3 * PI, 0.35 * PI) + fold * bump(p, 1.45 * PI, 0.55 * PI);
    // The foot: level at the strike, toe down at the push-off, toe up as it swings through.
    const double sole = 0.55 * reach * bump(p, 0.95 * PI, 0.3 * PI) - 0.15 * bump(p, 1.8 * PI, 0.4 * PI);
    pose.e[thigh] = {hip, 0, 0};
    pose.e[thigh + 1] = {knee, 0, 0};
    pose.e[thigh + 2] = {sole - (hip + pelvis_pitch) - knee, 0, 0};
}

// A gait cycle at phase phi (the left foot strikes at 0, the right at pi).
Pose gait(double phi, double reach, double fold, double bounce, double lean, double swing, double elbow,
          double height) {
    Pose p;
    p.height = height - bounce * std::cos(2 * phi);
    const double twist = 0.11 * reach * std::cos(phi);
    const double pitch = 0.05 + 0.5 * lean;
    p.e[HIPS] = {pitch, -twist, 0.03 * reach * std::sin(phi)};
    p.e[SPINE] = {0.5 * lean, 0.45 * twist, -0.02 * reach * std::sin(phi)};
    p.e[CHEST] = {0.3 * lean, 0.75 * twist, 0};
    // The neck and head keep the gaze level and forward.
    p.e[NECK] = {-(pitch + 0.8 * lean) * 0.6, -0.1 * twist, 0};
    p.e[HEAD] = {-(pitch + 0.8 * lean) * 0.4, -0.1 * twist, 0};
    gait_leg(p, THIGH_L, phi, reach, fold, pitch);
    gait_leg(p, THIGH_R, phi + PI, reach, fold, pitch);
    // Arms swing against the legs of their side.
    for (int side = 0; side < 2; ++side) {
        const double s = side ? -1 : 1;
        const double c = std::cos(side ? phi + PI : phi);
        const int up = side ? UARM_R : UARM_L;
        p.e[up] = {swing * c - 0.1 * reach - 0.3 * lean, 0, s * (0.1 + 0.04 * reach)};
        p.e[up + 1] = {-(elbow + 0.25 * swing * (1 - c)), 0, 0};
        p.e[up + 2] = {0.1, 0, -s * 0.1};
    }
    return p;
}

// Catmull-Rom through keys (frame, value), held flat beyond the ends.
double curve(const std::vector<std::pair<double, double>>& keys, double f) {
    if (f <= keys.front().first) return keys.front().second;
    if (f >= keys.back().first) return keys.back().second;
    size_t i = 0;
    while (keys[i + 1].first < f) ++i;
    const double t = (f - keys[i].first) / (keys[i + 1].first - keys[i].first);
    const double p1 = keys[i].second, p2 = keys[i + 1].second;
    const double p0 = i > 0 ? keys[i - 1].second : p1;
    const double p3 = i + 2 < keys.size() ? keys[i + 2].second : p2;
    // Slopes scaled to the key spacing so uneven keys stay smooth and do not overshoot far.
    const double m1 = 0.5 * (p2 - p0) * (i > 0 ? 1.0 : 0.0), m2 = 0.5 * (p3 - p1) * (i + 2 < keys.size() ? 1.0 : 0.0);
    const double t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p1 + (t3 - 2 * t2 + t) * m1 + (-2 * t3 + 3 * t2) * p2 + (t3 - t2) * m2;
}

using Keys = std::vector<std::pair<double, double>>;

// The right-foot strike: a last stride onto the left foot, the right leg drawn back,
// whipped through the ball at frame 26, followed through and settled.
Pose strike(double f) {
    Pose p;
    // Highest at contact, as the body rises over the standing leg.
    p.height = 0.862 + 0.068 * std::exp(-((f - 26) / 14) * ((f - 26) / 14));
    const Keys hip_yaw{{0, 0.0}, {14, -0.32}, {26, 0.18}, {40, 0.3}, {64, 0.0}};
    const Keys lean{{0, 0.12}, {14, 0.05}, {26, -0.06}, {40, 0.1}, {64, 0.12}};
    const Keys r_hip{{0, 0.1}, {14, 0.6}, {26, -0.7}, {40, -1.25}, {52, -0.5}, {64, -0.25}};
    const Keys r_knee{{0, 0.4}, {14, 1.6}, {22, 1.05}, {26, 0.3}, {40, 0.2}, {52, 0.6}, {64, 0.35}};
    const Keys r_foot{{0, 0.0}, {14, 0.3}, {26, 0.55}, {40, 0.35}, {64, 0.05}};
    const Keys l_hip{{0, -0.45}, {14, -0.3}, {26, -0.15}, {40, 0.05}, {64, -0.15}};
    const Keys l_knee{{0, 0.35}, {14, 0.5}, {26, 0.42}, {40, 0.3}, {64, 0.4}};
    const Keys l_arm_out{{0, 0.2}, {14, 0.6}, {26, 0.95}, {40, 0.7}, {64, 0.25}};
    const Keys l_arm_fwd{{0, -0.1}, {14, -0.35}, {26, -0.3}, {40, 0.1}, {64, 0.0}};
    const Keys r_arm_out{{0, 0.15}, {14, 0.3}, {26, 0.45}, {40, 0.4}, {64, 0.15}};
    const Keys r_arm_fwd{{0, 0.1}, {14, 0.35}, {26, 0.15}, {40, -0.35}, {64, -0.1}};
    const double yaw = curve(hip_yaw, f), ln = curve(lean, f);
    p.e[HIPS] = {0.06, yaw, 0.04 * std::sin(f / 64 * PI)};
    p.e[SPINE] = {0.5 * ln, -0.35 * yaw, 0};
    p.e[CHEST] = {0.5 * ln, -0.35 * yaw, 0};
    p.e[NECK] = {-0.3 * ln + 0.08, -0.15 * yaw, 0};
    p.e[HEAD] = {0.1, -0.15 * yaw, 0};
    const double lh = curve(l_hip, f) - 0.06, lk = curve(l_knee, f);
    p.e[THIGH_L] = {lh, 0, 0.04};
    p.e[SHIN_L] = {lk, 0, 0};
    p.e[FOOT_L] = {-(lh + 0.06) - lk, 0, -0.04};
    const double rh = curve(r_hip, f) - 0.06, rk = curve(r_knee, f);
    p.e[THIGH_R] = {rh, 0, -0.06};
    p.e[SHIN_R] = {rk, 0, 0};
    p.e[FOOT_R] = {curve(r_foot, f), 0, 0};
    p.e[UARM_L] = {curve(l_arm_fwd, f), 0, curve(l_arm_out, f)};
    p.e[FARM_L] = {-0.5, 0, 0};
    p.e[HAND_L] = {0.05, 0, 0};
    p.e[UARM_R] = {curve(r_arm_fwd, f), 0, -curve(r_arm_out, f)};
    p.e[FARM_R] = {-0.6, 0, 0};
    p.e[HAND_R] = {0.05, 0, 0};
    return p;
}

// Standing: weight shift and breathing around a relaxed stance.
Pose idle(double t) {
    Pose p;
    const double b = std::sin(2 * PI * t), s = std::sin(2 * PI * t + 0.6);
    p.height = 0.948 + 0.002 * b;
    p.e[HIPS] = {0.02, 0.02 * s, 0.015 * s};
    p.e[SPINE] = {0.01 * b, -0.01 * s, -0.01 * s};
    p.e[CHEST] = {-0.015 * b, 0, 0};
    p.e[NECK] = {0.03, 0.03 * std::sin(2 * PI * t + 1.3), 0};
    p.e[HEAD] = {0.02 - 0.02 * std::sin(2 * PI * t + 2.0), 0, 0};
    for (int side = 0; side < 2; ++side) {
        const double sg = side ? -1 : 1;
        const int up = side ? UARM_R : UARM_L;
        p.e[up] = {-0.05 + 0.02 * b, 0, sg * (0.1 + 0.01 * b)};
        p.e[up + 1] = {-0.25, 0, 0};
        p.e[up + 2] = {0.08, 0, -sg * 0.08};
        const int th = side ? THIGH_R : THIGH_L;
        p.e[th] = {-0.03, 0, sg * 0.04 - 0.015 * s};
        p.e[th + 1] = {0.06, 0, 0};
        p.e[th + 2] = {-0.05, 0, -sg * 0.04 + 0.015 * s};
    }
    return p;
}

std::string fmt(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", std::abs(v) < 5e-7 ? 0.0 : v);
    return buf;
}

void write_table(std::ostream& o, const char* name, const std::vector<Frame>& frames) {
    o << "const std::array<Capture::Frame, " << frames.size() << "> Capture::" << name << "{{\n";
    for (const Frame& f : frames) {
        o << "    {";
        for (size_t i = 0; i < f.size(); ++i) o << (i ? ", " : "") << fmt(f[i]) << "f";
        o << "},\n";
    }
    o << "}};\n\n";
}

bool write_if_changed(const std::string& path, const std::string& text) {
    std::ifstream old(path, std::ios::binary);
    std::stringstream prev;
    prev << old.rdbuf();
    if (old && prev.str() == text) return true;
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_capture <capture_data.cpp> <clips.txt>\n";
        return 1;
    }
    std::vector<Frame> run, kick, idle_clip, walk;
    for (int f = 0; f < 88; ++f)
        run.push_back(frame_of(gait(2 * PI * f / 88, 1.0, 1.55, 0.04, 0.16, 0.55, 1.45, 0.955)));
    for (int f = 0; f < 65; ++f) kick.push_back(frame_of(strike(f)));
    // Clips at 30 frames per second, the last frame equal to the first.
    for (int f = 0; f <= 60; ++f) idle_clip.push_back(frame_of(idle(f / 60.0)));
    // Walk: one cycle of two 0.66 m steps per second, 1.32 m/s.
    for (int f = 0; f <= 30; ++f)
        walk.push_back(frame_of(gait(2 * PI * f / 30, 0.8, 0.9, 0.012, 0.0, 0.25, 0.3, 0.94)));

    std::ostringstream c;
    c << "// Generated by make_capture: do not edit.\n#include \"figures/capture.h\"\n\nnamespace zarvo {\n\n";
    write_table(c, "RUN", run);
    write_table(c, "STRIKE", kick);
    c << "}  // namespace zarvo\n";

    std::ostringstream t;
    t << "# Generated by make_capture: clip <name> <frames per second> <frame count>, then one\n"
         "# frame a line: hips height, 17 quaternions x y z w in BODY order.\n";
    for (const auto& [name, frames] : {std::pair<const char*, const std::vector<Frame>&>{"Idle", idle_clip},
                                       std::pair<const char*, const std::vector<Frame>&>{"Walk", walk}}) {
        t << "clip " << name << " 30 " << frames.size() << "\n";
        for (const Frame& f : frames) {
            for (size_t i = 0; i < f.size(); ++i) t << (i ? " " : "") << fmt(f[i]);
            t << "\n";
        }
    }
    if (!write_if_changed(argv[1], c.str()) || !write_if_changed(argv[2], t.str())) {
        std::cerr << "make_capture: cannot write the outputs\n";
        return 1;
    }
    return 0;
}
