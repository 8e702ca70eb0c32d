#pragma once
// The on-screen controls of a live match, drawn over the HUD and the tracking layer: the
// virtual stick (a translucent base with a ring, and a knob that follows the stick), the
// six round buttons with their attacking or defending labels, the highlight of the held
// buttons and the charge arcs of the kick buttons. It mirrors the controls' state and
// takes no input: the controls (touch_layer.h) read every press with the same geometry.
//
// It is redrawn only when what it shows changes: a button pressed or released, the attack
// or penalty flag turning, or a change of button side, control size or opacity; the arcs
// also while a charge grows. The knob is a sprite moved every frame without a redraw.
#include <array>
#include <memory>
#include <vector>

#include "engine/canvas/canvas.h"
#include "engine/canvas/canvas_texture.h"
#include "engine/canvas/font.h"

namespace zarvo {

class Main;
class TouchLayer;
struct DrawEntry;

class ControlsOverlay final : public CanvasLayer {
  public:
    // Button labels by attack flag (row) and button index.
    static constexpr std::array<std::array<const char*, 6>, 2> LABELS{{
        {"Cambio", "Cubrir", "Quitar", "Correr", "Portero", "Ayuda"},
        {"Pase", "Filtrar", "Tiro", "Correr", "Portero", "Centro"},
    }};
    // Alpha by the "OPACIDAD" setting: "Normal", "Discreta", "Alta".
    static constexpr std::array<float, 3> OPACITY{0.75f, 0.48f, 0.93f};
    static constexpr float STICK_SIZE = 184, KNOB_SIZE = 72, KNOB_TRAVEL = 58;
    static constexpr float MAIN_RADIUS = 47, SMALL_RADIUS = 38;
    static constexpr int TEXTURE_SIZE = 192;

    ControlsOverlay();

    // A 192 x 192 white radial texture drawn as a circle of the square's side: a soft
    // filled disk for `edge` 0, else a thin ring at `edge` (1 is the middle of an edge).
    static std::shared_ptr<CanvasTexture> circle(float edge);

    // Once, by the interface's set-up: the root (whose controls and settings it mirrors)
    // and the bold face of the labels. Leaves the overlay hidden.
    void setup(Main* owner_game, Font face);
    // Every frame the controls show: takes the held buttons and charges and the settings,
    // redraws only on a change, and places the knob.
    void sync(bool attacking, bool penalty_flag);
    // The charging canvas's drawing: the arcs of the kick buttons being charged.
    void draw_power(Canvas& canvas);
    // The alpha of the current opacity setting.
    float opacity() const;

    Main* game = nullptr;
    Font font;
    int last_state = -1;  // the packed state of the last change
    int mask = 0;         // bit j while button j is held
    bool attack = false;
    bool penalty = false;
    std::array<double, 3> power{0, 0, 0};
    CanvasLayer* charging = nullptr;
    Sprite* knob = nullptr;
    std::shared_ptr<CanvasTexture> disk, rim, large_rim;
    // When set, every textured square, label and arc drawn is appended here.
    std::vector<DrawEntry>* draw_log = nullptr;

  protected:
    void draw(Canvas& canvas) override;

  private:
    const TouchLayer* controls() const;
    int setting(int index, int last) const;
    void square(Canvas& canvas, const std::shared_ptr<CanvasTexture>& texture, const char* name, Vec2f centre,
                float side, const Color& tint);
};

}  // namespace zarvo
