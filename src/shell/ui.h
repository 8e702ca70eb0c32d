#pragma once
// The game's whole 2D interface, `UI`: one full-window layer, child of the application
// root, drawn in immediate mode. Every draw paints the current screen from scratch out of
// the root's state and the career, and while painting rebuilds the hit list: the
// rectangles that answer a press, each with the id the root's dispatcher acts on.
//
// Layers from the bottom: the 3D view, this layer (screens and HUD), the tracking layer,
// the on-screen controls overlay, then the root's three text fields. Coordinates are
// units of the 1280 x 720 design canvas, origin top left.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/color.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/font.h"
#include "engine/render/texture.h"
#include "shell/controls_overlay.h"

namespace zarvo {

class Main;
class Club;
struct Career;

// One drawn primitive, as the interface asked for it (tests read these).
struct DrawEntry {
    std::string kind;          // "rect", "box", "line", "polyline", "polygon", "disc", "text", "image"
    std::vector<float> shape;  // x, y, w, h; or the points x0, y0, x1, y1, …; a disc: x, y, r
    uint32_t rgba = 0;         // 0xRRGGBBAA
    float width = 0;           // line width, or a text's fit width (−1 none)
    std::string text;          // texts: the string; images: the picture's path
    float size = 0;            // texts: the size drawn at, after fitting
    int face = 0;              // texts: 0 regular, 1 bold, 2 heavy slanted
    int align = 0;             // texts: 0 left, 1 centred, 2 right
};

struct Hit {
    Rect rect;
    std::string id;
};

class UI final : public CanvasLayer {
  public:
    static constexpr const char* NAME = "UI";
    // Palette.
    static const Color INK, CARD, SOFT, WHITE, LIME, RED, BLUE;
    static constexpr std::array<std::string_view, 5> TAGS = {"INICIO", "MI CLUB", "TORNEOS", "EN LÍNEA",
                                                              "AJUSTES"};
    static constexpr std::array<std::string_view, 5> MENU = {"home", "club", "events", "online", "settings"};
    static constexpr float NAV_HEIGHT = 72;
    static constexpr double TOAST_SECONDS = 2.3;

    // The 21 screens of the router, in its table order, and whether each carries the
    // navigation bar and the notice bar.
    struct Row {
        std::string_view screen;
        bool bar;
        bool toast;
    };
    static const std::array<Row, 21> ROUTES;
    static const Row* route(std::string_view screen);

    UI();

    Main* root = nullptr;
    Club* store = nullptr;
    Career* d = nullptr;
    Font font, bold, italic;
    std::vector<Hit> hits;
    Vec2f mouse{-50, -50};
    CanvasLayer* tracking = nullptr;  // the tracking layer, made hidden and empty
    ControlsOverlay* touch = nullptr;  // the on-screen controls overlay, made hidden
    bool show_controls = false;
    // What the compact live HUD shows, as last drawn: twelve numbers (scores, minute, half,
    // active player, owner, play-on, incoming, queued kick, sponsor flag, radar setting,
    // drill view) and the caption shown. Empty outside the compact live HUD.
    struct PanelState {
        std::array<int, 12> values{};
        std::string caption;
        bool operator==(const PanelState&) const = default;
    };
    std::optional<PanelState> panel_state;
    int64_t hud_draws = 0;

    // Screens drawn by other modules, by screen value ("startup" is the start-up warm-up's
    // screen); a screen without one shows what the router draws around it (the fill, the
    // bars), never a placeholder.
    std::map<std::string, std::function<void(UI&)>, std::less<>> screens;
    // The crest of a team from the kit module, or null (then `shield` draws nothing).
    std::function<std::shared_ptr<Texture>(int team)> crest;
    // When set, every primitive drawn is appended here.
    std::vector<DrawEntry>* draw_log = nullptr;

    // Primitives; each draws on the interface's own canvas during a draw.
    void box(float x, float y, float w, float h, const Color& c, float r = 10);
    // `t` with the left end of its baseline at (x, y); fitted to `width` when above 0.
    // Returns the size drawn at.
    float label(float x, float y, std::string_view t, float sz = 20, const Color& col = WHITE, int weight = 1,
                float width = -1, int align = 0);
    void btn(const std::string& id, float x, float y, float w, float h, std::string_view t, bool primary = false,
             float sz = 19);
    void option(const std::string& id, float x, float y, float w, std::string_view title, std::string_view value);
    void head(std::string_view title, std::string_view hint = "");
    void shield(int id, float x, float y, float w);
    void nav();
    // The notice bar, when the root's notice is showing.
    void notice_bar();
    // The id of the last-appended rectangle that holds the point, "" when none.
    std::string hit(Vec2f at) const;
    void add_hit(const Rect& r, std::string id) { hits.push_back({r, std::move(id)}); }

    // Lower-level drawing, logged like the primitives.
    void line(Vec2f a, Vec2f b, const Color& c, float width = 1);
    void polyline(std::initializer_list<Vec2f> points, const Color& c, float width = 1);
    void polygon(std::initializer_list<Vec2f> points, const Color& c);
    void disc(Vec2f centre, float radius, const Color& c);
    // A round dot: `texture` (a white disk picture) tinted over the dot's square, or a
    // filled circle without one; logged as a disc.
    void dot(Vec2f centre, float radius, const Color& c, const std::shared_ptr<CanvasTexture>& texture);
    void ring(Vec2f centre, float radius, const Color& c, float width = 1, int segments = 0);
    // Clockwise on screen from `start` over `sweep` radians (0 points right, −π/2 up).
    void arc(Vec2f centre, float radius, float start, float sweep, const Color& c, float width = 1, int segments = 0);
    // A packaged picture over the rectangle; false (logged once) when it is missing.
    bool image(const std::string& path, const Rect& r, const Color& tint = {});
    const Font& face(int weight) const;

    // Draws on `c` (another layer's canvas during its draw) until swapped back; returns
    // the canvas drawn on before.
    Canvas* swap_canvas(Canvas* c) {
        std::swap(c, canvas_);
        return c;
    }
    // The state the compact live HUD is redrawn on.
    PanelState live_state() const;

    // The home cover.
    void cover();
    // Whether the compact live HUD applies: the match screen of a compact scene in live
    // play (no intro, half-time show, quick replay, drill, watched match, stoppage or
    // penalty, and the opening banner over).
    bool live_panel() const;
    // Once a rendered frame, the redraw policy: every screen is redrawn every frame except
    // the compact live HUD, redrawn only when its state changes or its hit list was
    // emptied offline; the tracking layer is then redrawn every frame instead.
    void refresh();
    // The router.
    void draw_screen();

  protected:
    void on_enter() override;
    void draw(Canvas& canvas) override;

  private:
    void log(DrawEntry e);
    Canvas* canvas_ = nullptr;
    struct Picture {
        std::shared_ptr<CanvasTexture> texture;
        bool tried = false;
    };
    std::map<std::string, Picture, std::less<>> pictures_;
    std::map<int, std::shared_ptr<CanvasTexture>> crests_;  // null: the team has none
};

}  // namespace zarvo
