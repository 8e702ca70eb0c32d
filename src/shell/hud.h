#pragma once
// What the interface draws during a match: the live HUD over the broadcast (kick-off
// intro, scoreboard, direction of attack, pause or seat, goal and booking cards, name
// cards, captions, banners, penalty lines, the drill's goal, the AI captions, the
// first-time prompt, the radar), the quick replay's overlay, the sponsor caption box and
// opening banner, and the pause and result panel. Nothing here keeps state between draws:
// every element is decided afresh from the root, the match and the narrator.
#include <array>
#include <string>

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
    // The overlay over the quick goal replay.
    void instant_hud(UI& ui) const;
    // The pause panel (a match under way) or the result panel (a finished match).
    void post_game(UI& ui) const;
    // The radar's static frame.
    void radar_frame(UI& ui) const;
    // The radar's dots: every player not sent off, then the ball; `a` the controlled player.
    void draw_points(UI& ui, const Match& m, int a) const;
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
    Main& root_;
    mutable double aspect_ = -1;
};

}  // namespace zarvo
