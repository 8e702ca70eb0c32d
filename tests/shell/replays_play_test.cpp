// The replays and the half-time show in a friendly played through the real root, offscreen
// and silent: the show's stages in order, and its countdown lines on the console with the
// client test's flag and none without; and substitutes who appear in the scene at once, in
// the full and the compact profile, before a goal and after the last one.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "engine/render/label3d.h"
#include "figures/strips.h"
#include "scene/field.h"
#include "scene/interval.h"
#include "shell/root_flow.h"
#include "shell_fixture.h"

namespace zarvo::testing {
namespace {

// The real root in a small hidden window, so that the 3D scene of every frame stays cheap.
struct SmallRun {
    FixedPlatform platform;
    TempDir user;
    std::unique_ptr<Engine> engine;
    Main* root = nullptr;
    explicit SmallRun(FixedPlatform p = {}, int width = 256, int height = 144) : platform(std::move(p)) {
        platform.args = {"--test"};
        platform.usec = 1000000;
        engine = std::make_unique<Engine>(platform, offscreen_config(packed_dir(), width, height));
        if (!engine->ok()) return;
        root = enter_root(*engine, user.path.string(), packed_dir(), nullptr);
    }
    ~SmallRun() {
        if (engine) engine->tree().set_root(nullptr);
    }
    bool ok() const { return engine && engine->ok() && root; }
    void frame(double dt) {
        platform.usec += int64_t(dt * 1e6);
        engine->step_frame(dt);
    }
};

// The console while it lives.
struct Console {
    std::ostringstream text;
    std::streambuf* old = std::cout.rdbuf(text.rdbuf());
    ~Console() { std::cout.rdbuf(old); }
};

struct Seen {
    std::vector<std::string> stages;
    std::string console;
    int clips = 0;
};

// A computer-against-computer five-a-side friendly from its last first-half second to the
// first frames of the second half.
Seen first_half(bool client_test) {
    Seen seen;
    SmallRun run;
    if (!run.engine || !run.engine->ok() || !run.root) return seen;
    Main& root = *run.root;
    run.engine->set_max_ticks_per_frame(120);
    root.flow->client_test = client_test;
    root.tap("quick");
    root.format = 0;
    root.watch = true;
    root.flow->next_seed = 77;
    Console console;
    root.tap("start");
    // Through the intro, then straight to the last second of the first half.
    for (int frame = 0; frame < 200 && root.intro_left > 0; ++frame) run.frame(0.5);
    root.sim().seconds = std::max(root.sim().seconds, root.sim().duration - 1.0);
    for (int frame = 0; frame < 2000 && root.current_screen() == "match"; ++frame) {
        run.frame(0.2);
        const Interval* iv = root.interval;
        if (!iv) continue;
        if (iv->active) seen.clips = std::max(seen.clips, int(iv->clips.size()));
        const std::string now = iv->stage + (iv->stage == "count" ? std::to_string(iv->count) : "");
        if (!now.empty() && (seen.stages.empty() || seen.stages.back() != now)) seen.stages.push_back(now);
        if (root.sim().half >= 1 && !iv->active && root.sim().interval_left <= 0) break;
    }
    seen.console = console.text.str();
    return seen;
}

TEST(ReplaysInTheGame, HalfTimeShowAndItsCountdownLines) {
    const Seen on = first_half(true);
    ASSERT_FALSE(on.stages.empty());
    EXPECT_EQ(on.stages.front(), "start");
    const std::vector<std::string> tail(on.stages.end() - 4, on.stages.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"analysis", "count3", "count2", "count1"}));
    const size_t three = on.console.find("ZARVO_INTERVAL 3\n");
    const size_t two = on.console.find("ZARVO_INTERVAL 2\n");
    const size_t one = on.console.find("ZARVO_INTERVAL 1\n");
    ASSERT_NE(three, std::string::npos) << on.console;
    ASSERT_NE(two, std::string::npos);
    ASSERT_NE(one, std::string::npos);
    EXPECT_LT(three, two);
    EXPECT_LT(two, one);

    const Seen off = first_half(false);
    EXPECT_EQ(off.stages, on.stages);
    EXPECT_EQ(off.console.find("ZARVO_INTERVAL"), std::string::npos);
}

// The figure at match place `i` is person `in`'s: his id, his looks, the back name printed
// on his shirt and his number.
Field* scene(Main& root) {
    return dynamic_cast<Field*>(root.field);
}

void expect_figure(Main& root, int i, const PlayerRecord& in, int number, const std::string& when) {
    SCOPED_TRACE(when);
    Field* field = scene(root);
    ASSERT_TRUE(field);
    ASSERT_LT(size_t(i), field->athletes.size());
    const ActorRecord& a = field->athletes[size_t(i)];
    ASSERT_TRUE(a.root);
    EXPECT_TRUE(a.root->visible);
    EXPECT_EQ(a.identity, in.id);
    const auto prefs = root.d->appearances.find(in.id);
    const AppearanceProfile want =
        Identity::profile(in.id, prefs == root.d->appearances.end() ? AppearancePrefs{} : prefs->second);
    ASSERT_TRUE(a.profile);
    EXPECT_EQ(a.profile->id, in.id);
    EXPECT_EQ(a.profile->index, want.index);
    EXPECT_EQ(a.profile->style, want.style);
    EXPECT_EQ(a.profile->beard, want.beard);
    EXPECT_EQ(a.surname, Strips::back(in));
    EXPECT_FALSE(a.surname.empty());
    ASSERT_TRUE(a.num);
    EXPECT_EQ(a.num->text(), std::to_string(number));
}

// A five-a-side friendly on `platform`: a substitution early on, a goal with its celebration
// and quick replay, and a second substitution after that last goal. Each new man's figure
// stands in his place the moment the change is made, and the first one's survives the replay.
void substitutes_appear_at_once(FixedPlatform platform, bool compact, const std::string& picture) {
    SmallRun run(std::move(platform), 480, 270);
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    run.engine->set_max_ticks_per_frame(120);
    root.tap("quick");
    root.format = 0;
    root.flow->next_seed = 31;
    root.tap("start");
    for (int i = 0; i < 900 && root.current_screen() == "loading"; ++i) run.frame(1.0 / 30.0);
    ASSERT_EQ(root.current_screen(), "match");
    if (root.intro_left > 0) root.tap("skip");
    run.frame(1.0 / 30.0);
    ASSERT_TRUE(scene(root));
    EXPECT_EQ(scene(root)->compact, compact);
    Match& m = root.sim();
    const int n = m.n;

    // The first outfield player on the bench at or after place `from`.
    auto bench = [&](int from) {
        for (int b = std::max(from, 11); b < int(root.squad.size()); ++b)
            if (root.squad[size_t(b)].pos != "POR") return b;
        return -1;
    };
    // Pitch place `a` for bench place `b`, from the pause panel's substitution screen.
    auto substitute = [&](int a, int b, const std::string& when) {
        root.tap("pause");
        root.tap("lineup");
        ASSERT_EQ(root.current_screen(), "lineup");
        Node3D* old = scene(root)->athletes[size_t(a)].root;
        ASSERT_TRUE(old);
        root.tap("sub" + std::to_string(a));
        root.tap("sub" + std::to_string(b));
        const PlayerRecord in = root.squad[size_t(a)];
        EXPECT_EQ(root.notice, "Entra " + in.name);
        EXPECT_EQ(m.players[size_t(a)].identity, int(in.id));
        // No frame has passed: the old figure is hidden and on its way out.
        EXPECT_FALSE(old->visible);
        EXPECT_TRUE(old->is_queued_for_free());
        expect_figure(root, a, in, m.players[size_t(a)].num, when);
        root.tap("pause");
        root.tap("resume");
        ASSERT_EQ(root.current_screen(), "match");
    };

    const int first_out = n - 1, first_in = bench(11);
    ASSERT_GE(first_in, 0);
    substitute(first_out, first_in, "first change");
    const PlayerRecord first = root.squad[size_t(first_out)];
    const int first_num = m.players[size_t(first_out)].num;
    // The shooting drill's camera beside him, for a picture of the new man.
    root.shooting_view = true;
    root.shot_clock = 0;
    run.engine->capture_next_frame(output_dir() + "/" + picture);
    run.frame(1.0 / 30.0);
    root.shooting_view = false;
    std::cout << "the substitute beside the camera: " << output_dir() << "/" << picture << std::endl;
    expect_figure(root, first_out, first, first_num, "a frame later");

    // Once the kick-off pause is over, a goal for side 0: a loose ball rolling into the goal
    // from eight metres out, the other side's keeper and defenders sent upfield out of its way.
    for (int i = 0; i < 120 && (m.freeze > 0 || !m.pending.empty()); ++i) run.frame(1.0 / 30.0);
    ASSERT_LE(m.freeze, 0);
    const double sign = m.sign_for(0);
    for (int i = n; i < 2 * n; ++i) m.players[size_t(i)].p = {-sign * 20.0, double(i - n) * 4.0 - 8.0};
    m.owner = -1;
    m.last = 1;
    m.indirect = -1;
    m.ball = {sign * (m.w - 8.0), 0.3};
    m.height = Match::BALL_RADIUS;
    m.vel = {sign * 15.0, 0.0};
    m.vz = 0;
    m.curve = 0;
    for (int i = 0; i < 60 && m.score[0] == 0; ++i) run.frame(1.0 / 30.0);
    ASSERT_EQ(m.score[0], 1);
    // The goal pause with its celebration and quick replay, to the kick-off.
    bool replayed = false;
    for (int i = 0; i < 300 && (m.freeze > 0 || m.pending == "center"); ++i) {
        run.frame(0.1);
        replayed |= root.interval && root.interval->quick;
    }
    EXPECT_TRUE(replayed);
    ASSERT_LE(m.freeze, 0);
    ASSERT_EQ(root.current_screen(), "match");
    expect_figure(root, first_out, first, first_num, "after the replay");

    // After the last goal nothing restores the scene again: the change must show by itself.
    const int second_out = 1, second_in = bench(first_in + 1);
    ASSERT_GE(second_in, 0);
    substitute(second_out, second_in, "change after the last goal");
    const PlayerRecord second = root.squad[size_t(second_out)];
    run.frame(1.0 / 30.0);
    expect_figure(root, second_out, second, m.players[size_t(second_out)].num, "a frame after the second change");
    expect_figure(root, first_out, first, first_num, "the first change, still");
}

TEST(SubstitutionsInTheGame, TheNewManAppearsAtOnceInTheFullProfile) {
    FixedPlatform desktop;
    desktop.features.push_back("software_gl");
    substitutes_appear_at_once(desktop, false, "substitute_full.png");
}

TEST(SubstitutionsInTheGame, TheNewManAppearsAtOnceInTheCompactProfile) {
    // The mobile renderer (no start-up warm-up), at LOW as this machine's GL gets it: compact.
    FixedPlatform phone = FixedPlatform::android(3LL << 30, RendererKind::MOBILE);
    phone.features.push_back("software_gl");
    substitutes_appear_at_once(phone, true, "substitute_compact.png");
}

}  // namespace
}  // namespace zarvo::testing
