#pragma once
// The two 3D studio screens: the player studio ("portrait"), which walks through the
// player's own squad, and the kit viewer ("kit"), which walks through the squad of the
// squad sheet with a kit view (home or alternative kit, front or back) and an appearance
// view whose editor saves the person's `AppearancePrefs`. Each figure shown lives in its
// own studio view with a throwaway match; browsing, a kit switch or a new hair style
// builds a new one. The state the screens read lives on the root (`kit_*`,
// `portrait_index`, `strip_choice`); their overlays are in studio_overlay.cpp.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/root.h"
#include "shell/studio_ports.h"

namespace zarvo {

class UI;

class Studio {
  public:
    static constexpr const char* KEEPER = "ffcd1b";  // a goalkeeper's studio kit, with gloves
    static constexpr double OPEN_YAW = 0.17;         // the appearance view's facing when it opens
    static constexpr double FRONT_YAW = 0.09;        // the kit view from the front
    static constexpr double BACK_YAW = 3.14159265358979323846;  // the kit view from behind: π
    static constexpr double TURN = 1.0471975511965976;  // one turn button: π/3
    // The appearance editor's parts and their counts (the dye counts natural as one).
    static constexpr std::array<const char*, 4> PARTS = {"face", "style", "dye", "beard"};
    static constexpr std::array<int, 4> COUNTS = {Identity::FACES, int(Identity::LABELS.size()),
                                                  int(Identity::DYES.size()) + 1, int(Identity::BEARD_NAMES.size())};

    // Registers the two screens with the interface, the ids with the dispatcher and the
    // studio's part of the frame with the root.
    explicit Studio(Main& root);
    ~Studio();

    // Makes the studio view of each figure; by default the scene's (none without a window).
    std::function<std::unique_ptr<StudioField>(const StudioSetup&)> make_view;

    // The player studio on squad place `index` (wrapped), then "portrait".
    void show_player(int index);
    // The kit viewer on entry `index` of the sheet's squad, in the appearance view when
    // `portrait` is true or the team has no official kits.
    void open_kit(int index = 1, bool portrait = false);
    // The entry shown, `kit_player` wrapped into the roster; null for an empty roster.
    const PlayerRecord* kit_entry() const;
    // `kit_player` wrapped into the roster (0 for an empty one).
    int kit_place() const;
    // Rebuilds the kit viewer's figure for the entry, variant and view, then "kit".
    void show_strip();
    // Places the kit viewer's camera for the view shown.
    void frame_strip();
    // The next (+1) or previous (−1) entry, wrapping; 0 rebuilds the same one.
    void browse_strip(int delta);
    // One step of the appearance editor: "face", "style", "dye" or "beard" followed by
    // "_prev" or "_next", or "reset". Saves the career; false when nothing changed.
    bool customize(const std::string& action);
    // The dispatcher's ids of the two screens.
    Main::Taken act(const std::string& id);
    // One frame of a studio screen.
    void frame(double dt);

    // The current view, or none.
    StudioField* view() const { return view_.get(); }
    // The appearance of the figure shown: the view's, else computed from the person's choices.
    AppearanceProfile shown_profile(const PlayerRecord& p) const;
    // Studio views built since start-up.
    int builds = 0;

    // The camera of the kit viewer's two framings for a figure of height scale `h`.
    struct Framing {
        float fov;
        Vec3 eye, target;
    };
    static Framing framing(bool face, double h);

    // The overlays.
    void portrait(UI& ui) const;
    void strip_view(UI& ui) const;
    void appearance_view(UI& ui, const AppearanceProfile& p) const;

  private:
    // Drops the current scene and builds a studio view for `id` in `kit` with `number`;
    // side 0 of the throwaway match plays for `club`. False without a view.
    bool build(const std::string& kit, int64_t id, int number, int club);
    void drop();
    double view_yaw() const;
    const PlayerRecord* portrait_entry() const;

    Main& root_;
    std::unique_ptr<Match> sim_, retired_;  // the view's match, and the one before it
    std::unique_ptr<StudioField> view_;
};

// The scene's studio view under the root; none without a window to draw it into.
std::unique_ptr<StudioField> scene_studio(Main& root, const StudioSetup& setup);

}  // namespace zarvo
