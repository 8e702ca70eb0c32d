// Input translation from SDL's events, what is held, and the platform queries.
#include <gtest/gtest.h>

#include "engine/core/input_sdl.h"
#include "engine/core/input_state.h"
#include "engine/core/platform.h"
#include "engine/core/window.h"

using namespace zarvo;

TEST(Input, WindowPointsMapToTheCanvasKeepingItsShape) {
    struct Case {
        float w, h, scale, off_x, off_y;
    };
    // The scale is the smaller of w / 1280 and h / 720, and the spare room is split evenly. For
    // 2400 x 1080 the ratios are 1.875 and 1.5, so the scale is 1.5, the canvas is 1920 wide and
    // (2400 - 1920) / 2 = 240 is left on each side. For 1280 x 1024 the scale is 1 and the bands
    // are (1024 - 720) / 2 = 152 high.
    const Case cases[] = {
        {1280, 720, 1, 0, 0},       {2560, 1440, 2, 0, 0},   {640, 360, 0.5f, 0, 0},
        {2400, 1080, 1.5f, 240, 0}, {1280, 1024, 1, 0, 152},
    };
    for (const Case& c : cases) {
        const CanvasMapping m = CanvasMapping::fit(c.w, c.h);
        EXPECT_FLOAT_EQ(m.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(m.offset.x, c.off_x);
        EXPECT_FLOAT_EQ(m.offset.y, c.off_y);
        // Even bands put the window's centre on the canvas's centre at any size: (1200 - 240) /
        // 1.5 = 640.
        const Vec2f centre = m.to_canvas({c.w / 2, c.h / 2});
        EXPECT_FLOAT_EQ(centre.x, 640);
        EXPECT_FLOAT_EQ(centre.y, 360);
    }
    // A scale of 0 would leave no way to turn window points back into canvas points.
    EXPECT_FLOAT_EQ(CanvasMapping::fit(0, 0).scale, 1);  // a minimised window
}

TEST(Input, SdlEventsBecomeCanvasEvents) {
    // Scale 2 with no offset, so window pixels are halved on the canvas.
    const CanvasMapping m = CanvasMapping::fit(2560, 1440);
    FingerSlots fingers;
    InputEvent out;
    SDL_Event e{};

    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.x = 200;
    e.button.y = 100;
    e.button.button = SDL_BUTTON_LEFT;
    // SDL marks the mouse events it makes from touches with this id. The flag lets a receiver that
    // handles the touch itself ignore the copy.
    e.button.which = SDL_TOUCH_MOUSEID;
    ASSERT_TRUE(translate_event(e, m, 2560, 1440, fingers, out));
    EXPECT_EQ(out.type, InputType::MOUSE_DOWN);
    EXPECT_EQ(out.pos, (Vec2f{100, 50}));
    EXPECT_TRUE(out.emulated);  // made from a touch

    // SDL_Event is a union, so bytes left from the button event would otherwise be read as key
    // fields.
    e = SDL_Event{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_j;
    e.key.repeat = 1;
    ASSERT_TRUE(translate_event(e, m, 2560, 1440, fingers, out));
    EXPECT_EQ(out.key, 'j');
    EXPECT_TRUE(out.repeat);
    EXPECT_EQ(key_from_sdl(SDLK_ESCAPE), KEY_ESCAPE);
    EXPECT_EQ(key_from_sdl(SDLK_RETURN), KEY_ENTER);
    EXPECT_EQ(key_from_sdl(SDLK_LEFT), KEY_LEFT);
    EXPECT_EQ(key_from_sdl(SDLK_AC_BACK), KEY_BACK);
    EXPECT_EQ(key_from_sdl(SDLK_F5), KEY_OTHER);

    // Fingers: the lowest free index at the press, kept to the release.
    auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
        e = SDL_Event{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        EXPECT_TRUE(translate_event(e, m, 2560, 1440, fingers, out));
        // Returns a copy, while out keeps the latest event for the checks on pos and type that
        // follow a call.
        return out;
    };
    // Finger 77 takes index 0 and finger 12 takes 1. The release of 77 still reports 0 and only
    // then frees it, 12 stays at 1, and the new finger 5 gets 0.
    EXPECT_EQ(finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f).finger, 0);
    EXPECT_EQ(finger(SDL_FINGERDOWN, 12, 0.1f, 0.9f).finger, 1);
    // SDL gives finger positions as fractions of the window: 0.1 * 2560 / 2 = 128 and 0.9 * 1440 /
    // 2 = 648.
    EXPECT_EQ(out.pos, (Vec2f{128, 648}));
    EXPECT_EQ(finger(SDL_FINGERUP, 77, 0.5f, 0.5f).finger, 0);
    EXPECT_EQ(finger(SDL_FINGERMOTION, 12, 0.2f, 0.9f).finger, 1);  // keeps its index
    EXPECT_EQ(out.type, InputType::TOUCH_DRAG);
    EXPECT_EQ(finger(SDL_FINGERDOWN, 5, 0, 0).finger, 0);  // reuses the freed index

    e = SDL_Event{};
    e.type = SDL_WINDOWEVENT;
    // False means the event holds no input for the canvas.
    EXPECT_FALSE(translate_event(e, m, 2560, 1440, fingers, out));
}

TEST(Input, HeldKeysAndThePointer) {
    InputState s;
    InputEvent e;
    e.type = InputType::KEY_DOWN;
    e.key = 'w';
    s.feed(e);
    EXPECT_TRUE(s.is_key_pressed('w'));
    e.type = InputType::MOUSE_MOTION;
    e.pos = {300, 200};
    e.emulated = true;  // touch-made motion never moves the pointer
    s.feed(e);
    // The pointer starts off the canvas, at -50, -50, and stays there until a real mouse moves.
    EXPECT_EQ(s.mouse_position(), (Vec2f{-50, -50}));
    e.emulated = false;
    s.feed(e);
    EXPECT_EQ(s.mouse_position(), (Vec2f{300, 200}));
    // Held keys are let go without a KEY_UP having been fed for them.
    s.release_all();
    EXPECT_FALSE(s.is_key_pressed('w'));
    s.vibrate(15);  // no device here: nothing, and no crash
}

TEST(Platform, SystemAnswersAndAReplacement) {
    const char* argv[] = {"zarvo", "--server", "--test"};
    SystemPlatform sys(3, argv);
    // The first argument is the program's own name and is left out, which is why has_arg("zarvo")
    // is false.
    EXPECT_EQ(sys.user_args(), (std::vector<std::string>{"--server", "--test"}));
    EXPECT_TRUE(sys.has_arg("--server"));
    EXPECT_FALSE(sys.has_arg("zarvo"));
    EXPECT_EQ(sys.os_name(), "Linux");
    EXPECT_TRUE(sys.has_feature("desktop"));
    EXPECT_FALSE(sys.is_mobile());
    EXPECT_GT(sys.physical_memory(), 0);
    EXPECT_EQ(sys.renderer_kind(), RendererKind::FORWARD);
    EXPECT_TRUE(sys.env("PATH").has_value());
    EXPECT_FALSE(sys.env("ZARVO_SURELY_UNSET_VARIABLE").has_value());
    const int64_t a = sys.ticks_usec();
    const int64_t b = sys.ticks_usec();
    // Two calls can fall in the same microsecond, so equal values are allowed.
    EXPECT_GE(b, a);
    EXPECT_GE(sys.ticks_msec(), 0);

    // 3 GiB in bytes. The LL is needed because 3 << 30 doesn't fit a 32-bit int.
    FixedPlatform phone = FixedPlatform::android(3LL << 30, RendererKind::COMPATIBILITY);
    phone.environment = {{"ZARVO_CODE", "abc"}};
    phone.usec = 2'500'000;
    // The queries go through the base class, the way code that only knows Platform asks them.
    const Platform& p = phone;
    EXPECT_TRUE(p.is_android());
    EXPECT_TRUE(p.is_mobile());
    EXPECT_EQ(p.physical_memory(), 3LL << 30);
    EXPECT_EQ(p.renderer_kind(), RendererKind::COMPATIBILITY);
    EXPECT_EQ(p.env("ZARVO_CODE"), "abc");
    // Milliseconds are derived from the usec set above: 2'500'000 / 1000.
    EXPECT_EQ(p.ticks_msec(), 2500);
}
