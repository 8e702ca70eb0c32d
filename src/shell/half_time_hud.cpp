// The half-time show's screen: a top bar with the time left, the first-half statistics
// board or the goal being replayed, the stage's commentary line in the bottom bar, the skip
// to the countdown, and the countdown's dial. Everything is read from the show's state and
// the match at each draw.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/utf8.h"
#include "commentary/lines.h"
#include "shell/hud.h"
#include "shell/root_flow.h"
#include "shell/ui.h"

namespace zarvo {
namespace {

// DARK also exists in hud.cpp; the unnamed namespace gives each source file its own copy, so the
// two don't clash at link time.
const Color DARK = Color::hex("081322e0");
const Color BAR = Color::hex("050d19f0");

// The format must take exactly two ints, since the varargs call converts nothing. Text beyond 95
// bytes is cut, and the accented letters in these strings count as two bytes each in UTF-8.
std::string two(const char* format, int a, int b) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}  // namespace

// What comes next depends on the stage first: past "start" it is the second half. Only at "start"
// does the clip count matter: several goals, one goal, or with none straight to the analysis.
std::string Hud::half_time_hint(const ReplayView& v) {
    if (v.stage != "start") return "A continuación   /   Segundo tiempo";
    if (v.clips > 1) return "A continuación   /   Repetición de los goles";
    if (v.clips == 1) return "A continuación   /   Repetición del gol";
    return "A continuación   /   Análisis del primer tiempo";
}

// Cubic ease-out: the dial starts at radius 95, shrinks fast and settles at 85. At progress 0.5, u
// cubed is 0.125, so the radius is already 86.25.
double Hud::dial_radius(double progress) {
    const double u = 1 - std::clamp(progress, 0.0, 1.0);
    return 85 + 10 * u * u * u;
}

// Without a flow or an interval a default ReplayView is used, so the drawing below needs no
// further null checks. The "count" stage gives the screen to countdown() and returns, so neither
// bar and neither button is drawn then.
void Hud::interval_hud(UI& ui) const {
    if (!root_.match) return;
    const MatchReplays* interval = root_.flow ? root_.flow->interval.get() : nullptr;
    const ReplayView v = interval ? interval->view() : ReplayView{};
    const Match& m = *root_.match;
    const bool online = root_.mode == "online";
    if (v.stage == "count") {
        countdown(ui, m, v);
        return;
    }
    // Both tests are needed: v.current is dereferenced further down whenever this is true. A
    // "replay" stage with no card falls back to the dimmed picture and the statistics board.
    const bool replaying = v.stage == "replay" && v.current.has_value();
    if (!replaying) ui.box(0, 0, 1280, 720, UI::INK.with_alpha(0.62f), 0);

    // The top bar.
    ui.box(0, 0, 1280, 72, BAR, 0);
    ui.image("icon.png", {22, 14, 44, 44});
    ui.label(78, 47, "ZARVO FC", 24, UI::WHITE, 2);
    // The divider follows the measured title, 16 px after it. With no valid italic font the width
    // is taken as 130, which puts it at x 224.
    const float divider = 78 + (ui.italic.valid() ? ui.italic.measure("ZARVO FC", 24) : 130) + 16;
    ui.box(divider, 22, 2, 30, UI::SOFT.with_alpha(0.5f), 0);
    ui.label(divider + 18, 47, "DESCANSO", 24, UI::LIME, 2);
    // The slot counts from zero and the total is the sum of both scores: slot 0 at 2-1 reads 01 DE
    // 03.
    const std::string middle = replaying ? two("REPETICIÓN    /    %02d   DE   %02d", v.slot + 1, m.score[0] + m.score[1])
                                         : "PRIMER TIEMPO    /    45′";
    ui.label(420, 45, middle, 18, UI::SOFT, 1, 440, 1);
    // Rounded up, so 0 shows only once the time has run out: 12.4 gives 13. The tiny subtraction
    // stops a value a hair above 12 from showing as 13, and a negative time is held at 0.
    const int left = int(std::ceil(std::max(0.0, m.interval_left) - 1e-9));
    ui.label(880, 45, "Se reanuda en   " + std::to_string(left) + " s", 17, UI::SOFT, 1, 290, 2);
    // An online match gets a label where the pause button would be, and further down no skip
    // button either.
    if (online) {
        ui.label(1180, 45, "EN LÍNEA", 17, UI::LIME, 1, 84, 2);
    } else {
        ui.btn("pause", 1196, 12, 64, 48, "Ⅱ", false, 22);
    }

    if (replaying) {
        const ReplayCard& c = *v.current;
        // The mask keeps the index at 0 or 1 for the two-entry names and colours.
        const int t = c.team & 1;
        ui.box(20, 88, 260, 38, DARK, 8);
        ui.label(34, 113, v.angle, 17, UI::WHITE, 1, 232);
        ui.box(20, 496, 600, 108, DARK, 10);
        ui.box(20, 496, 8, 108, side_color(t), 0);
        ui.label(44, 530, "GOL   /   " + std::to_string(c.minute) + "′     " + upper_es(root_.names[size_t(t)]), 19,
                 UI::LIME, 1, 440);
        ui.label(44, 580, c.author, 30, UI::WHITE, 2, 440);
        ui.box(500, 530, 100, 48, UI::CARD, 8);
        ui.label(500, 563, two("%d - %d", c.score[0], c.score[1]), 24, UI::WHITE, 2, 100, 1);
        ui.box(0, 618, 1280, 6, UI::WHITE.with_alpha(0.22f), 0);
        // Clamped so that the fill can't leave the 1280 px track; progress 0.25 gives 320 px.
        const float fill = float(1280 * std::clamp(v.progress, 0.0, 1.0));
        if (fill > 0) ui.box(0, 618, fill, 6, UI::LIME, 0);
    } else {
        stats_board(ui, m, v);
    }

    // The bottom bar: the stage's tag and line, and the skip.
    ui.box(0, 628, 1280, 92, BAR, 0);
    const std::string tag = v.stage == "analysis" ? "ANÁLISIS" : replaying ? "LA JUGADA" : "AL DESCANSO";
    ui.box(24, 642, 176, 30, UI::LIME, 6);
    ui.label(24, 664, tag, 17, UI::INK, 2, 176, 1);
    std::string line = "El partido se reanudará en breve.";
    // v.comment is a key into the line bank and the first line found is shown. An empty key, an
    // unknown one or an empty list keeps the general sentence above.
    if (!v.comment.empty()) {
        if (const auto* lines = bank_lines(v.comment); lines && !lines->empty()) line = lines->front();
    }
    // Offline the line must end before the skip button at x 970: 24 + 927 is 951. Online there is
    // no button, so it may run to 1230.
    ui.label(24, 704, line, 21, UI::WHITE, 1, online ? 1206 : 927);
    if (!online) ui.btn("second_half", 970, 646, 286, 58, "Saltar resumen   ›", true, 19);
}

// The board is laid out as a mirror about x 640, side 0 on the left and side 1 on the right. Its
// bars start at the inner ends of their tracks and grow outwards.
void Hud::stats_board(UI& ui, const Match& m, const ReplayView& v) const {
    const float x = 240, y = 96, w = 800, h = 488;
    ui.box(x, y, w, h, DARK, 16);
    ui.box(x + 24, y + 20, 72, 6, side_color(0), 0);
    ui.box(x + w - 96, y + 20, 72, 6, side_color(1), 0);
    ui.label(x + 24, y + 70, root_.names[0], 24, UI::WHITE, 2, 260, 0);
    ui.label(x + 300, y + 74, two("%d  –  %d", m.score[0], m.score[1]), 40, UI::LIME, 2, 200, 1);
    ui.label(x + w - 284, y + 70, root_.names[1], 24, UI::WHITE, 2, 260, 2);
    ui.box(x + 24, y + 96, w - 48, 1, UI::SOFT.with_alpha(0.35f), 0);
    const auto& st = m.stats;
    const std::array<const char*, 5> titles = {"Posesión", "Remates", "Pases completos", "Faltas", "Tarjetas"};
    // The view holds a single possession figure, side 0's; side 1 gets the remainder, so the pair
    // adds up to 100.
    const int share = std::clamp(v.possession, 0, 100);
    const std::array<std::array<int, 2>, 5> values = {{{share, 100 - share},
                                                       {st[0].shots, st[1].shots},
                                                       {st[0].passes, st[1].passes},
                                                       {st[0].fouls, st[1].fouls},
                                                       {st[0].cards, st[1].cards}}};
    constexpr float TRACK = 198;
    float row = y + 110;
    for (size_t i = 0; i < titles.size(); ++i) {
        const auto [a, b] = values[i];
        const std::string suffix = i == 0 ? " %" : "";
        ui.label(x + 24, row + 28, std::to_string(a) + suffix, 22, UI::WHITE, 1);
        ui.label(x + 240, row + 28, titles[i], 16, UI::SOFT, 1, w - 480, 1);
        ui.label(x + w - 224, row + 28, std::to_string(b) + suffix, 22, UI::WHITE, 1, 200, 2);
        const float track_y = row + 40, left_end = x + 24 + TRACK, right_start = x + w - 24 - TRACK;
        ui.box(x + 24, track_y, TRACK, 6, UI::WHITE.with_alpha(0.12f), 0);
        ui.box(right_start, track_y, TRACK, 6, UI::WHITE.with_alpha(0.12f), 0);
        // Both bars share one scale: shots of 3 and 1 fill 148.5 and 49.5 of the 198 px. The floor
        // of 1 avoids dividing by zero, and 0-0 leaves both tracks empty.
        const float sum = float(std::max(1, a + b));
        const float fill_a = TRACK * float(std::max(0, a)) / sum, fill_b = TRACK * float(std::max(0, b)) / sum;
        if (fill_a > 0) ui.box(left_end - fill_a, track_y, fill_a, 6, side_color(0), 0);
        if (fill_b > 0) ui.box(right_start, track_y, fill_b, 6, side_color(1), 0);
        row += 64;
    }
    // Five rows of 64 from y 206 end at 526, so this rule sits at 532 and the hint's baseline at
    // 568, inside the board's lower edge at 584. A sixth row would not fit.
    ui.box(x + 24, row + 6, w - 48, 1, UI::SOFT.with_alpha(0.35f), 0);
    ui.label(x + 24, row + 42, half_time_hint(v), 18, UI::BLUE, 1, w - 48, 1);
}

void Hud::countdown(UI& ui, const Match& m, const ReplayView& v) const {
    ui.box(0, 0, 1280, 720, UI::INK.with_alpha(0.35f), 0);
    ui.box(390, 22, 500, 60, DARK, 12);
    ui.label(404, 61, root_.names[0], 20, UI::WHITE, 1, 180, 2);
    ui.label(590, 63, two("%d  –  %d", m.score[0], m.score[1]), 26, UI::LIME, 2, 100, 1);
    ui.label(696, 61, root_.names[1], 20, UI::WHITE, 1, 180, 0);
    const Vec2f centre{640, 320};
    const double p = std::clamp(v.progress, 0.0, 1.0);
    const float r = float(dial_radius(p));
    ui.disc(centre, r, DARK);
    ui.ring(centre, r, UI::SOFT.with_alpha(0.45f), 6, 72);
    // The arc shows what is left: a full turn at progress 0, three quarters at 0.25, nothing at 1.
    // Subtracting a quarter turn starts it at the top of the dial.
    const float sweep = float(2 * M_PI * (1 - p));
    if (sweep > 0) ui.arc(centre, r, -float(M_PI) / 2, sweep, UI::LIME, 7, 72);
    ui.label(540, 350, std::to_string(v.count), 84, UI::WHITE, 2, 200, 1);
    ui.box(460, 442, 360, 86, DARK, 12);
    ui.label(460, 478, "SEGUNDO TIEMPO", 24, UI::LIME, 2, 360, 1);
    ui.label(472, 510, "Saca " + root_.names[1], 18, UI::WHITE, 1, 336, 1);
}

}  // namespace zarvo
