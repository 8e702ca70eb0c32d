#pragma once
// Touch, mouse and keyboard controls of the local player. A press becomes a tap on an
// interface button, a finger on the virtual stick or a finger holding one of the
// on-screen buttons; the stick and the held buttons make the local side's Command every
// tick, and releases and swipes make the match's action keys.
//
// Positions are in the design canvas, 1280 × 720 units, origin top left, y down.
// Pointer ids: a touch is its finger index (0 up), the mouse −1, a key −(its key code).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/vec2f.h"
#include "engine/core/input.h"
#include "simulation/match.h"

namespace zarvo {

// One held on-screen or keyboard button.
struct Finger {
    int button = 0;      // 0..7
    int64_t start = 0;   // ms when the press registered or the finger slid onto this button
    Vec2f pos;           // where it registered or slid on; (0, 0) for keys
    bool attack = false;  // the attacking state at the press
    int player = -1;     // the local side's selected player at the press
};

// What the controls ask of the game around them.
class TouchHost {
  public:
    virtual ~TouchHost() = default;
    virtual const std::string& current_screen() const = 0;
    // The topmost interface button under the point, "" when none.
    virtual std::string hit(Vec2f pos) = 0;
    virtual void tap(const std::string& id) = 0;
    virtual void back() = 0;
    virtual void hover(Vec2f /*pos*/) {}
    // The match on screen (the mirror in a duel), or null.
    virtual Match* live_match() = 0;
    virtual int local_side() const = 0;
    virtual double intro_remaining() const = 0;
    virtual bool halftime_show() const = 0;  // the half-time show runs
    virtual bool quick_replay() const = 0;   // the quick goal replay runs
    virtual bool watched() const = 0;        // a friendly watched computer against computer
    virtual bool online_match() const = 0;
    virtual void send_action(const std::string& key, double power, Vec2 aim) = 0;
    virtual const std::array<int, 10>& control_settings() const = 0;
    virtual bool key_held(int32_t key) const = 0;
    virtual int64_t now_ms() const = 0;
    virtual bool android() const = 0;
    virtual void vibrate(int /*ms*/) {}
};

class TouchLayer {
  public:
    static constexpr float STICK_ZONE = 166.0f;       // units around the stick centre
    static constexpr float STICK_RANGE = 78.0f;       // full deflection × scale
    static constexpr double DEAD_ZONE = 0.12;         // of full deflection
    static constexpr float SLIDE_REACH = 42.0f;       // Run slides onto a button this close
    static constexpr double CHARGE_MS = 800.0;        // hold for full power
    static constexpr double MIN_CHARGE = 0.15;
    static constexpr int VIBRATION_MS = 15;
    static constexpr int BUTTONS = 8;
    // The keyboard's button keys: J K L Space O U I V → buttons 0..7.
    static constexpr std::array<std::pair<int32_t, int>, 8> KEYS{{
        {'j', 0}, {'k', 1}, {'l', 2}, {KEY_SPACE, 3}, {'o', 4}, {'u', 5}, {'i', 6}, {'v', 7}}};

    explicit TouchLayer(TouchHost& host) : host_(host) {}

    // Held buttons by pointer id, in registration order (the first registered finger on
    // a button gives its charge).
    std::vector<std::pair<int, Finger>> fingers;
    // Stick fingers by pointer id with their press points.
    std::vector<std::pair<int, Vec2f>> sticks;
    // Stick deflection in screen axes (x right, y down), length at most 1.
    Vec2 move;

    // Geometry from the settings: the stick centre, the button scale, a button's centre
    // (nothing for the keyboard-only buttons 6 and 7) and its touch radius.
    Vec2f pad() const;
    float button_scale() const;
    std::optional<Vec2f> button_pos(int i) const;
    float button_radius(int i) const;

    // Forgets every finger and stick finger and zeroes `move`.
    void clear_inputs();
    // The charge of button i, 0.15..1 over 800 ms, 0 when no finger holds it.
    double charge(int i) const;
    // The local side is attacking: it takes the penalty, or its selected player has the
    // ball or is the receiver of the pass in flight.
    bool attacking() const;
    // A press; `key` −1 for a pointer, else the button of a key.
    void begin_touch(int id, Vec2f pos, int key = -1);
    void drag(int id, Vec2f pos);
    void release(int id, Vec2f pos);
    // One platform input event, routed as the game expects.
    void route(const InputEvent& event);
    // Without a stick finger: `move` from the arrow and WASD keys.
    void key_move();
    // The local side's continuous input for this tick.
    Command command() const;
    // Whether any finger holds button b.
    bool held(int b) const;
    const Finger* finger(int id) const;

    // The action key of a release of `button` with drag `d`, "" for none.
    static std::string action_key(int button, bool attack, Vec2f d);

  private:
    bool blocked() const;
    Vec2 aim_of(Vec2 direction) const;
    TouchHost& host_;
};

}  // namespace zarvo
