#pragma once
// What the interface draws during a match: the live HUD over the broadcast (kick-off
// intro, scoreboard, direction of attack, pause or seat, goal and booking cards, name
// cards, captions, banners, penalty lines, the drill's goal, the AI captions, the
// first-time prompt, the radar), the quick replay's overlay, the sponsor caption box and
// opening banner, the pause and result panel, the substitution screen (match_panels.cpp),
// the half-time show's screen (half_time_hud.cpp), and the markers and radar dots
// (tracking.cpp). Nothing here keeps state between draws: every element is decided afresh
// from the root, the match, the replays and the narrator.
#include <array>
#include <string>

#include "shell/match_ports.h"
#include "shell/root.h"

namespace zarvo {

class UI;

class Hud {
  public:
    static constexpr const char* LOGO = "assets/teluvia-white.png";
    // The radar's map: centre and half-extents in canvas units.
    static constexpr float RADAR_X = 640, RADAR_Y = 649, RADAR_W = 98, RADAR_H = 51;
    static constexpr std::array<const char*, 3> PLANS = {"Defensivo", "Equilibrado", "Ofensivo"};
    static constexpr std::array<const char*, 4> SLOGANS = {"El fútbol nos conecta", "Internet de fibra óptica",
                                                          "El partido se vive en casa", "Conecta con tu equipo"};

    // Registers the "match", "pause" and "result" screens with the interface.
    explicit Hud(Main& root);

    // The live match HUD, one draw.
    void hud(UI& ui) const;
    // The overlay over the quick goal replay: badge, buttons, the goal's card, progress.
    void instant_hud(UI& ui) const;
    // The half-time show's screen, in place of the whole HUD while the show runs.
    void interval_hud(UI& ui) const;
    // The substitution screen: the players on the pitch and the bench as "sub" buttons.
    void lineup(UI& ui) const;
    // The half-time board's hint of what comes next.
    static std::string half_time_hint(const ReplayView& v);
    // The countdown dial's radius at `progress` through its second: 95 settling to 85.
    static double dial_radius(double progress);
    // A substitution row's height for a column of `rows` players, and its text.
    static float lineup_row_height(int rows);
    static std::string lineup_row(const PlayerRecord& r, int place, bool gone);
    // The pause panel (a match under way) or the result panel (a finished match).
    void post_game(UI& ui) const;
    // The radar's static frame.
    void radar_frame(UI& ui) const;
    // The radar's dots: every player not sent off, then the ball; `a` the controlled player.
    void draw_points(UI& ui, const Match& m, int a) const;
    // The markers over the controlled player `a` of side `s` (a triangle with his energy)
    // and, unless his side has the ball or a penalty is set up, over the team-mate nearest
    // the ball (a ring); a player whose point lies behind the camera gets none.
    void draw_markers(UI& ui, const Match& m, int s, int a, bool attack) const;
    // The tracking layer's drawing, while the compact live HUD applies: markers and dots.
    void draw_tracking(UI& ui) const;
    // The controlled player's marker and the team-mate's ring around canvas point v.
    static void player_marker(UI& ui, Vec2f v, double energy);
    static void mate_marker(UI& ui, Vec2f v);
    static constexpr double MARK_HEIGHT = 2.18;  // metres above a figure's root
    // The narrator's sponsor read over the rectangle, with the sponsor's logo.
    void sponsor_caption(UI& ui, float x, float y, float w, float h) const;
    // The opening sponsor banner at the top right, following the root's `opening_ad`.
    void opening_brand(UI& ui) const;

    // The canvas point of a pitch point on the radar.
    static Vec2f radar_point(const Match& m, Vec2 p);
    // A side's share of possession as the panel prints it ("67 %").
    static std::string share(double mine, double theirs);
    // The booking card's status line and accent after `e` seconds of the booking.
    struct BookingLook {
        std::string status;
        std::string accent;  // "" the side's colour, else "ffe422" or "ff3942"
    };
    static BookingLook booking_look(const BookingRecord& b, double e);
    // The logo's width over its height; 4 when the picture can't be read.
    double logo_aspect() const;

  private:
    // Whether the narrator's caption is current and may show.
    bool narrating() const;
    const PlayerRecord* record(const Match& m, int i) const;
    Color side_color(int s) const;
    void intro(UI& ui, const Match& m) const;
    float scoreboard(UI& ui, const Match& m) const;
    void goal_card(UI& ui, const Match& m, int scorer, bool online) const;
    void booking_card(UI& ui, const Match& m) const;
    void name_cards(UI& ui, const Match& m, int s, int a) const;
    void plain_caption(UI& ui, float x, float y, float w, float h) const;
    void ai_captions(UI& ui, const Match& m) const;
    void stats_board(UI& ui, const Match& m, const ReplayView& v) const;
    void countdown(UI& ui, const Match& m, const ReplayView& v) const;
    Main& root_;
    mutable double aspect_ = -1;
};

}  // namespace zarvo
