// The controls driven by streams of touch, mouse and key events against a duel's mirror
// match, whose actions go out through the link and so can be read back with their power.
#include <gtest/gtest.h>

#include <cmath>

#include "flow_fixture.h"

namespace zarvo::testing {
namespace {

// Centres of the controls in the default layout, in window units 1280 wide. The tests also address
// buttons by number, SHOT being 2 and RUN 3, so a change of layout or button order has to be
// followed in both places.
constexpr Vec2f PASS{1096, 641}, THROUGH{983, 536}, SHOT{1096, 431}, RUN{1209, 536}, KEEPER{887, 455};
constexpr Vec2f PAD{172, 549};

// A duel on the match screen with the local side's player 9 on the ball (or not).
struct Controls : ::testing::Test {
    TestShell shell;
    void SetUp() override {
        shell.begin("online");
        ASSERT_EQ(shell.screen, "match");
        set_attacking(true);
    }
    // Player 9 stays the controlled one and only the ball's owner changes. With 15, of the other
    // side, on the ball, the same buttons take their defending meanings.
    void set_attacking(bool attack) {
        shell.sim().active[0] = 9;
        shell.sim().owner = attack ? 9 : 15;
    }
    // The platform clock is in microseconds and the tests advance it by hand, so charges come out
    // exact and can be compared within 1e-9.
    void wait_ms(int ms) { shell.platform.usec += int64_t(ms) * 1000; }
    InputEvent touch(InputType type, int finger, Vec2f pos) {
        InputEvent e;
        e.type = type;
        e.finger = finger;
        e.pos = pos;
        return e;
    }
    InputEvent key(bool down, int32_t code) {
        InputEvent e;
        e.type = down ? InputType::KEY_DOWN : InputType::KEY_UP;
        e.key = code;
        return e;
    }
    // The time passes between press and drag, so a swipe carries the charge of its hold as a plain
    // tap does. A drag event is sent only when the finger really moves.
    void tap_at(Vec2f at, Vec2f to, int hold_ms) {
        shell.touch.route(touch(InputType::TOUCH_DOWN, 0, at));
        wait_ms(hold_ms);
        if (!(to == at)) shell.touch.route(touch(InputType::TOUCH_DRAG, 0, to));
        shell.touch.route(touch(InputType::TOUCH_UP, 0, to));
    }
    // Gives the key of the latest action only. Callers clear the list before each case, otherwise
    // an earlier action would stand in for one that was not sent.
    std::string sent() const { return shell.actions.empty() ? "" : shell.actions.back().key; }
};

// Power is the hold divided by 800 ms, kept within 0.15 to 1. A 10 ms tap would give 0.0125 and is
// raised to 0.15, 400 ms gives 0.5 and 800 ms reaches 1.
TEST_F(Controls, ReleasesAndSwipesGiveTheActionKeysWithTheirCharge) {
    struct Case {
        const char* what;
        bool attack;
        Vec2f at, to;
        int hold_ms;
        const char* key;  // "" when nothing is sent
        double power;
    };
    // Swipes are told apart by direction and by the button they start on. Both Correr swipes end
    // more than 42 units from the centre of any other button, otherwise they would slide onto it
    // instead of sending their own action.
    const Case cases[] = {
        {"tap on Tiro", true, SHOT, SHOT, 10, "shoot", 0.15},
        {"Tiro held 0.8 s", true, SHOT, SHOT, 800, "shoot", 1.0},
        {"Tiro held 0.4 s", true, SHOT, SHOT, 400, "shoot", 0.5},
        {"Tiro swiped sideways", true, SHOT, SHOT + Vec2f{40, 0}, 10, "finesse", 0.15},
        {"Tiro defending", false, SHOT, SHOT, 10, "tackle", 0.15},
        {"Tiro swiped down defending", false, SHOT, SHOT + Vec2f{0, 40}, 10, "slide", 0.15},
        {"Pase", true, PASS, PASS, 10, "pass", 0.15},
        {"Pase swiped is still a pass", true, PASS, PASS + Vec2f{0, -80}, 10, "pass", 0.15},
        {"Cambio", false, PASS, PASS, 10, "switch", 0.15},
        {"Filtrar", true, THROUGH, THROUGH, 10, "through", 0.15},
        {"Filtrar swiped up", true, THROUGH, THROUGH + Vec2f{0, -40}, 10, "cross", 0.15},
        {"Cubrir sends nothing", false, THROUGH, THROUGH, 10, "", 0},
        {"Correr alone sends nothing", true, RUN, RUN, 10, "", 0},
        {"Correr swiped far", true, RUN, RUN + Vec2f{-45, 0}, 10, "skill", 0.15},
        {"Correr swiped down", true, RUN, RUN + Vec2f{10, 70}, 10, "simulate", 0.15},
        {"Portero is not there while attacking", true, KEEPER, KEEPER, 10, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shell.actions.clear();
        set_attacking(c.attack);
        tap_at(c.at, c.to, c.hold_ms);
        EXPECT_EQ(sent(), c.key);
        if (!shell.actions.empty()) {
            EXPECT_NEAR(shell.actions.back().power, c.power, 1e-9);
        }
        // A finger left behind would still hold its button in the next case and lend it its older
        // charge.
        EXPECT_TRUE(shell.touch.fingers.empty());
    }
}

// Sliding from Correr to another button restarts both the charge and the origin of the drag, so a
// player can run and then shoot without lifting the finger.
TEST_F(Controls, RunSlidesOntoAButtonWithin42UnitsAndChargesFromThere) {
    shell.touch.route(touch(InputType::TOUCH_DOWN, 0, RUN));
    wait_ms(700);
    shell.touch.route(touch(InputType::TOUCH_DRAG, 0, SHOT + Vec2f{43, 0}));  // not yet
    EXPECT_EQ(shell.touch.fingers.at(0).second.button, 3);
    const Vec2f onto = SHOT + Vec2f{41, 0};
    shell.touch.route(touch(InputType::TOUCH_DRAG, 0, onto));
    EXPECT_EQ(shell.touch.fingers.at(0).second.button, 2);
    wait_ms(200);
    // 200 ms since the slide-over gives 200 / 800 = 0.25. Counted from the first press it would be
    // 900 ms and a full charge.
    EXPECT_NEAR(shell.touch.charge(2), 0.25, 1e-9);
    // The finger lifts 51 units to the side of Tiro's centre, further than the 40 that make a
    // finesse in the table above. It remains a plain shot because the drag is measured from where
    // the finger came onto the button.
    shell.touch.route(touch(InputType::TOUCH_UP, 0, onto + Vec2f{10, 0}));  // a drag of 10 from the slide-over
    EXPECT_EQ(sent(), "shoot");
    EXPECT_NEAR(shell.actions.back().power, 0.25, 1e-9);
}

// A release counts only if the situation of the press still holds. Otherwise a finger put down for
// a pass would act as a change of player once the ball is lost.
TEST_F(Controls, AChangeOfPossessionOrPlayerCancelsTheRelease) {
    shell.touch.route(touch(InputType::TOUCH_DOWN, 0, PASS));
    set_attacking(false);
    shell.touch.route(touch(InputType::TOUCH_UP, 0, PASS));
    EXPECT_TRUE(shell.actions.empty());

    set_attacking(true);
    // Here the side keeps the ball throughout, so the change of controlled player is what cancels
    // the release.
    shell.touch.route(touch(InputType::TOUCH_DOWN, 0, PASS));
    shell.sim().active[0] = 8, shell.sim().owner = 8;  // another player now
    shell.touch.route(touch(InputType::TOUCH_UP, 0, PASS));
    EXPECT_TRUE(shell.actions.empty());
}

// Keys share the finger list with touches, under the negated key code, so they cannot clash with
// touch ids counted from 0 up. Some keys send directly what a touch needs a swipe for, such as the
// cross on 'u'.
TEST_F(Controls, KeysHoldButtonsAndReachTheKeyboardOnlyActions) {
    struct Case {
        int32_t code;
        bool attack;
        const char* key;
    };
    const Case cases[] = {{'l', true, "shoot"},   {'j', true, "pass"},     {'k', true, "through"},
                          {'u', true, "cross"},   {'i', true, "finesse"},  {'i', false, "slide"},
                          {'v', true, "simulate"}, {'v', false, ""},       {'j', false, "switch"},
                          {KEY_SPACE, true, ""},  {'o', false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        shell.actions.clear();
        set_attacking(c.attack);
        shell.touch.route(key(true, c.code));
        // Keys that send nothing on release are registered as well, since the command reads them
        // while they are held.
        ASSERT_NE(shell.touch.finger(-c.code), nullptr);
        shell.touch.route(key(false, c.code));
        EXPECT_EQ(sent(), c.key);
    }
    // A held key registers once: auto-repeats are dropped.
    shell.touch.route(key(true, 'l'));
    wait_ms(500);
    InputEvent again = key(true, 'l');
    again.repeat = true;
    shell.touch.route(again);
    // 500 of 800 ms gives 0.625. Had the repeat registered the key anew, the charge would have
    // started over from 0.
    EXPECT_NEAR(shell.touch.charge(2), 500.0 / 800.0, 1e-9);
}

// When two fingers hold one button, the order of registration decides, not the id. Finger 5 has
// held for 400 ms, hence 0.5, while finger 1 on its own would release at the minimum of 0.15.
TEST_F(Controls, TheFirstRegisteredFingerGivesTheCharge) {
    shell.touch.route(touch(InputType::TOUCH_DOWN, 5, SHOT));  // a higher id first
    wait_ms(400);
    shell.touch.route(touch(InputType::TOUCH_DOWN, 1, SHOT));
    EXPECT_NEAR(shell.touch.charge(2), 0.5, 1e-9);
    shell.touch.route(touch(InputType::TOUCH_UP, 1, SHOT));  // released with the older finger's charge
    EXPECT_NEAR(shell.actions.back().power, 0.5, 1e-9);
    EXPECT_EQ(shell.touch.charge(0), 0.0);
}

// Deflection is the distance over 78 units times the size factor, limited to 1. The dead zone cuts
// off without rescaling: 9 units give 0 and 10 give 10 / 78, about 0.128. Large controls need a
// longer move, so 60 units give 60 / 85.02, about 0.706.
TEST_F(Controls, TheStickDeflectsWithItsDeadZoneAndScale) {
    struct Case {
        int size;  // control size setting
        float dx;
        double move_x;
    };
    const Case cases[] = {{0, 9, 0.0}, {0, 10, 10.0 / 78.0}, {0, 60, 60.0 / 78.0}, {0, 150, 1.0},
                          {1, 60, 60.0 / (78.0 * 1.09)}, {2, 60, 60.0 / (78.0 * 0.84)}};
    for (const Case& c : cases) {
        shell.club().data.settings[4] = c.size;
        shell.touch.route(touch(InputType::TOUCH_DOWN, 2, PAD + Vec2f{c.dx, 0}));
        EXPECT_NEAR(shell.touch.move.x, c.move_x, 1e-5) << c.size << " " << c.dx;
        shell.touch.route(touch(InputType::TOUCH_UP, 2, PAD));
        EXPECT_EQ(shell.touch.move, Vec2{});
    }
    // Outside the 166-unit zone a press is no stick finger.
    shell.club().data.settings[4] = 1;
    // Size 1 is the large setting, yet 167 units are already outside. The zone does not grow with
    // the controls, for 166 × 1.09 would reach about 181.
    shell.touch.route(touch(InputType::TOUCH_DOWN, 2, PAD + Vec2f{167, 0}));
    EXPECT_TRUE(shell.touch.sticks.empty());
}

TEST_F(Controls, GeometryFollowsTheButtonSideAndSize) {
    auto& cfg = shell.club().data.settings;
    // Side 1 mirrors x across the 1280 units and leaves y alone: 1280 − 172 = 1108 for the pad and
    // 1280 − 1209 = 71 for Correr.
    cfg[3] = 1;
    EXPECT_EQ(shell.touch.pad(), (Vec2f{1108, 549}));
    EXPECT_EQ(*shell.touch.button_pos(3), (Vec2f{71, 536}));
    cfg[3] = 0, cfg[4] = 1;
    // The radii before scaling are 51 and 41, and 51 × 1.09 = 55.59. That is why the press 55
    // units off centre below lands on Tiro only with large controls.
    EXPECT_NEAR(shell.touch.button_radius(0), 55.59, 1e-4);
    EXPECT_NEAR(shell.touch.button_radius(5), 41 * 1.09, 1e-4);
    EXPECT_FALSE(shell.touch.button_pos(6).has_value());
    // With large controls a press 55 units from Tiro's centre holds it.
    shell.touch.route(touch(InputType::TOUCH_DOWN, 0, *shell.touch.button_pos(2) + Vec2f{0, -55}));
    ASSERT_EQ(shell.touch.fingers.size(), 1u);
    EXPECT_EQ(shell.touch.fingers[0].second.button, 2);
}

TEST_F(Controls, TheCommandTakesTheHeldButtonsAndTheKeyboardMove) {
    shell.keys = {'d', 's'};
    shell.touch.key_move();
    // Two keys at once give a vector of length 1, so a diagonal is no faster than a straight move.
    EXPECT_NEAR(shell.touch.move.x, std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(shell.touch.move.y, std::sqrt(0.5), 1e-9);
    shell.keys = {'d', 'a', KEY_UP};
    shell.touch.key_move();
    // Opposite keys cancel out, leaving the up key alone. Up is negative y.
    EXPECT_EQ(shell.touch.move, (Vec2{0, -1}));

    // The defending side is needed here because the Portero button does not exist while attacking.
    set_attacking(false);
    shell.touch.route(key(true, KEY_SPACE));
    shell.touch.route(key(true, 'k'));
    shell.touch.route(key(true, 'u'));
    shell.touch.route(touch(InputType::TOUCH_DOWN, 0, KEEPER));
    Command c = shell.touch.command();
    EXPECT_TRUE(c.run && c.hold && c.press && c.keeper);
    EXPECT_EQ(c.move, (Vec2{0, -1}));

    // The stick wins over the keys while a stick finger is down.
    shell.touch.route(touch(InputType::TOUCH_DOWN, 3, PAD + Vec2f{78, 0}));
    // The keys d, a and up are still held at this point and would set the move to (0, −1) if the
    // stick did not come first.
    shell.touch.key_move();
    EXPECT_EQ(shell.touch.move, (Vec2{1, 0}));

    // Auto-run at full deflection.
    shell.touch.clear_inputs();
    shell.club().data.settings[9] = 1;
    shell.touch.route(touch(InputType::TOUCH_DOWN, 3, PAD + Vec2f{0, 78}));
    EXPECT_TRUE(shell.touch.command().run);
    // 70 of 78 units is a deflection of about 0.9, which is short of what auto-run asks for. The
    // inputs were cleared beforehand because the held space key would keep the run on by itself.
    shell.touch.route(touch(InputType::TOUCH_DRAG, 3, PAD + Vec2f{0, 70}));
    EXPECT_FALSE(shell.touch.command().run);
}

// Pushing the stick right aims to the taker's right. Facing +x that is +y, and facing −x it is −y,
// so the sign turns with the half. The command and the shot's aim must agree on it.
TEST_F(Controls, APenaltyTurnsTheStickIntoTheAimAcrossTheGoal) {
    for (int half : {0, 1}) {
        shell.sim().half = half;  // side 0 attacks +x in the first half, −x in the second
        shell.sim().penalty = true;
        shell.sim().pen_side = 0;
        shell.touch.route(touch(InputType::TOUCH_DOWN, 3, PAD + Vec2f{100, 0}));
        const double expect = half == 0 ? 1.0 : -1.0;
        EXPECT_EQ(shell.touch.command().move, (Vec2{0, expect}));
        shell.touch.route(key(true, 'l'));
        shell.touch.route(key(false, 'l'));
        EXPECT_EQ(shell.actions.back().aim, (Vec2{0, expect}));
        // Finger 3 is still on the stick and has to go before the next half presses it again.
        shell.touch.clear_inputs();
    }
}

TEST_F(Controls, InterfaceButtonsIntroWatchAndRoutingEdges) {
    // A button of the interface inside the stick zone takes the press.
    shell.hit_id = "pause";
    shell.touch.route(touch(InputType::TOUCH_DOWN, 0, PAD));
    EXPECT_EQ(shell.taps.back(), "pause");
    EXPECT_TRUE(shell.touch.sticks.empty());
    shell.hit_id.clear();
    // The pause tap leaves the match screen, and the presses below need it back.
    shell.screen = "match";

    // Mouse events made from touches are dropped; real ones hover and press.
    InputEvent fake;
    fake.type = InputType::MOUSE_DOWN, fake.button = MOUSE_LEFT, fake.pos = SHOT, fake.emulated = true;
    shell.touch.route(fake);
    EXPECT_TRUE(shell.touch.fingers.empty());
    fake.emulated = false;
    shell.touch.route(fake);
    // The mouse is registered as finger −1, apart from the touch ids.
    ASSERT_NE(shell.touch.finger(-1), nullptr);
    InputEvent motion;
    motion.type = InputType::MOUSE_MOTION, motion.pos = {5, 6};
    shell.touch.route(motion);
    EXPECT_EQ(shell.hovered, (Vec2f{5, 6}));
    // Drops the mouse finger, which would otherwise spoil the checks for an empty list further
    // down.
    shell.touch.clear_inputs();

    // Escape anywhere and P on the match screen go back; Enter during the show calls the second half.
    shell.touch.route(key(true, KEY_ESCAPE));
    shell.touch.route(key(true, 'p'));
    EXPECT_EQ(shell.taps.back(), "<back>");
    EXPECT_EQ(std::count(shell.taps.begin(), shell.taps.end(), "<back>"), 2);
    shell.interval = std::make_unique<FakeReplays>(shell.calls);
    shell.replays()->show = true;
    shell.touch.route(key(true, KEY_ENTER));
    EXPECT_EQ(shell.taps.back(), "second_half");
    shell.touch.route(touch(InputType::TOUCH_DOWN, 0, SHOT));
    EXPECT_TRUE(shell.touch.fingers.empty());  // no control during the show
    // With the show still on, the empty list below would prove nothing about the intro.
    shell.interval.reset();

    // During the intro any press, keys included, skips it and registers nothing.
    shell.intro_left = 3.0;
    shell.touch.route(key(true, 'l'));
    EXPECT_EQ(shell.taps.back(), "skip");
    EXPECT_EQ(shell.intro_left, 0.0);
    EXPECT_TRUE(shell.touch.fingers.empty());
}

TEST(ControlsWatched, AWatchedFriendlyTakesNoControlButThePauseButton) {
    TestShell shell;
    shell.watch = true;
    shell.begin("quick");
    shell.touch.begin_touch(0, SHOT);
    // A key names its button directly, here 2 for Tiro, so the position carries no meaning. Both
    // ways in have to be refused while watching.
    shell.touch.begin_touch(-'l', {0, 0}, 2);
    EXPECT_TRUE(shell.touch.fingers.empty());
    shell.hit_id = "pause";
    shell.touch.begin_touch(0, {1200, 40});
    EXPECT_EQ(shell.screen, "pause");
    EXPECT_TRUE(shell.sim().paused);
}

// Setting 7 is on at 0 and off at 1, so of the four combinations only the phone with 0 vibrates.
// Each one gets its own shell, so the calls are counted from zero.
TEST(ControlsDevice, APressVibratesOnAndroidOnlyWhenVibrationIsOn) {
    for (int setting : {0, 1}) {
        for (bool phone : {false, true}) {
            TestShell shell;
            if (phone) shell.platform = FixedPlatform::android(3LL << 30, RendererKind::MOBILE);
            shell.club().data.settings[7] = setting;
            shell.begin("online");
            shell.touch.begin_touch(0, SHOT);
            EXPECT_EQ(shell.calls.count("vibrate 15"), phone && setting == 0 ? 1 : 0);
        }
    }
}

// Outside a duel the release goes straight into the match and nothing is sent over the link.
TEST(ControlsOffline, AReleaseActsOnTheLocalMatch) {
    TestShell shell;
    shell.begin("quick");
    Match& m = shell.sim();
    const int carrier = m.owner >= 0 ? m.owner : 9;
    m.freeze = 0.0;
    // The ball and the control go to the same player before the press, so the press counts as
    // attacking and the release is not cancelled by a change of player.
    m.give(carrier);
    m.active[0] = carrier;
    shell.touch.begin_touch(0, PASS);
    shell.touch.release(0, PASS);
    // The pass may be winding up, waiting in the buffer or already played, depending on the
    // carrier's state. Any of the three shows that the release reached the match.
    EXPECT_TRUE(m.windup.has_value() || m.buffered.has_value() || m.owner != carrier);
    EXPECT_TRUE(shell.actions.empty());
}

}  // namespace
}  // namespace zarvo::testing
