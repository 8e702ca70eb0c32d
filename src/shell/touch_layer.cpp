/*
 * Turns input events into match actions on release and into a continuous Command while held.
 * route() filters events and gives each pointer an id; begin_touch() files that id under sticks or
 * fingers, drag() updates it, and release() removes it and may fire an action. A drag or release
 * whose id was never filed changes nothing. The stick, or key_move() when no stick finger is down,
 * writes `move`, which command() and release() both read.
 */
#include "shell/touch_layer.h"

#include <algorithm>
#include <cmath>

namespace zarvo {

namespace {

// Offsets from the cluster's anchor at (1096, 536) before scaling; y grows downwards, so button 0
// sits below the anchor and button 2 above it.
constexpr std::array<Vec2f, 6> OFFSETS{{{0, 105}, {-113, 0}, {0, -105}, {113, 0}, {-209, -81}, {-209, 31}}};
constexpr std::array<float, 3> SCALES{1.0f, 1.09f, 0.84f};

float distance(Vec2f a, Vec2f b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

template <class List>
auto find_id(List& list, int id) {
    return std::find_if(list.begin(), list.end(), [id](const auto& entry) { return entry.first == id; });
}

}  // namespace

Vec2f TouchLayer::pad() const {
    // The second position is the mirror of the first: 1280 - 172 = 1108.
    return host_.control_settings()[3] == 1 ? Vec2f{1108, 549} : Vec2f{172, 549};
}

float TouchLayer::button_scale() const {
    const int size = host_.control_settings()[4];
    return size >= 0 && size < 3 ? SCALES[static_cast<size_t>(size)] : 1.0f;
}

std::optional<Vec2f> TouchLayer::button_pos(int i) const {
    if (i < 0 || i >= static_cast<int>(OFFSETS.size())) return std::nullopt;
    // Scaling the offset along with the radius keeps the gaps in proportion. Button 1 at scale 1
    // lands at x = 1096 - 113 = 983, or at 1280 - 983 = 297 when mirrored.
    Vec2f p = Vec2f{1096, 536} + OFFSETS[static_cast<size_t>(i)] * button_scale();
    if (host_.control_settings()[3] == 1) p.x = 1280.0f - p.x;
    return p;
}

float TouchLayer::button_radius(int i) const {
    if (i < 0 || i > 5) return 0.0f;
    return (i < 4 ? 51.0f : 41.0f) * button_scale();
}

void TouchLayer::clear_inputs() {
    fingers.clear();
    sticks.clear();
    move = {};
}

double TouchLayer::charge(int i) const {
    for (const auto& [id, f] : fingers) {
        if (f.button != i) continue;
        // A hold of 400 ms gives 0.5; one of 80 ms gives 0.1, which is raised to 0.15 so that a
        // quick tap still has some power.
        const double t = static_cast<double>(host_.now_ms() - f.start) / CHARGE_MS;
        return std::clamp(t, MIN_CHARGE, 1.0);
    }
    return 0.0;
}

bool TouchLayer::attacking() const {
    const Match* m = host_.live_match();
    if (!m || m->players.empty()) return false;
    const int local = host_.local_side();
    // In a penalty the side taking it decides alone, whoever has the ball.
    if (m->penalty) return m->pen_side == local;
    const int chosen = m->active[static_cast<size_t>(local & 1)];
    // Without the test for a negative index, a side with no selected player could match an equally
    // negative owner.
    return (chosen >= 0 && m->owner == chosen) || m->incoming(local);
}

bool TouchLayer::blocked() const {
    const Match* m = host_.live_match();
    return (m && m->interval_left > 0.0) || host_.halftime_show() || host_.quick_replay();
}

void TouchLayer::begin_touch(int id, Vec2f pos, int key) {
    // Keys have no position, so they skip the interface hit test; a pointer on an interface button
    // goes no further than the tap.
    if (key < 0) {
        const std::string target = host_.hit(pos);
        if (!target.empty()) {
            host_.tap(target);
            return;
        }
    }
    if (host_.current_screen() != "match") return;
    if (host_.intro_remaining() > 0.0) {
        host_.tap("skip");
        return;
    }
    if (blocked() || host_.watched()) return;
    Match* m = host_.live_match();
    if (!m || m->players.empty()) return;

    int button = key;
    if (key < 0) {
        if (distance(pos, pad()) <= STICK_ZONE) {
            // An id is held once at most, so a repeated press replaces its old entry. The drag()
            // call applies the deflection at once, without waiting for the finger to move.
            if (auto it = find_id(sticks, id); it != sticks.end()) sticks.erase(it);
            sticks.emplace_back(id, pos);
            drag(id, pos);
            return;
        }
        const bool attack = attacking();
        for (int i = 0; i < 6; ++i) {
            if (i == 4 && attack) continue;
            if (i == 5 && m->penalty) continue;
            // No break is needed, as the circles do not overlap: the closest pair, 1 and 5, has
            // centres about 101 apart against radii of 51 + 41 = 92, and all of these scale
            // together.
            if (distance(pos, *button_pos(i)) < button_radius(i)) button = i;
        }
        if (button < 0) return;
    }
    if (button >= BUTTONS) return;
    if (auto it = find_id(fingers, id); it != fingers.end()) fingers.erase(it);
    Finger f;
    f.button = button;
    f.start = host_.now_ms();
    f.pos = pos;
    // The attacking state and the selected player are kept from the press so that release() can
    // tell whether the situation has changed since.
    f.attack = attacking();
    f.player = m->active[static_cast<size_t>(host_.local_side() & 1)];
    fingers.emplace_back(id, f);
    if (host_.android() && host_.control_settings()[7] == 0) host_.vibrate(VIBRATION_MS);
}

void TouchLayer::drag(int id, Vec2f pos) {
    if (auto it = find_id(sticks, id); it != sticks.end()) {
        const Vec2f c = pad();
        // Deflection is measured from the stick's centre, not from the press point. At scale 1, 39
        // units to the right give 0.5, while 156 give 2.0 and are cut to length 1 with the
        // direction kept; up to about 9 units count as rest.
        const double range = STICK_RANGE * button_scale();
        Vec2 d{(pos.x - c.x) / range, (pos.y - c.y) / range};
        const double len = std::hypot(d.x, d.y);
        if (len <= DEAD_ZONE) {
            move = {};
        } else {
            move = len > 1.0 ? Vec2{d.x / len, d.y / len} : d;
        }
        return;
    }
    auto it = find_id(fingers, id);
    // Only a finger on button 3 can slide, and only onto buttons 0 to 2. Charge time and swipe
    // origin restart there, while the attacking state and player of the first press stay.
    if (it == fingers.end() || it->second.button != 3) return;
    for (int b = 0; b < 3; ++b) {
        if (distance(pos, *button_pos(b)) <= SLIDE_REACH) {
            it->second.button = b;
            it->second.start = host_.now_ms();
            it->second.pos = pos;
            return;
        }
    }
}

std::string TouchLayer::action_key(int button, bool attack, Vec2f d) {
    switch (button) {
        case 0:
            return attack ? "pass" : "switch";
        case 1:
            if (!attack) return "";
            // Up is negative y, so this swipe is more than 35 units upwards.
            return d.y < -35.0f ? "cross" : "through";
        case 2:
            if (attack) return std::fabs(d.x) > 35.0f ? "finesse" : "shoot";
            return d.y > 35.0f ? "slide" : "tackle";
        case 3: {
            if (!attack) return "";
            std::string key;
            if (std::hypot(d.x, d.y) > 42.0f) key = "skill";
            // Checked last so that it overrides the skill: a drag of (10, 70) is steep enough, as
            // 70 exceeds 15, but (60, 70) stays a skill, as 70 is below 90.
            if (d.y > 66.0f && d.y > 1.5f * std::fabs(d.x)) key = "simulate";
            return key;
        }
        case 5:
            return attack ? "cross" : "";
        case 6:
            return attack ? "finesse" : "slide";
        case 7:
            return attack ? "simulate" : "";
        default:
            return "";
    }
}

Vec2 TouchLayer::aim_of(Vec2 direction) const {
    const Match* m = host_.live_match();
    // In a penalty the sideways deflection becomes the second component, signed for the side
    // taking it; the vertical deflection is dropped.
    if (m && m->penalty) return {0.0, direction.x * m->sign_for(m->pen_side)};
    return direction;
}

void TouchLayer::release(int id, Vec2f pos) {
    if (auto it = find_id(sticks, id); it != sticks.end()) {
        sticks.erase(it);
        move = {};
    }
    auto it = find_id(fingers, id);
    if (it == fingers.end()) return;
    const Finger f = it->second;
    // The charge has to be read before the erase, because charge() searches the fingers list. The
    // entry goes even if the action is dropped below, so no button stays held.
    const double power = charge(f.button);
    fingers.erase(it);

    Match* m = host_.live_match();
    if (!m || m->players.empty() || host_.current_screen() != "match" || blocked()) return;
    // A press made under another attacking state or for another selected player is dropped, so a
    // shot being charged does not fire after the ball is lost.
    if (attacking() != f.attack) return;
    if (m->active[static_cast<size_t>(host_.local_side() & 1)] != f.player) return;
    const std::string key = action_key(f.button, f.attack, pos - f.pos);
    if (key.empty()) return;
    const Vec2 aim = aim_of(move);
    if (host_.online_match()) {
        host_.send_action(key, power, aim);
    } else {
        m->action(host_.local_side(), key, power, aim);
    }
}

void TouchLayer::route(const InputEvent& e) {
    switch (e.type) {
        case InputType::MOUSE_DOWN:
        case InputType::MOUSE_UP:
        case InputType::MOUSE_MOTION:
            // Mouse events emulated from a touch would register the same press a second time.
            if (e.emulated) return;
            break;
        default:
            break;
    }
    const std::string& screen = host_.current_screen();
    switch (e.type) {
        case InputType::KEY_DOWN:
        case InputType::KEY_UP: {
            // An auto-repeated key would replace its finger and restart the charge.
            if (e.repeat) return;
            const bool down = e.type == InputType::KEY_DOWN;
            if (down && (e.key == KEY_ESCAPE || (e.key == 'p' && (screen == "pause" || screen == "match")))) {
                host_.back();
                return;
            }
            if (screen != "match") return;
            if (down && (e.key == KEY_ENTER || e.key == KEY_KP_ENTER || e.key == KEY_SPACE) &&
                host_.halftime_show()) {
                host_.tap("second_half");
                return;
            }
            for (const auto& [code, button] : KEYS) {
                if (code != e.key) continue;
                if (down) {
                    // Press and release both use (0, 0), so a key never counts as a swipe: button
                    // 1 gives "through" when attacking, and the cross needs button 5.
                    begin_touch(-code, {0, 0}, button);
                } else {
                    release(-code, {0, 0});
                }
                return;
            }
            return;
        }
        case InputType::TOUCH_DOWN:
            begin_touch(e.finger, e.pos);
            return;
        case InputType::TOUCH_UP:
            release(e.finger, e.pos);
            return;
        case InputType::TOUCH_DRAG:
            drag(e.finger, e.pos);
            return;
        case InputType::MOUSE_DOWN:
            if (e.button == MOUSE_LEFT) begin_touch(-1, e.pos);
            return;
        case InputType::MOUSE_UP:
            if (e.button == MOUSE_LEFT) release(-1, e.pos);
            return;
        case InputType::MOUSE_MOTION:
            host_.hover(e.pos);
            drag(-1, e.pos);
            return;
        default:
            return;
    }
}

void TouchLayer::key_move() {
    if (!sticks.empty()) return;
    auto any = [this](int32_t a, int32_t b) { return host_.key_held(a) || host_.key_held(b) ? 1.0 : 0.0; };
    // Opposite keys cancel out. Two keys give a diagonal of (1, 1), scaled to about (0.71, 0.71)
    // so that it is no faster than one direction; with no key held, `move` returns to zero.
    Vec2 d{any('d', KEY_RIGHT) - any('a', KEY_LEFT), any('s', KEY_DOWN) - any('w', KEY_UP)};
    const double len = std::hypot(d.x, d.y);
    move = len > 0.0 ? Vec2{d.x / len, d.y / len} : Vec2{};
}

bool TouchLayer::held(int b) const {
    return std::any_of(fingers.begin(), fingers.end(), [b](const auto& e) { return e.second.button == b; });
}

const Finger* TouchLayer::finger(int id) const {
    auto it = std::find_if(fingers.begin(), fingers.end(), [id](const auto& e) { return e.first == id; });
    return it == fingers.end() ? nullptr : &it->second;
}

Command TouchLayer::command() const {
    Command c;
    c.move = aim_of(move);
    // Uses the raw deflection, since aim_of() drops a component in a penalty.
    const bool auto_run = host_.control_settings()[9] == 1 && std::hypot(move.x, move.y) > 0.95;
    c.run = held(3) || auto_run;
    c.hold = held(1);
    c.press = held(5);
    c.keeper = held(4);
    return c;
}

}  // namespace zarvo
