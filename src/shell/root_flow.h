/*
 * MatchFlow holds the match logic and calls out through virtual functions, which this class
 * answers from a Main held by reference. The flow owns no screen, store or loader of its own, only
 * the kit rules and a cached audio wrapper. Main must therefore be set up before a flow is
 * constructed and stay alive until after it is destroyed.
 */
#pragma once
// The match flow as the application root runs it: the root's match fields, screens,
// toasts, store, crash guard, paced loader, graphics monitors and duel link behind the
// flow's hooks, and the flow plugged into the root's tick, frame, input and dispatcher.
#include "shell/match_flow.h"

namespace zarvo {

// Forward declarations are enough here, as the header uses both types only through references and
// pointers.
class Main;
class Audio;

class RootFlow final : public MatchFlow {
  public:
    explicit RootFlow(Main& root);
    // Releases the replay, scene and timing handles in that order while the root can still be
    // reached.
    ~RootFlow() override;

    // TouchHost
    const std::string& current_screen() const override;
    std::string hit(Vec2f pos) override;
    void tap(const std::string& id) override;
    void back() override;
    void hover(Vec2f pos) override;
    bool key_held(int32_t key) const override;
    void vibrate(int ms) override;

  protected:
    void go(const std::string& where) override;
    void toast(const std::string& text) override;
    void home() override;
    Club& store() override;
    const Club& store() const override;
    const Platform& device() const override;
    int& selection() override;

    int graphics_level() const override;
    bool paced() const override;
    void arm_guard() override;
    double intro_length(const std::string& kind) override;
    bool intro_stalled(int64_t now_ms) override;
    void on_pitch(uint64_t frames) override;
    void enter_protected_start() override;
    std::string driver_name() const override;
    std::string level_label() const override;

    void loader_start(MatchField& scene, std::vector<LoadTask> tasks) override;
    LoadStatus loader_tick(MatchField& scene) override;
    void loader_clear() override;
    void take_prefetched(MatchField& scene) override;
    std::string loader_title() const override;
    std::string loader_pending() const override;

    std::unique_ptr<MatchTimer> make_timing(int64_t hud_baseline) override;
    void budget_reset() override;
    void budget_sample(int64_t now_us, bool can_upgrade) override;
    void budget_forget() override;
    int64_t hud_redraws() const override;
    const KitRules* kit_rules() const override;
    std::unique_ptr<MatchField> make_field() override;
    std::unique_ptr<MatchReplays> make_interval() override;
    // May return null, and the pointer stays owned by the flow.
    MatchAudio* sound() override;

    void net_send_cmd(const Command& cmd) override;
    void net_send_action(const std::string& key, double power, Vec2 aim) override;
    void net_close() override;

    void log(const std::string& line) override;
    void quit(int code) override;
    uint64_t frames_drawn() const override;
    int64_t now_us() const override;
    void redraw() override;
    void clear_hits() override;

  private:
    // Called once, from the constructor: each call appends another action handler to the root.
    void plug();
    Main& root_;
    // Made in the constructor and handed out as a plain pointer by kit_rules().
    std::unique_ptr<KitRules> kits_;
    std::unique_ptr<MatchAudio> voice_;
    // The node that voice_ was built for. It is compared by address and never read through, and a
    // difference makes sound() rebuild the wrapper.
    const Audio* voice_node_ = nullptr;
};

}  // namespace zarvo
