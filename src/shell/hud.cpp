/*
 * Draws the match's overlays: the live HUD, the intro, goal and booking cards, radar, sponsor
 * elements and the pause or result panel. The constructor registers callbacks in the UI's screen
 * table, and each callback reads the match and the root's state afresh when it draws. The live HUD
 * is a chain of early returns, in which replays and the intro take the whole screen, and a goal or
 * booking card cuts off the captions, controls and radar that would follow. Small helpers turn
 * player indices, sides and pitch positions into records, colours and pixels for these screens.
 */
#include "shell/hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/utf8.h"
#include "commentary/sound.h"
#include "figures/strips.h"
#include "club/venues.h"
#include "shell/controls_overlay.h"
#include "shell/root_flow.h"
#include "shell/ui.h"
#include "simulation/referee.h"

namespace zarvo {
namespace {

// The dark of every HUD box over the broadcast.
const Color DARK = Color::hex("081322e0");
const Color YELLOW = Color::hex("ffe422");
const Color CARD_RED = Color::hex("ff3942");

// The format must hold exactly two int conversions. The buffer takes 63 bytes of text and anything
// longer is cut.
std::string printf_text(const char* format, int a, int b) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Pads to two digits so that names line up: number 7 with a gap of three spaces gives "07   " and
// then the name.
std::string numbered(const char* gap, int number, const std::string& name) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", number);
    return std::string(digits) + gap + name;
}

// Clamping makes an index out of range show the first or last venue instead of reading outside the
// list.
std::string venue_name(int venue) {
    const auto& names = Venues::NAMES;
    return std::string(names[size_t(std::clamp(venue, 0, int(names.size()) - 1))]);
}

// Takes the first list of the menu's choices, clamped like the venue, so a bad level still yields
// a name.
std::string difficulty_name(int diff) {
    const auto& names = Main::CHOICES[0];
    return names[size_t(std::clamp(diff, 0, int(names.size()) - 1))];
}

// The word of the latest kick for the watched match's ball card.
std::string kick_word(const std::string& event) {
    if (event == "pass") return "PASE";
    if (event == "through") return "PASE FILTRADO";
    if (event == "cross") return "CENTRO";
    if (event == "finesse") return "TIRO COLOCADO";
    if (event == "shoot") return "REMATE";
    // Other events give no word, so the ball card then shows the team's name alone.
    return "";
}

// Width and height of a PNG from its header; nothing when the bytes are not one.
std::optional<std::pair<uint32_t, uint32_t>> png_size(const std::string& bytes) {
    // Signature, chunk length and chunk type take 16 bytes, then width and height take 4 each;
    // with fewer than 24 bytes the reads below would run past the end.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return std::nullopt;
    auto word = [&](size_t at) {
        // PNG stores numbers with the high byte first. Each char goes through uint8_t before
        // widening, or a byte of 0x80 and up could be sign-extended and spoil the higher bits.
        // Bytes 0, 0, 1, 0 give 256.
        return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
               (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
    };
    const uint32_t w = word(16), h = word(20);
    // A zero height would make logo_aspect() divide by zero.
    if (w == 0 || h == 0) return std::nullopt;
    return std::make_pair(w, h);
}

}  // namespace

// The callbacks capture this, so the Hud must stay alive and at the same address as long as the UI
// may call them. Pause and result share post_game(), which tells them apart by the match's
// finished flag.
Hud::Hud(Main& root) : root_(root) {
    if (!root.ui) return;
    root.ui->screens["match"] = [this](UI& ui) { hud(ui); };
    root.ui->screens["pause"] = [this](UI& ui) { post_game(ui); };
    root.ui->screens["result"] = [this](UI& ui) { post_game(ui); };
    root.ui->screens["lineup"] = [this](UI& ui) { lineup(ui); };
    if (root.ui->tracking) {
        // draw_tracking() draws through the UI, so the UI is pointed at the tracking canvas for
        // that call. The earlier canvas must be put back, or later drawing would land on the wrong
        // one.
        root.ui->tracking->on_draw = [this, &root](Canvas& c) {
            Canvas* before = root.ui->swap_canvas(&c);
            draw_tracking(*root.ui);
            root.ui->swap_canvas(before);
        };
    }
}

// Reads the logo's header once and keeps the ratio; a negative aspect_ means not yet tried. The
// fallback 4.0 is stored before the read, so a missing or unreadable file isn't read again at each
// draw.
double Hud::logo_aspect() const {
    if (aspect_ < 0) {
        aspect_ = 4.0;
        if (auto bytes = root_.files().read_packed(LOGO)) {
            if (auto size = png_size(*bytes)) aspect_ = double(size->first) / double(size->second);
        }
    }
    return aspect_;
}

// True while a line is still being spoken, narration and sound are both on, and there is text to
// show. plain_caption() relies on this test for a non-null audio node.
bool Hud::narrating() const {
    const Audio* a = root_.audio_node;
    return a && a->until > a->speak_clock && a->narrate && a->enabled && !a->caption.empty();
}

// Maps a match index to a squad entry: the side picks the list and the index modulo n the place.
// With n = 11, index 14 is place 3 of its side's list. Null comes back for a negative index, an
// empty match or a list that is too short, so callers must check.
const PlayerRecord* Hud::record(const Match& m, int i) const {
    if (i < 0 || m.n <= 0) return nullptr;
    const std::vector<PlayerRecord>& list = m.side(i) == 0 ? root_.squad : root_.visitors;
    const size_t place = size_t(mod(i, m.n));
    return place < list.size() ? &list[place] : nullptr;
}

Color Hud::side_color(int s) const {
    return Color::hex(root_.colors[size_t(s & 1)], UI::CARD);
}

// Pitch positions are measured from the centre, and m.w and m.h are half sizes: a point at p.x = w
// lands RADAR_W pixels right of RADAR_X. The defaults replace sizes that aren't positive, which
// would break the division.
Vec2f Hud::radar_point(const Match& m, Vec2 p) {
    const double w = m.w > 0 ? m.w : 52.5, h = m.h > 0 ? m.h : 34.0;
    return {float(RADAR_X + p.x * RADAR_W / w), float(RADAR_Y + p.y * RADAR_H / h)};
}

// Possession of 30 against 10 gives 75 %. The small floor avoids dividing by zero before anyone
// has had the ball; both sides then read 0 %.
std::string Hud::share(double mine, double theirs) {
    const double whole = std::max(0.001, mine + theirs);
    return std::to_string(int(std::round(100.0 * mine / whole))) + " %";
}

// Works out the card's wording and colour at e seconds into the booking. Until 0.29 of the span
// after the draw it names only the foul and leaves the accent empty, which tells booking_card() to
// use the team's colour. A second yellow shows yellow first and turns to red 0.67 s after the span
// ends: with draw 1 and span 1, yellow from 1.29 and red from 2.67.
Hud::BookingLook Hud::booking_look(const BookingRecord& b, double e) {
    BookingLook look;
    look.status = b.fake ? "Simulación" : b.pen ? "Penal" : "Tiro libre";
    if (e < b.draw + 0.29 * b.span) return look;
    const bool sent = b.mode == Rules::DIRECT_RED || (b.mode == Rules::SECOND_YELLOW && e >= b.draw + b.span + 0.67);
    look.accent = sent ? "ff3942" : "ffe422";
    look.status += std::string("   /   ") +
                   (sent ? "Expulsión" : b.mode == Rules::SECOND_YELLOW ? "Segunda amarilla" : "Amarilla");
    return look;
}

// ---- The live HUD ----

void Hud::hud(UI& ui) const {
    // Counted before any return, so a call with no match to draw counts too.
    ui.hud_draws += 1;
    if (!root_.match || root_.match->players.empty()) return;
    const Match& m = *root_.match;
    const MatchReplays* interval = root_.flow ? root_.flow->interval.get() : nullptr;
    // The order sets the priority: the half-time show comes before an instant replay, and both
    // before the intro. Each one draws the whole HUD itself.
    if (interval && interval->active()) {
        interval_hud(ui);
        return;
    }
    if (interval && interval->quick()) {
        instant_hud(ui);
        return;
    }
    if (root_.intro_left > 0) {
        intro(ui, m);
        return;
    }
    const int s = root_.local & 1;
    const int a = m.active[size_t(s)];
    // The local side counts as attacking when its active player has the ball, a pass is on its way
    // to it, or the penalty is its own. The markers, the penalty prompt and the touch controls all
    // use this one answer.
    const bool attack = m.owner == a || m.incoming(s) || (m.penalty && m.pen_side == s);
    const bool watched = root_.mode == "quick" && root_.watch;
    const bool online = root_.mode == "online";
    // While the tracking layer is visible its own draw callback runs draw_tracking(), so markers
    // and radar points are skipped here. The radar's frame is still drawn on this canvas.
    const bool tracked = ui.tracking && ui.tracking->is_visible();
    if (!tracked && !watched) draw_markers(ui, m, s, a, attack);

    // The board's width depends on whether crests are shown, so its right edge is returned to
    // place the attack arrow 16 px after it.
    const float board_end = scoreboard(ui, m);
    if (!watched) ui.label(board_end + 16, 48, m.sign_for(s) > 0 ? "ATACAS  →" : "←  ATACAS", 18, UI::WHITE, 1);
    if (root_.opening_ad > 0) opening_brand(ui);
    if (online) {
        ui.label(958, 48, "EN LÍNEA   /   " + std::to_string(s + 1), 18, UI::LIME, 1, 300, 2);
    } else {
        ui.btn("pause", 1196, 16, 64, 48, "Ⅱ", false, 22);
    }
    // Stays -1 without a flow or a field; the goal card is drawn only for an index inside the
    // player list.
    const int scorer = root_.flow && root_.flow->field ? root_.flow->field->scorer() : -1;
    // A goal is recognised by the banner's text during the freeze, so rewording the banner without
    // "¡GOL!" would stop this card from appearing.
    if (m.freeze > 0 && m.banner.find("¡GOL!") != std::string::npos && scorer >= 0 &&
        size_t(scorer) < m.players.size()) {
        goal_card(ui, m, scorer, online);
        return;
    }
    if (m.booking && m.freeze > 0) {
        booking_card(ui, m);
        return;
    }
    // These cards start at y 74 on the left, the same spot as the referee's advantage box below;
    // the play_on tests keep the two from showing together.
    if (!watched && m.freeze <= 0 && m.play_on <= 0 && a >= 0) name_cards(ui, m, s, a);
    if (m.play_on > 0 && m.freeze <= 0) {
        ui.box(20, 74, 250, 36, DARK, 8);
        ui.label(34, 99, "ÁRBITRO   /   SIGA", 18, UI::LIME, 1, 226);
    }
    if (narrating()) {
        if (root_.audio_node->sponsored) {
            sponsor_caption(ui, 283, 83, 714, 39);
        } else {
            plain_caption(ui, 283, 83, 714, 39);
        }
    }
    // Until the kick is in flight, the prompt replaces the banner even without a freeze. In a
    // shootout at 3-2 the kicker's side reads "Penales  3 – 2   ·   Apunta y tira".
    const bool waiting_kick = m.penalty && !m.penalty_flight;
    if (m.freeze > 0 || waiting_kick) {
        std::string text = m.banner;
        if (waiting_kick) {
            text = m.shootout ? printf_text("Penales  %d – %d   ·   ", m.pens[0], m.pens[1]) : "Penal   ·   ";
            text += attack ? "Apunta y tira" : "Elige dónde atajar";
        }
        if (!text.empty()) {
            ui.box(340, 132, 600, 54, DARK, 10);
            ui.label(356, 169, text, 28, UI::LIME, 2, 568, 1);
        }
    }
    if (root_.mode == "drill") {
        const std::string goal = root_.drill == 0   ? "Pases   " + std::to_string(m.done_pass) + " / 5"
                                 : root_.drill == 1 ? "Consigue un gol"
                                                    : "Gana la tanda";
        // Right of the caption strip (which ends at x 997), under the pause button.
        ui.box(1008, 80, 252, 44, DARK, 10);
        ui.label(1020, 109, goal, 19, UI::LIME, 1, 228, 1);
    }
    // A watched match stops here: it has no local player, so it gets neither touch controls nor
    // radar.
    if (watched) {
        ai_captions(ui, m);
        return;
    }
    if (m.incoming(s)) {
        // In the drill goal's place: drawn over it where both show, opaque so that the goal
        // doesn't show through.
        const bool queued = m.buffered && m.tick <= m.buffered->expires;
        ui.box(1008, 80, 252, 44, root_.mode == "drill" ? DARK.with_alpha(1.0f) : DARK, 10);
        ui.label(1020, 109, queued ? "Jugada preparada" : "Al primer toque", 19, UI::LIME, 1, 228, 1);
    }
    // Reached only if nothing above returned, so replays, the intro, goal and booking cards and a
    // watched match leave the flag as it was.
    ui.show_controls = true;
    if (!tracked && ui.touch) ui.touch->sync(attack, m.penalty);
    // The radar needs configuration entry 8 to be 0 and is left out in the shooting view.
    if (root_.cfg && (*root_.cfg)[8] == 0 && !root_.shooting_view) {
        radar_frame(ui);
        if (!tracked) draw_points(ui, m, a);
    }
}

// Two bars of 110 px leave the picture visible between y 110 and 610; the texts and the skip
// button stay inside the bars.
void Hud::intro(UI& ui, const Match& m) const {
    ui.box(0, 0, 1280, 110, UI::INK, 0);
    ui.box(0, 610, 1280, 110, UI::INK, 0);
    ui.label(54, 70, "ZARVO FC    /    " + upper_es(venue_name(root_.venue)), 30, UI::LIME, 2, 1172);
    ui.label(54, 660, root_.names[0] + "   VS   " + root_.names[1], 28, UI::WHITE, 1, 900);
    ui.label(54, 694, m.rainy ? "LLUVIA" : "DESPEJADO", 16, UI::SOFT, 1);
    ui.btn("skip", 1060, 636, 190, 56, "Saltar   ›");
}

float Hud::scoreboard(UI& ui, const Match& m) const {
    // One team with outfits is enough to reserve a crest slot on both sides, which keeps the board
    // symmetrical; the names then narrow from 176 to 140 px.
    const bool crests = Strips::outfits(root_.team_a) != nullptr || Strips::outfits(root_.team_b) != nullptr;
    const float name_w = crests ? 140 : 176, crest_w = 36, y = 16, h = 48;
    // The background is drawn first, so its width is added up ahead: 542 px with crests, 526
    // without. The steps of x below walk across the same pieces, so a change to a piece's size has
    // to be made in both places.
    const float width = 8 + (crests ? crest_w + 8 : 0) + name_w + 88 + name_w + (crests ? crest_w + 8 : 0) + 8 + 70;
    ui.box(20, y, width, h, DARK, 10);
    float x = 20;
    ui.box(x, y, 6, h, side_color(0), 0);
    x += 10;
    if (crests) {
        ui.shield(root_.team_a, x, y + 6, crest_w);
        x += crest_w + 6;
    }
    ui.label(x + 6, y + 31, root_.names[0], 18, UI::WHITE, 1, name_w - 12, 1);
    x += name_w + 4;
    ui.box(x, y + 6, 80, h - 12, UI::LIME, 8);
    ui.label(x, y + 32, printf_text("%d - %d", m.score[0], m.score[1]), 22, UI::INK, 2, 80, 1);
    x += 84;
    ui.label(x + 6, y + 31, root_.names[1], 18, UI::WHITE, 1, name_w - 12, 1);
    x += name_w + 4;
    if (crests) {
        ui.shield(root_.team_b, x, y + 6, crest_w);
        x += crest_w + 6;
    }
    ui.box(x, y, 6, h, side_color(1), 0);
    x += 14;
    ui.label(x, y + 32, std::to_string(m.minute()) + "′", 20, UI::LIME, 1, 60, 1);
    return 20 + width;
}

// Reads the audio node without a check, so call it only after narrating() has returned true.
void Hud::plain_caption(UI& ui, float x, float y, float w, float h) const {
    ui.box(x, y, w, h, DARK, 8);
    ui.label(x + 12, y + h / 2 + 6, root_.audio_node->caption, 18, UI::WHITE, 1, w - 24, 1);
}

void Hud::goal_card(UI& ui, const Match& m, int scorer, bool online) const {
    const int t = m.side(scorer);
    ui.box(20, 580, 540, 112, DARK, 10);
    ui.box(20, 580, 8, 112, side_color(t), 0);
    ui.label(44, 622, "¡GOL!    /    " + upper_es(root_.names[size_t(t)]), 28, UI::LIME, 2, 500);
    std::string who = "Gol en propia puerta";
    // The scorer is named only if the player in m.last is on the scorer's side. A last player from
    // the other side, or none, keeps the own-goal text.
    if (m.last >= 0 && m.side(m.last) == t) {
        const PlayerRecord* r = record(m, scorer);
        who = numbered("    ", m.players[size_t(scorer)].num, r ? r->name : "");
    }
    ui.label(44, 670, who, 22, UI::WHITE, 2, 500);
    if (narrating()) plain_caption(ui, 576, 612, 440, 48);
    if (!online) ui.btn("skip_goal", 1060, 636, 190, 56, "Saltar   ›");
}

void Hud::booking_card(UI& ui, const Match& m) const {
    const BookingRecord& b = *m.booking;
    // An index outside the player list draws no card, and hud() still returns afterwards, so the
    // screen keeps only the scoreboard row.
    if (b.id < 0 || size_t(b.id) >= m.players.size()) return;
    const int t = m.side(b.id);
    // The freeze counts down from the booking's length, so their difference is the time elapsed:
    // length 4 with 3 left gives 1.
    const BookingLook look = booking_look(b, b.length - m.freeze);
    const Color accent = look.accent.empty() ? side_color(t) : Color::hex(look.accent);
    ui.box(20, 580, 540, 112, DARK, 10);
    ui.box(20, 580, 8, 112, accent, 0);
    ui.label(44, 622, upper_es(look.status), 26, accent, 2, 500);
    const PlayerRecord* r = record(m, b.id);
    ui.label(44, 670, numbered("    ", m.players[size_t(b.id)].num, r ? r->name : ""), 22, UI::WHITE, 2, 500);
    if (narrating()) plain_caption(ui, 576, 604, 680, 56);
}

// Shows the active player and, below, a rival who has the ball. y moves on only when the first
// card is drawn, so the rival's card takes the top place if the active player has no record or
// shirt number.
void Hud::name_cards(UI& ui, const Match& m, int s, int a) const {
    const PlayerRecord* mine = record(m, a);
    float y = 74;
    if (mine && mine->shirt) {
        ui.box(20, y, 250, 34, DARK, 8);
        ui.label(34, y + 23, numbered("   ", *mine->shirt, mine->name), 17, UI::LIME, 1, 226);
        y += 40;
    }
    if (m.owner >= 0 && m.side(m.owner) != s) {
        const PlayerRecord* carrier = record(m, m.owner);
        if (carrier && carrier->shirt) {
            ui.box(20, y, 250, 34, DARK, 8);
            ui.box(20, y, 6, 34, side_color(1 - s), 0);
            ui.label(34, y + 23, numbered("   ", *carrier->shirt, carrier->name), 17, UI::WHITE, 1, 226);
        }
    }
}

void Hud::ai_captions(UI& ui, const Match& m) const {
    // Held back while the opening sponsor panel is on screen.
    if (root_.opening_ad <= 0) {
        // Right of the caption strip, like the drill goal.
        ui.box(1008, 80, 252, 44, DARK, 10);
        ui.label(1018, 108, "IA vs. IA    /    " + difficulty_name(m.diff), 17, UI::LIME, 1, 232, 1);
    }
    if (m.freeze > 0 || m.penalty) return;
    // With nobody on the ball the card keeps the last player and adds the word of the latest kick;
    // with an owner it shows the team and the player only.
    const bool loose = m.owner < 0;
    const int player = loose ? m.last : m.owner;
    if (player < 0 || size_t(player) >= m.players.size()) return;
    const int b = m.side(player);
    // The card sits bottom left and jumps to x 780 when the ball is deep on the negative side: for
    // a half width of 52.5, beyond about -22.6.
    const float x = m.ball.x < -0.43 * m.w ? 780 : 20;
    ui.box(x, 600, 480, 92, DARK, 10);
    ui.box(x, 600, 8, 92, side_color(b), 0);
    std::string first = upper_es(root_.names[size_t(b)]) + "   ";
    if (loose) first += kick_word(m.sound_event);
    ui.label(x + 24, 634, first, 17, UI::SOFT, 1, 440);
    const PlayerRecord* r = record(m, player);
    ui.label(x + 24, 674, numbered("    ", m.players[size_t(player)].num, r ? r->name : ""), 22, UI::WHITE, 2, 440);
}

// ---- Radar ----

void Hud::radar_frame(UI& ui) const {
    // The frame uses fixed pixels, while the circle and the dots go through the RADAR_ constants.
    // Move or resize both together, or the dots will no longer match the outline.
    ui.box(534, 591, 212, 116, UI::INK.with_alpha(0.58f), 6);
    const Color edge = UI::WHITE.with_alpha(0.49f);
    ui.polyline({{542, 598}, {738, 598}, {738, 700}, {542, 700}, {542, 598}}, edge, 1);
    ui.line({640, 598}, {640, 700}, UI::WHITE.with_alpha(0.6f), 1);
    const Color circle = UI::WHITE.with_alpha(0.5f);
    // The centre circle is made of 30 straight chords of 12 degrees each.
    constexpr int SEGMENTS = 30;
    for (int i = 0; i < SEGMENTS; ++i) {
        const double a0 = 2 * M_PI * i / SEGMENTS, a1 = 2 * M_PI * (i + 1) / SEGMENTS;
        ui.line({float(RADAR_X + 13 * std::cos(a0)), float(RADAR_Y + 13 * std::sin(a0))},
                {float(RADAR_X + 13 * std::cos(a1)), float(RADAR_Y + 13 * std::sin(a1))}, circle, 1);
    }
}

void Hud::draw_points(UI& ui, const Match& m, int a) const {
    // The soft disk of the controls overlay, tinted.
    static const std::shared_ptr<CanvasTexture> none;
    // Bound by reference, so no shared pointer is copied at each draw. The static empty pointer
    // gives the reference something lasting to bind to when there is no touch overlay.
    const std::shared_ptr<CanvasTexture>& disk = ui.touch ? ui.touch->disk : none;
    const std::array<Color, 2> tint = {side_color(0), side_color(1)};
    for (size_t i = 0; i < m.players.size(); ++i) {
        // Players with two or more cards get no dot. The ball is drawn after the loop so that it
        // lies on top of the players.
        if (m.players[i].cards >= 2) continue;
        ui.dot(radar_point(m, m.players[i].p), int(i) == a ? 4.0f : 3.0f, tint[size_t(m.side(int(i)))], disk);
    }
    ui.dot(radar_point(m, m.ball), 3.7f, UI::WHITE, disk);
}

// ---- Sponsor elements ----

void Hud::sponsor_caption(UI& ui, float x, float y, float w, float h) const {
    // The logo fills the strip's height less 6 px above and below, and its width follows from the
    // aspect. At height 39 and aspect 4 it is 108 px wide, the red part 134, and the caption gets
    // what remains.
    const float logo_w = float((h - 12) * logo_aspect());
    const float inset = logo_w + 26;
    ui.box(x, y, w, h, Color::hex("111d2df5"), 6);
    ui.box(x, y, inset, h, Color::hex("bc0010"), 6);
    ui.image(LOGO, {x + 13, y + 6, logo_w, h - 12});
    const std::string caption = root_.audio_node ? root_.audio_node->caption : "";
    ui.label(x + inset + 8, y + h / 2 + 6, caption, 18, UI::WHITE, 1, w - inset - 16, 1);
}

// At 0.38 and above the panel rests at y 16. As opening_ad falls from there to 0, a smoothstep
// lifts it to -79, which takes its 64 px height fully off the screen.
void Hud::opening_brand(UI& ui) const {
    const double t = root_.opening_ad;
    const double s = std::clamp(t / 0.38, 0.0, 1.0);
    const double slide = s * s * (3 - 2 * s);
    // Level with the scoreboard, its lower edge above the caption strip and the boxes
    // right of it (y 80 on).
    const float top = float(std::round(16 - 95 * (1 - slide)));
    const bool online = root_.mode == "online";
    // Online the panel is narrower and further left, ending at x 1081 instead of 1153, as the
    // label at the top right takes more room than the pause button.
    const float left = online ? 686 : 718, width = online ? 395 : 435, height = 64;
    ui.box(left, top, width, height, Color::hex("061525f7"), 9);
    ui.box(left, top, 162, height, Color::hex("c40014"), 9);
    const float logo_h = float(137 / logo_aspect());
    ui.image(LOGO, {left + 12, top + (height - logo_h) / 2, 137, logo_h});
    ui.label(left + 174, top + 23, "PRESENTA", 13, UI::LIME, 1);
    // The round picks one of four slogans in turn: round 5 gives index 1. A negative round counts
    // as 0, since the remainder of a negative number could be negative.
    const std::string& slogan = SLOGANS[size_t(std::max(0, root_.sponsor_round) % 4)];
    ui.label(left + 174, top + 47, slogan, 20, UI::WHITE, 1, width - 189);
    // The line shortens with the time left and is full from 4.8 up. Offline its full length is 256
    // px, so 2.4 gives 128.
    const float length = float((width - 179) * std::clamp(t / 4.8, 0.0, 1.0));
    if (length > 0) ui.box(left + 168, top + height - 8, length, 2, Color::hex("e6303d"), 1);
}

// ---- Pause and result panel ----

void Hud::post_game(UI& ui) const {
    if (!root_.match) return;
    const Match& m = *root_.match;
    // The match's state, not the screen that was opened, decides between the result and the pause
    // layout.
    const bool result = m.finished;
    const bool local = root_.mode == "quick" || root_.mode == "event";
    const bool watched = root_.mode == "quick" && root_.watch;
    const float px = 200, py = 70, pw = 880, ph = 580;
    ui.box(px, py, pw, ph, UI::INK.with_alpha(0.94f), 16);
    ui.label(px + 36, py + 52, result ? "FIN DEL PARTIDO" : "PARTIDO EN PAUSA", 30, UI::LIME, 2);
    ui.label(px + pw - 336, py + 48, upper_es(local ? difficulty_name(m.diff) : venue_name(root_.venue)), 15,
             UI::SOFT, 1, 300, 2);
    // Names and score.
    ui.label(px + 36, py + 118, root_.names[0], 30, UI::WHITE, 2, 300, 0);
    ui.label(px + 340, py + 120, printf_text("%d  –  %d", m.score[0], m.score[1]), 44, UI::WHITE, 2, 200, 1);
    ui.label(px + pw - 336, py + 118, root_.names[1], 30, UI::WHITE, 2, 300, 2);
    std::string detail = result ? root_.summary
                                : "Minuto " + std::to_string(m.minute()) + "     /     " + venue_name(root_.venue);
    if (m.shootout) detail += printf_text("     ·     Penales %d – %d", m.pens[0], m.pens[1]);
    ui.label(px + 36, py + 152, detail, 17, UI::SOFT, 1, pw - 72, 1);
    // Statistics.
    const auto& st = m.stats;
    // Attempted passes come from the brains' histories, so both must exist before index 1 is read;
    // otherwise only completed passes are listed.
    const bool attempts = local && m.brains.size() >= 2;
    auto passes = [&](int k) {
        std::string t = std::to_string(st[size_t(k)].passes);
        if (attempts) t += " / " + std::to_string(m.brains[size_t(k)].history.passes);
        return t;
    };
    const std::array<std::array<std::string, 3>, 5> rows = {{
        {"Posesión", share(st[0].possession, st[1].possession), share(st[1].possession, st[0].possession)},
        {"Remates", std::to_string(st[0].shots), std::to_string(st[1].shots)},
        {attempts ? "Pases completos / intentados" : "Pases completos", passes(0), passes(1)},
        {"Faltas", std::to_string(st[0].fouls), std::to_string(st[1].fouls)},
        {"Tarjetas", std::to_string(st[0].cards), std::to_string(st[1].cards)},
    }};
    float y = py + 172;
    for (size_t i = 0; i < rows.size(); ++i) {
        ui.box(px + 36, y, pw - 72, 36, i % 2 == 0 ? UI::CARD : UI::CARD.lightened(0.05f), 6);
        ui.label(px + 56, y + 25, rows[i][1], 18, UI::WHITE, 1);
        ui.label(px + 240, y + 25, rows[i][0], 16, UI::SOFT, 1, pw - 480, 1);
        ui.label(px + pw - 256, y + 25, rows[i][2], 18, UI::WHITE, 1, 200, 2);
        y += 38;
    }
    // The rival defence, or what stands in for it.
    y += 12;
    if (local) {
        ui.label(px + 36, y + 20, "DEFENSA RIVAL", 15, UI::BLUE, 1);
        std::string reading = m.brains.empty() ? std::string() : m.brains[0].history.tendency();
        if (watched) {
            // A watched match has no "you", so the text's "tu " becomes "la ". Both are three
            // bytes long, so the search can go on at at + 3 without skipping or repeating text.
            for (size_t at = reading.find("tu "); at != std::string::npos; at = reading.find("tu ", at + 3)) {
                // Only the word "tu", not the end of another word.
                if (at == 0 || reading[at - 1] == ' ') reading.replace(at, 3, "la ");
            }
        }
        ui.label(px + 36, y + 46, reading, 17, UI::WHITE, 0, 500);
        const std::string plan = std::string("Plan   /   ") + PLANS[size_t(std::clamp(m.tactics[0], 0, 2))];
        // The plan can be changed only during a pause; on the result it is a plain label.
        if (result) {
            ui.label(px + pw - 296, y + 40, plan, 18, UI::LIME, 1, 260, 2);
        } else {
            ui.btn("mentality", px + pw - 316, y + 8, 280, 48, plan + "   ›", false, 17);
        }
    } else {
        ui.label(px + 36, y + 40, root_.mode == "drill" ? "Academia" : "Duelo privado", 20, UI::BLUE, 1, pw - 72, 1);
    }
    // The sponsor read while it plays over the result, else a separator.
    const Audio* a = root_.audio_node;
    // Much the same test as narrating(), but for a sponsored line only. The strip spans y 527 to
    // 575 and so clears the exit buttons at 586.
    if (result && a && a->sponsored && a->until > a->speak_clock && a->narrate && a->enabled) {
        sponsor_caption(ui, 236, 527, 808, 48);
    } else {
        ui.box(236, 550, 808, 1, UI::SOFT.with_alpha(0.35f), 0);
    }
    // Exits.
    const float by = py + ph - 64, bw = pw - 72;
    if (result) {
        // Only quick matches and drills offer a rematch. The two buttons split the 808 px into 396
        // each with a gap of 16; other modes get one button over the full width.
        if (root_.mode == "quick" || root_.mode == "drill") {
            ui.btn("leave", px + 36, by, bw / 2 - 8, 52, "Continuar", true, 20);
            ui.btn("retry", px + 36 + bw / 2 + 8, by, bw / 2 - 8, 52, "Revancha", false, 20);
        } else {
            ui.btn("leave", px + 36, by, bw, 52, "Continuar", true, 20);
        }
    } else {
        // Three buttons and two gaps of 16 share the 808 px, about 258.7 px for each button.
        const float third = (bw - 32) / 3;
        ui.btn("resume", px + 36, by, third, 52, "Reanudar", true, 20);
        ui.btn("lineup", px + 36 + third + 16, by, third, 52, "Sustituciones", false, 20);
        ui.btn("leave", px + 36 + 2 * (third + 16), by, third, 52, "Salir del partido", false, 20);
    }
}

}  // namespace zarvo
