/*
 * Edits one line of text held as code points, with a caret and a selection anchor that are
 * positions between characters. Events come in through handle(), and each edit ends in changed(),
 * which renews the UTF-8 copy that callers read and record() draws. record() also keeps the font
 * and the scroll that later turn a press into a caret position, so a press before the first draw
 * puts the caret at the end. The focus itself belongs to the scene tree, and the field only asks
 * for it or gives it up.
 */
#include "engine/canvas/text_field.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"

namespace zarvo {

namespace {
const Color FIELD_FILL = Color::hex("081322e6");
const Color FIELD_EDGE = Color::hex("f6fbff59");
const Color FIELD_FOCUS = Color::hex("c4fa45");
const Color FIELD_TEXT = Color::hex("f6fbff");
const Color FIELD_HINT = Color::hex("afc3d9b3");
const Color FIELD_SELECTION = Color::hex("39d7ff66");
constexpr float PAD = 14;
}  // namespace

TextField::TextField(std::string name) : CanvasItem(std::move(name)) {}

// A lower limit cuts the text at its end at once and pulls the caret and anchor back inside it.
void TextField::set_max_length(int n) {
    max_length_ = n;
    if (max_length_ > 0 && chars_.size() > size_t(max_length_)) {
        chars_.resize(size_t(max_length_));
        caret_ = std::min(caret_, chars_.size());
        anchor_ = std::min(anchor_, chars_.size());
        changed();
    }
}

void TextField::set_text(std::string_view text) {
    chars_.clear();
    caret_ = anchor_ = 0;
    // The old text is already gone, so the whole limit is free; insert() also drops control
    // characters.
    insert(utf8_decode(text));
    anchor_ = caret_ = chars_.size();
    scroll_ = 0;
}

void TextField::changed() {
    text_ = utf8_encode(chars_);
}

// The selection goes first, so its room counts: with a limit of 5, pasting "abcd" over the "ell"
// of "hello" gives "habco".
void TextField::insert(std::u32string_view s) {
    erase_selection();
    std::u32string clean;
    for (char32_t c : s) {
        if (c >= 0x20 && c != 0x7F) clean.push_back(c);  // one line: no control characters
    }
    if (max_length_ > 0) {
        const size_t room = chars_.size() >= size_t(max_length_) ? 0 : size_t(max_length_) - chars_.size();
        if (clean.size() > room) clean.resize(room);
    }
    chars_.insert(caret_, clean);
    caret_ += clean.size();
    anchor_ = caret_;
    changed();
}

void TextField::erase_selection() {
    if (anchor_ == caret_) return;
    const size_t a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
    chars_.erase(a, b - a);
    caret_ = anchor_ = a;
    changed();
}

void TextField::grab_focus() {
    if (tree()) {
        tree()->set_focus_owner(this);
    } else {
        // Outside a tree there is no focus to take; on_enter() makes good on the request.
        wants_focus_ = true;
    }
}

void TextField::release_focus() {
    wants_focus_ = false;
    // Checks the owner first, so that another field's focus is left alone.
    if (tree() && tree()->focus_owner() == this) tree()->set_focus_owner(nullptr);
}

bool TextField::has_focus() const {
    return tree() && tree()->focus_owner() == this;
}

void TextField::select_all() {
    anchor_ = 0;
    caret_ = chars_.size();
}

void TextField::on_enter() {
    if (wants_focus_) tree()->set_focus_owner(this);
    wants_focus_ = false;
}

void TextField::on_exit() {}

void TextField::visibility_changed() {
    if (!is_visible()) release_focus();  // a hidden field keeps no keyboard
}

// Measures each prefix whole, so kerning counts. With gaps at 0, 10 and 22, a press at 15 picks
// the second gap; a tie goes to the left one.
size_t TextField::caret_at(float x, FontLibrary* fonts) const {
    if (!fonts || !font_.valid()) return chars_.size();
    const float local = x - (rect.x + PAD) + scroll_;
    // The caret goes to the nearest gap between characters.
    size_t best = 0;
    float best_d = std::abs(local);
    for (size_t i = 1; i <= chars_.size(); ++i) {
        const float w = font_.measure(utf8_encode(std::u32string_view(chars_).substr(0, i)), text_size);
        const float d = std::abs(local - w);
        if (d < best_d) best = i, best_d = d;
    }
    return best;
}

// True stops the event from going further. A press is judged by its position, typing and keys by
// the focus.
bool TextField::handle(const InputEvent& e, FontLibrary* fonts) {
    if (!is_visible_in_tree()) return false;
    switch (e.type) {
        case InputType::TOUCH_DOWN:
        case InputType::MOUSE_DOWN:
            if (!rect.contains(e.pos)) return false;
            grab_focus();
            caret_ = anchor_ = caret_at(e.pos.x, fonts);
            return true;
        case InputType::TOUCH_UP:
        case InputType::MOUSE_UP:
        case InputType::TOUCH_DRAG:
        case InputType::MOUSE_MOTION:
            return false;
        case InputType::TEXT:
            if (!has_focus()) return false;
            insert(utf8_decode(e.text));
            return true;
        case InputType::KEY_UP:
            return false;  // releases go on to the game, which may hold the key
        case InputType::KEY_DOWN:
            break;
    }
    // Escape and back pass through even with the focus. Other key presses are taken even when they
    // do nothing here, so typing doesn't reach the game; the characters arrive as TEXT events.
    if (!has_focus() || e.key == KEY_ESCAPE || e.key == KEY_BACK) return false;
    const size_t n = chars_.size();
    switch (e.key) {
        case KEY_ENTER:
        case KEY_KP_ENTER:
            // A held Enter submits once.
            if (!e.repeat && on_submit) on_submit(text_);
            break;
        case KEY_BACKSPACE:
            if (has_selection()) {
                erase_selection();
            } else if (caret_ > 0) {
                chars_.erase(--caret_, 1);
                anchor_ = caret_;
                changed();
            }
            break;
        case KEY_DELETE:
            if (has_selection()) {
                erase_selection();
            } else if (caret_ < n) {
                chars_.erase(caret_, 1);
                changed();
            }
            break;
        case KEY_LEFT:
            // Without shift a selection collapses to its left end; with shift the caret moves and
            // the anchor stays. From anchor 2 and caret 5, Left gives 2 and Shift+Left gives 4.
            if (caret_ > 0 && !(has_selection() && !e.shift))
                --caret_;
            else if (has_selection() && !e.shift)
                caret_ = std::min(caret_, anchor_);
            if (!e.shift) anchor_ = caret_;
            break;
        case KEY_RIGHT:
            // The mirror of KEY_LEFT: a selection collapses to its right end.
            if (caret_ < n && !(has_selection() && !e.shift))
                ++caret_;
            else if (has_selection() && !e.shift)
                caret_ = std::max(caret_, anchor_);
            if (!e.shift) anchor_ = caret_;
            break;
        case KEY_HOME:
            caret_ = 0;
            if (!e.shift) anchor_ = caret_;
            break;
        case KEY_END:
            caret_ = n;
            if (!e.shift) anchor_ = caret_;
            break;
        default:
            if (e.ctrl && e.key == 'a') select_all();
            break;
    }
    blink_from_ = -1;  // restart the blink at the next draw
    return true;
}

void TextField::record(Canvas& canvas, const Font& font, int64_t now_ms) {
    font_ = font;
    const bool focus = has_focus();
    canvas.rect(rect, FIELD_FILL);
    // The edge lights up while the field has the focus.
    canvas.rect_outline(rect.grown(-1), focus ? FIELD_FOCUS : FIELD_EDGE, focus ? 2.0f : 1.0f);
    const float baseline = rect.y + std::floor(rect.h / 2) + 0.34f * text_size;
    const float inner_w = std::max(0.0f, rect.w - 2 * PAD);
    if (chars_.empty()) {
        if (!placeholder.empty())
            canvas.text(font, {rect.x + PAD, baseline}, placeholder, text_size, FIELD_HINT);
    }
    auto width_to = [&](size_t i) {
        return font.measure(utf8_encode(std::u32string_view(chars_).substr(0, i)), text_size);
    };
    const float caret_x = width_to(caret_);
    // Keep the caret inside the field.
    if (caret_x - scroll_ > inner_w) scroll_ = caret_x - inner_w;
    // With the default width the inside is 300 - 28 = 272: a caret at 300 scrolls by 28, and
    // moving it back to 20 then sets the scroll to 20.
    if (caret_x - scroll_ < 0) scroll_ = caret_x;
    const float left = rect.x + PAD - scroll_;
    if (has_selection()) {
        const float a = width_to(std::min(anchor_, caret_)), b = width_to(std::max(anchor_, caret_));
        // The highlight is cut to the inside of the field, and skipped when the selection is
        // scrolled out of view.
        const float x0 = std::max(left + a, rect.x + PAD), x1 = std::min(left + b, rect.x + PAD + inner_w);
        if (x1 > x0)
            canvas.rect({x0, baseline - text_size * 0.95f, x1 - x0, text_size * 1.25f}, FIELD_SELECTION);
    }
    if (!chars_.empty()) canvas.text(font, {left, baseline}, text_, text_size, FIELD_TEXT);
    if (focus) {
        if (blink_from_ < 0) blink_from_ = now_ms;
        // Shown for 530 ms, hidden for 530: at 600 ms the quotient is 1 and the caret is off, at
        // 1100 it is 2 and on again. A restart therefore begins with the caret visible.
        if (((now_ms - blink_from_) / 530) % 2 == 0) {
            const float x = left + caret_x;
            canvas.line({x, baseline - text_size * 0.9f}, {x, baseline + text_size * 0.2f}, FIELD_TEXT, 2.0f);
        }
    }
}

}  // namespace zarvo
