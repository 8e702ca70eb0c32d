#pragma once
// A single-line text field over the canvas: drawn above every layer, it takes the
// presses that land on it and, while it has the keyboard focus, the typing (the
// platform's text input is on exactly while some field has the focus).
#include <functional>
#include <string>

#include "engine/canvas/canvas.h"

namespace zarvo {

class TextField : public CanvasItem {
  public:
    explicit TextField(std::string name = "");

    Rect rect{0, 0, 300, 60};  // canvas units
    float text_size = 22;
    std::string placeholder;
    // Called with the text when Enter is pressed in the field.
    std::function<void(const std::string&)> on_submit;

    const std::string& text() const { return text_; }
    // Replaces the text (cut to the longest allowed) and puts the caret at its end.
    void set_text(std::string_view text);
    // Longest text in characters (code points); 0 or less: no limit.
    int max_length() const { return max_length_; }
    void set_max_length(int n);

    void grab_focus();
    void release_focus();
    bool has_focus() const;
    void select_all();
    bool has_selection() const { return anchor_ != caret_; }
    size_t caret() const { return caret_; }

    // Applies one event; true when the field took it. The engine calls this for the
    // focused field (keys, typing) and for presses over the field.
    bool handle(const InputEvent& event, FontLibrary* fonts);
    // Records the field's look; `now_ms` drives the caret's blink.
    void record(Canvas& canvas, const Font& font, int64_t now_ms);

  protected:
    void on_enter() override;
    void on_exit() override;
    void visibility_changed() override;

  private:
    void insert(std::u32string_view s);
    void erase_selection();
    void changed();
    size_t caret_at(float x, FontLibrary* fonts) const;

    std::u32string chars_;
    std::string text_;
    int max_length_ = 0;
    size_t caret_ = 0, anchor_ = 0;
    float scroll_ = 0;
    bool wants_focus_ = false;
    int64_t blink_from_ = 0;
    Font font_;
};

}  // namespace zarvo
