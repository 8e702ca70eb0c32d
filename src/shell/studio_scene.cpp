// The scene's studio view behind the studio screens' narrow interface: a `Field` of its
// own under the root, built as a studio, with the figure dressed by the kit module.

#include "figures/celebration.h"
#include "figures/figure_builder.h"
#include "figures/strips.h"
#include "scene/field.h"
#include "shell/studio.h"

namespace zarvo {

namespace {

// Forwards the screens' calls to one Field node that the scene tree owns; node_ is a plain pointer
// to it, so the root has to outlive this object. Calls that touch the figure go through figure()
// and do nothing, or return a neutral value, while there is no athlete. That is why build() has to
// come before dress() and apply_appearance(): neither keeps its arguments for later.
class SceneStudio final : public StudioField {
  public:
    SceneStudio(Main& root, const StudioSetup& setup) : root_(root) {
        auto field = std::make_unique<Field>(root.engine().platform(), root.files().packed_dir());
        // The callback holds a reference to the root, which therefore has to outlive the field.
        field->log = [&root](const std::string& line) { root.report(line); };
        field->appearances = setup.appearances;
        field->quality = setup.quality;
        field->mobile_match = false;  // a studio view is never compact
        // The settings above go in while the field is still held here; the move then hands
        // ownership to the tree and leaves node_ as the handle for removal.
        node_ = root.add_child(std::move(field));
    }
    ~SceneStudio() override {
        if (node_) root_.remove_child(node_);
    }
    Node* node() override { return node_; }
    void build(const Match& m, const std::string& kit, int64_t id, int number) override {
        if (node_) node_->studio(m, kit, id, number);
    }
    void dress(int team, int variant, bool keeper, const PlayerRecord& player, int number) override {
        if (ActorRecord* a = figure()) Strips::apply(*a, team, variant, keeper, player, number);
    }
    void tick(double dt) override {
        if (node_) node_->studio_tick(dt);
    }
    void turn_to(double yaw, bool at_once) override {
        if (!node_) return;
        // This is the target that yaw_target() reads back. With at_once the figure's root is also
        // rotated about the vertical axis to the same angle, so no turn is left to play; a yaw of
        // 1.57 is about a quarter turn.
        node_->studio_yaw = float(yaw);
        if (at_once) {
            if (ActorRecord* a = figure(); a && a->root) a->root->rotation = Quat::axis_angle({0, 1, 0}, float(yaw));
        }
    }
    double yaw_target() const override { return node_ ? node_->studio_yaw : 0.0; }
    int mood() const override { return node_ ? node_->studio_mood : 0; }
    void set_mood(int mood) override {
        if (node_) node_->studio_mood = mood;
    }
    bool zoom() const override { return node_ && node_->studio_zoom; }
    void set_zoom(bool on) override {
        if (node_) node_->studio_zoom = on;
    }
    bool fest() const override { return node_ && node_->studio_fest; }
    int preview_index() const override { return node_ ? node_->preview_index : 0; }
    void preview_goal() override {
        if (node_) node_->preview_goal();
    }
    void stop_preview() override {
        if (node_) node_->stop_preview();
    }
    std::string celebration() const override {
        if (!fest()) return "";
        // A true fest() implies a node, so node_ needs no second test. A style outside LABELS
        // yields an empty name instead of an out-of-range read.
        const int style = node_->joy.style;
        if (style < 0 || style >= int(Celebration::LABELS.size())) return "";
        return std::string(Celebration::LABELS[size_t(style)]);
    }
    std::optional<AppearanceProfile> profile() const override {
        const ActorRecord* a = figure();
        return a ? a->profile : std::nullopt;
    }
    void apply_appearance(const AppearanceProfile& p) override {
        if (ActorRecord* a = figure()) FigureBuilder::apply_appearance(*a, p);
    }
    double height_scale() const override {
        const ActorRecord* a = figure();
        return a && node_ ? node_->height_scale(*a) : 1.0;
    }
    void place_camera(float fov, Vec3 eye, Vec3 target) override {
        if (!node_ || !node_->camera) return;
        node_->camera->fov = fov;
        node_->camera->position = eye;
        // The aim depends on where the camera stands, so the position has to be set first.
        node_->camera->look_at(target);
    }
    void set_visible(bool shown) override {
        if (node_) node_->visible = shown;
    }

  private:
    ActorRecord* figure() const {
        // Looked up afresh for each call, because a kept pointer could dangle once athletes
        // changes.
        if (!node_ || node_->athletes.empty()) return nullptr;
        return &node_->athletes[0];
    }
    Main& root_;
    Field* node_ = nullptr;
};

}  // namespace

std::unique_ptr<StudioField> scene_studio(Main& root, const StudioSetup& setup) {
    // Callers have to be ready for a null view.
    if (!root.engine().window()) return nullptr;  // nothing to draw a scene into
    return std::make_unique<SceneStudio>(root, setup);
}

}  // namespace zarvo
