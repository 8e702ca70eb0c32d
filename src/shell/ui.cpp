/*
 * Draws the interface anew on each draw() and collects its clickable areas on the way. draw()
 * lends the canvas to draw_screen(), which looks the current screen up in ROUTES for its
 * surroundings and in `screens` for its content. Both are built from the primitives here, which
 * paint when a canvas is set and also record an entry when draw_log is set. Buttons and tabs add
 * to `hits` as they are drawn, so hit() answers for the latest drawing. on_enter() has to run
 * first to supply the root, the club data and the fonts.
 */
#include "shell/ui.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "club/club.h"
#include "shell/controls_overlay.h"
#include "shell/root.h"

namespace zarvo {

const Color UI::INK = Color::hex("081322");
const Color UI::CARD = Color::hex("16293e");
const Color UI::SOFT = Color::hex("afc3d9");
const Color UI::WHITE = Color::hex("f6fbff");
const Color UI::LIME = Color::hex("c4fa45");
const Color UI::RED = Color::hex("ff7746");
const Color UI::BLUE = Color::hex("39d7ff");

// One row per known screen: `bar` asks for the solid fill and navigation bar, `toast` for the
// notice bar. A new screen needs a row, and the array size raised with it, or draw_screen() treats
// its name as unknown and never calls its drawer.
const std::array<UI::Row, 21> UI::ROUTES = {{
    {"loading", false, false},  {"kit", false, false},      {"portrait", false, false},
    {"match", false, false},    {"home", false, true},      {"pause", false, true},
    {"result", false, true},    {"quick", true, true},      {"picker", true, true},
    {"regions", true, true},    {"competitions", true, true}, {"sheet", true, true},
    {"events", true, true},     {"confirm", true, true},    {"club", true, true},
    {"practice", true, true},   {"settings", true, true},   {"credits", true, true},
    {"help", true, true},       {"online", true, true},     {"lineup", true, true},
}};

namespace {

// The band of the navigation bar, a shade under INK.
const Color BAND = Color::hex("050d19");
// The veil over the 3D view under the pause and result panels.
const Color VEIL = Color::hex("081322b8");

std::vector<float> rect_shape(float x, float y, float w, float h) {
    return {x, y, w, h};
}

}  // namespace

// The pointer refers to the static table, so it stays valid; null means an unknown name.
const UI::Row* UI::route(std::string_view screen) {
    for (const Row& r : ROUTES) {
        if (r.screen == screen) return &r;
    }
    return nullptr;
}

UI::UI() : CanvasLayer(NAME) {}

void UI::on_enter() {
    // Under a parent that is not a Main, the root is null and the data and fonts are not fetched,
    // which is why later code tests the root, `d` and each font before use.
    root = dynamic_cast<Main*>(parent());
    if (root) {
        store = root->club.get();
        d = root->d;
        Engine& engine = root->engine();
        font = engine.font(FONT_REGULAR);
        bold = engine.font(FONT_BOLD);
        italic = engine.font(FONT_HEAVY_SLANTED);
    }
    // The tracking layer and the controls overlay: made here, empty and hidden, filled by
    // the match HUD and the controls; neither takes pointer input.
    if (!tracking) {
        // Made on the first entry only; entering the tree again finds `tracking` set and adds no
        // second pair of layers.
        auto t = std::make_unique<CanvasLayer>("Tracking");
        t->set_ignore_input(true);
        t->hide();
        tracking = add_child(std::move(t));
        touch = add_child(std::make_unique<ControlsOverlay>());
        touch->setup(root, bold);
    }
    // The root reads all input itself.
    set_ignore_input(true);
}

const Font& UI::face(int weight) const {
    // Weights are open-ended: 0 and below give regular, 1 bold, 2 and above the slanted face.
    return weight <= 0 ? font : weight == 1 ? bold : italic;
}

void UI::log(DrawEntry e) {
    // Recording does not depend on the canvas, so drawing code can be run with no canvas just to
    // collect its entries.
    if (draw_log) draw_log->push_back(std::move(e));
}

void UI::box(float x, float y, float w, float h, const Color& c, float r) {
    const Rect rect{x, y, w, h};
    // A radius of zero or less means square corners, and the entry is then recorded as "rect"
    // instead of "box".
    if (r <= 0) {
        if (canvas_) canvas_->rect(rect, c);
        log({"rect", rect_shape(x, y, w, h), c.to_rgba8(), 0, "", 0, 0, 0});
    } else {
        if (canvas_) canvas_->rounded_box(rect, c, r);
        log({"box", rect_shape(x, y, w, h), c.to_rgba8(), r, "", 0, 0, 0});
    }
}

float UI::label(float x, float y, std::string_view t, float sz, const Color& col, int weight, float width, int align) {
    const Font& f = face(weight);
    float size = sz;
    // A width turns on fitting: the size may differ from the one asked for, and the size used is
    // both recorded and returned. Without a width the text is not fitted and `align` has no
    // effect, so it is recorded as 0.
    if (width > 0 && f.valid()) size = Canvas::fit_size(f, t, sz, width);
    if (canvas_ && f.valid()) {
        if (width > 0) {
            canvas_->text(f, {x, y}, t, size, col, width, Align(std::clamp(align, 0, 2)));
        } else {
            canvas_->text(f, {x, y}, t, size, col);
        }
    }
    log({"text", {x, y}, col.to_rgba8(), width, std::string(t), size, std::clamp(weight, 0, 2),
         width > 0 ? std::clamp(align, 0, 2) : 0});
    return size;
}

void UI::btn(const std::string& id, float x, float y, float w, float h, std::string_view t, bool primary, float sz) {
    const Rect r{x, y, w, h};
    Color fill = primary ? LIME : CARD;
    if (r.contains(mouse)) fill = fill.lightened(0.09f);
    box(x, y, w, h, fill, 10);
    // Text stands on its y, so it is set 0.34 of its size below the middle to look centred: with h
    // = 50 and sz = 20 that is 25 + 6.8 = 31.8 below the top. The width leaves 8 units of margin
    // on each side.
    label(x + 8, y + std::floor(h / 2) + 0.34f * sz, t, sz, primary ? INK : WHITE, 1, w - 16, 1);
    add_hit(r, id);
}

void UI::option(const std::string& id, float x, float y, float w, std::string_view title, std::string_view value) {
    const float h = 76;
    box(x, y, w, h, CARD, 10);
    label(x + 18, y + 27, title, 14, SOFT, 1);
    // The value starts at 18 and may fill w - 64, so it ends by w - 46, 14 units short of the
    // arrow at w - 32.
    label(x + 18, y + 58, value, 22, WHITE, 1, w - 64);
    label(x + w - 32, y + 50, "›", 30, LIME, 1);
    add_hit({x, y, w, h}, id);
}

void UI::head(std::string_view title, std::string_view hint) {
    label(54, 138, title, 44, WHITE, 2, 1172);
    if (!hint.empty()) label(56, 172, hint, 18, SOFT, 0);
}

void UI::shield(int id, float x, float y, float w) {
    if (!crest) return;
    auto found = crests_.find(id);
    if (found == crests_.end()) {
        // The crest's pixels become a canvas picture once; a team without one stays without.
        std::shared_ptr<CanvasTexture> made;
        if (auto badge = crest(id); badge && !badge->image().empty()) {
            const Image rgba = badge->image().converted(ImageFormat::RGBA8);
            made = CanvasTexture::from_pixels(Pixels{rgba.width(), rgba.height(), rgba.data()});
        }
        // A null picture is stored too, so a team without a crest is not looked up and converted
        // again on later calls.
        found = crests_.emplace(id, std::move(made)).first;
    }
    const auto& texture = found->second;
    if (!texture) return;
    if (canvas_) canvas_->texture_rect(texture, {x, y, w, w});
    log({"image", rect_shape(x, y, w, w), Color{}.to_rgba8(), 0, "crest:" + std::to_string(id), 0, 0, 0});
}

void UI::line(Vec2f a, Vec2f b, const Color& c, float width) {
    if (canvas_) canvas_->line(a, b, c, width, true);
    log({"line", {a.x, a.y, b.x, b.y}, c.to_rgba8(), width, "", 0, 0, 0});
}

void UI::polyline(std::initializer_list<Vec2f> points, const Color& c, float width) {
    if (canvas_) canvas_->polyline(std::span<const Vec2f>(points.begin(), points.size()), c, width, true);
    std::vector<float> shape;
    // Points are flattened in order: (1, 2) and (3, 4) are recorded as 1, 2, 3, 4.
    for (const Vec2f& p : points) shape.insert(shape.end(), {p.x, p.y});
    log({"polyline", std::move(shape), c.to_rgba8(), width, "", 0, 0, 0});
}

void UI::polygon(std::initializer_list<Vec2f> points, const Color& c) {
    if (canvas_) canvas_->polygon(std::span<const Vec2f>(points.begin(), points.size()), c, true);
    std::vector<float> shape;
    for (const Vec2f& p : points) shape.insert(shape.end(), {p.x, p.y});
    log({"polygon", std::move(shape), c.to_rgba8(), 0, "", 0, 0, 0});
}

void UI::disc(Vec2f centre, float radius, const Color& c) {
    if (canvas_) canvas_->disc(centre, radius, c);
    log({"disc", {centre.x, centre.y, radius}, c.to_rgba8(), 0, "", 0, 0, 0});
}

void UI::dot(Vec2f centre, float radius, const Color& c, const std::shared_ptr<CanvasTexture>& texture) {
    if (canvas_) {
        if (texture) {
            // The texture fills the square around the circle, tinted with c. Either way the entry
            // reads "disc", so a recording does not depend on whether a texture was given.
            canvas_->texture_rect(texture, {centre.x - radius, centre.y - radius, 2 * radius, 2 * radius}, c);
        } else {
            canvas_->disc(centre, radius, c);
        }
    }
    log({"disc", {centre.x, centre.y, radius}, c.to_rgba8(), 0, "", 0, 0, 0});
}

void UI::ring(Vec2f centre, float radius, const Color& c, float width, int segments) {
    if (canvas_) canvas_->ring(centre, radius, c, width, segments);
    log({"ring", {centre.x, centre.y, radius}, c.to_rgba8(), width, "", 0, 0, 0});
}

void UI::arc(Vec2f centre, float radius, float start, float sweep, const Color& c, float width, int segments) {
    // The canvas takes an end angle, while this method and its entry use a sweep: start 1 and
    // sweep 0.5 draw from 1 to 1.5.
    if (canvas_) canvas_->arc(centre, radius, start, start + sweep, c, width, segments, true);
    log({"arc", {centre.x, centre.y, radius, start, sweep}, c.to_rgba8(), width, "", 0, 0, 0});
}

bool UI::image(const std::string& path, const Rect& r, const Color& tint) {
    Picture& p = pictures_[path];
    if (!p.tried) {
        // Marked before the read, so a missing or unreadable picture is looked for and reported
        // once, not on every frame.
        p.tried = true;
        std::optional<std::string> bytes;
        if (root) bytes = root->files().read_packed(path);
        if (bytes) p.texture = CanvasTexture::from_image_data(*bytes);
        if (!p.texture) std::cerr << "Zarvo FC: falta la imagen " << path << "; se dibuja sin ella." << std::endl;
    }
    // Nothing is recorded for a picture that could not be loaded; false lets the caller draw
    // something in its place.
    if (!p.texture) return false;
    if (canvas_) canvas_->texture_rect(p.texture, r, tint);
    log({"image", rect_shape(r.x, r.y, r.w, r.h), tint.to_rgba8(), 0, path, 0, 0, 0});
    return true;
}

void UI::nav() {
    box(0, 0, 1280, NAV_HEIGHT, BAND, 0);
    // The logo, then the wordmark.
    image("icon.png", {22, 14, 44, 44});
    label(78, 47, "ZARVO", 26, WHITE, 2);
    // The second word starts 8 units after the measured first one; without a valid font the width
    // is taken as 96, which puts it at x = 182.
    const float zarvo_w = italic.valid() ? italic.measure("ZARVO", 26) : 96;
    label(78 + zarvo_w + 8, 47, "FC", 26, LIME, 2);
    const float x0 = 290, tab_w = 152;
    const std::string& screen = root ? root->current_screen() : std::string();
    for (size_t i = 0; i < TAGS.size(); ++i) {
        // Tabs are 152 wide from x = 290, so the third starts at 594. TAGS and MENU are read with
        // the same index and have to stay in the same order.
        const float x = x0 + tab_w * float(i);
        const bool current = MENU[i] == screen;
        label(x, 44, TAGS[i], 17, current ? LIME : WHITE, 1, tab_w, 1);
        if (current) box(x + 30, NAV_HEIGHT - 8, tab_w - 60, 3, LIME, 0);
        // The clickable area is the tab's full width and the bar's full height, not just the text.
        add_hit({x, 0, tab_w, NAV_HEIGHT}, std::string(MENU[i]));
    }
    // The coin chip.
    box(1066, 17, 190, 38, CARD, 19);
    disc({1088, 36}, 7, LIME);
    label(1104, 43, d ? std::to_string(d->balance) : "0", 19, WHITE, 1, 140);
}

void UI::notice_bar() {
    if (!root || root->notice_time <= 0) return;
    box(290, 636, 700, 52, LIME, 12);
    label(306, 669, root->notice, 20, INK, 1, 668, 1);
}

std::string UI::hit(Vec2f at) const {
    // Searched from the last entry back, so where areas overlap the one drawn later, and so on
    // top, wins.
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        if (it->rect.contains(at)) return it->id;
    }
    return "";
}

void UI::draw(Canvas& canvas) {
    // The canvas is borrowed for this call only and cleared at the end, so a primitive called
    // between draws paints nothing.
    canvas_ = &canvas;
    // Reset for each drawing: the controls overlay stays visible only if something drawn in
    // draw_screen() sets this again. Visibility is then touched only when it differs.
    show_controls = false;
    if (!live_panel()) {
        if (tracking) tracking->hide();
        panel_state.reset();
    }
    draw_screen();
    if (touch && touch->is_visible() != show_controls) touch->set_visible(show_controls);
    canvas_ = nullptr;
}

void UI::draw_screen() {
    // Areas from the previous screen must not stay clickable under the new one.
    hits.clear();
    // The start-up warm-up: its own screen, whatever the screen value; no button.
    if (root && root->programs) {
        auto warmup = screens.find("startup");
        if (warmup != screens.end() && warmup->second) {
            warmup->second(*this);
        } else {
            image("assets/zarvo-cover.png", {0, 0, 1280, 720});
        }
        return;
    }
    const std::string screen = root ? root->current_screen() : std::string("home");
    const Row* row = route(screen);
    auto drawn_by = screens.find(screen);
    // A name may be registered with an empty function; calling that would throw, so both are
    // tested. A listed screen without a drawer still gets its background and notice bar.
    const bool has_screen = drawn_by != screens.end() && drawn_by->second;
    if (!row) {
        // A screen value outside the table: the fill, the bar and the notice bar only.
        box(0, 0, 1280, 720, INK, 0);
        nav();
        notice_bar();
        return;
    }
    if (row->bar) {
        box(0, 0, 1280, 720, INK, 0);
        nav();
    }
    if (screen == "home") {
        cover();
    } else if (screen == "pause" || screen == "result") {
        box(0, 0, 1280, 720, VEIL, 0);
    }
    // The content goes over the background, and the notice bar follows it so that no screen covers
    // the message.
    if (has_screen) drawn_by->second(*this);
    if (row->toast) notice_bar();
}

}  // namespace zarvo
