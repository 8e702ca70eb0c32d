// The replays and half-time show of the scene module behind the flow's narrow interface,
// over the root's match, scene, match sheets, duel link, controls, hit list and audio node.
#include "shell/match_replays.h"

#include <iostream>

#include "commentary/sound.h"
#include "online/client.h"
#include "online/network.h"
#include "scene/field.h"
#include "scene/interval.h"
#include "shell/root.h"
#include "shell/ui.h"

namespace zarvo {

namespace {

// The audio node as the show uses it.
class NodeSound final : public IntervalAudio {
  public:
    explicit NodeSound(Main& root) : root_(root) {}
    void intermission() override {
        // The node is looked up again at each call and may be null; the show then runs on without
        // sound.
        if (Audio* a = root_.audio_node) a->intermission();
    }
    void set_seq(int64_t seq) override {
        if (Audio* a = root_.audio_node) a->seq = seq;
    }
    void skip_goal() override {
        if (Audio* a = root_.audio_node) a->skip_goal();
    }
    void report(const std::string& key) override {
        if (Audio* a = root_.audio_node) a->report(key);
    }
    void play(int tone) override {
        if (Audio* a = root_.audio_node) a->play(tone);
    }
    void crowd_rise() override {
        if (Audio* a = root_.audio_node) a->crowd_rise();
    }
    void request(const std::string& key, int rank) override {
        if (Audio* a = root_.audio_node) a->request(key, rank);
    }
    bool speaking() const override {
        // The narrator is checked as well as the node, so a node without one counts as silent.
        const Audio* a = root_.audio_node;
        return a && a->narrator && a->narrator->playing();
    }

  private:
    Main& root_;
};

// Joins the flow's interface to the scene's Interval. Calls that advance or draw the show pass
// through game(), which refreshes the pointers to the match and scene first; the plain state
// queries read the Interval directly.
class RootReplays final : public MatchReplays {
  public:
    // game_ keeps the address of sound_ and the root keeps that of interval_, so this object must
    // stay where it was built. The squads are held by pointer too: begin() creates the replays
    // before it fills the sheets, and later substitutions are seen without a new hand-over.
    RootReplays(Main& root, bool client_test) : root_(root), sound_(root) {
        game_.audio = &sound_;
        game_.squad = &root.squad;
        game_.visitors = &root.visitors;
        game_.client_test = client_test;
        // The root's handler is tested when the show calls this, not now, so it may be set or
        // removed after construction.
        game_.clear_inputs = [&root] {
            if (root.clear_inputs) root.clear_inputs();
        };
        game_.clear_hits = [&root] {
            if (root.ui) root.ui->hits.clear();
        };
        game_.print = [](const std::string& line) { std::cout << line << std::endl; };
        root.interval = &interval_;
    }
    ~RootReplays() override {
        // An assignment such as begin()'s `interval = make_interval()` builds the new object
        // before destroying the old one. By then the root may already point at the successor, and
        // the comparison keeps this destructor from wiping that pointer.
        if (root_.interval == &interval_) root_.interval = nullptr;
    }
    bool active() const override { return interval_.active; }
    bool quick() const override { return interval_.quick; }
    bool short_hit() const override { return interval_.short_hit.has_value(); }
    void record(double dt) override { interval_.record(game(), dt); }
    void tick() override { interval_.tick(game()); }
    void finish() override { interval_.finish(game()); }
    void render(double dt) override { interval_.render(game(), dt); }
    bool show_quick(double dt) override { return interval_.show_quick(game(), dt); }
    void end_quick() override { interval_.end_quick(game()); }
    void goal_scene() override { interval_.goal_scene(game()); }
    void record_pose() override { interval_.record_pose(game()); }
    ReplayView view() const override {
        ReplayView v;
        v.stage = interval_.stage;
        v.slot = interval_.slot;
        v.clips = int(interval_.clips.size());
        v.count = interval_.count;
        v.progress = interval_.progress;
        v.possession = interval_.possession;
        v.comment = interval_.comment;
        v.angle = interval_.angle;
        // The card is a copy, so an overlay can go on reading it after the clip itself is dropped.
        if (const GoalClip* c = interval_.current.get()) v.current = ReplayCard{c->team, c->minute, c->author, c->score};
        return v;
    }

  private:
    // The root's current match and scene, looked up at every call.
    ReplayGame& game() {
        game_.sim = root_.match.get();
        // Gives null when the root has no scene or its scene is not a Field.
        game_.field = dynamic_cast<Field*>(root_.field);
        game_.mode = root_.mode;
        // Outside a duel there is no packet sequence, and -1 stands for that.
        game_.last_seq = root_.net && root_.net->duel ? root_.net->duel->last_seq : -1;
        return game_;
    }
    Main& root_;
    NodeSound sound_;
    Interval interval_;
    ReplayGame game_;
};

}  // namespace

std::unique_ptr<MatchReplays> make_match_replays(Main& root, bool client_test) {
    return std::make_unique<RootReplays>(root, client_test);
}

}  // namespace zarvo
