/*
 * Builds the 3D figure behind the two studio screens and answers their buttons. The constructor
 * hooks the screens, ids, frame and scene calls into the root; from then on act turns an id into a
 * change of the root's state, and show_player or show_strip rebuilds the figure through build and
 * goes to the screen. One view_ exists at a time, built on its own throwaway match in sim_, and it
 * is released while that match is still alive. When no view can be made, the screens still open,
 * without a figure.
 */
#include "shell/studio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "figures/facial_motion.h"
#include "figures/strips.h"
#include "shell/menus.h"
#include "shell/root_flow.h"
#include "shell/ui.h"

namespace zarvo {

namespace {

// C++ keeps the dividend's sign in a remainder, so a negative one is lifted by n: wrap(-1, 11)
// gives -1, then 10. An empty range gives 0, which callers must not use as an index.
int wrap(int64_t a, int64_t n) {
    if (n <= 0) return 0;
    const int64_t r = a % n;
    return int(r < 0 ? r + n : r);
}

// An angle wrapped into −π .. π.
double wrap_angle(double a) {
    // BACK_YAW is π, so the period is a full turn; std::remainder rounds to the nearest multiple,
    // which gives the signed range.
    return std::remainder(a, 2 * Studio::BACK_YAW);
}

std::string hex_of(const Color& c) {
    // Clamped before scaling, so a channel takes exactly two digits and the text fits its buffer:
    // 0.5 becomes 127.5, rounds to 128 and prints as 80.
    auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return text;
}

bool has_kits(int team) {
    return Strips::outfits(team) != nullptr;
}

}  // namespace

Studio::Studio(Main& root) : root_(root) {
    make_view = [&root](const StudioSetup& setup) { return scene_studio(root, setup); };
    UI& ui = *root.ui;
    ui.screens["portrait"] = [this](UI& u) { portrait(u); };
    ui.screens["kit"] = [this](UI& u) { strip_view(u); };
    root.actions.push_back([this](const std::string& id) { return act(id); });
    root.studio_frame = [this](double dt) { frame(dt); };
    // The root drops and shows "the current scene": a studio view when one exists, else
    // whatever scene the match flow holds.
    auto drop_match_scene = root.drop_field;
    // Wraps the hook that was set before, so the match flow must have installed its own by the
    // time a Studio is constructed; a later plain assignment would cut the studio out.
    root.drop_field = [this, drop_match_scene] {
        if (view_) {
            drop();
        } else if (drop_match_scene) {
            drop_match_scene();
        }
    };
    auto show_match_scene = root.show_field;
    root.show_field = [this, show_match_scene](bool shown) {
        if (view_) view_->set_visible(shown);
        if (show_match_scene) show_match_scene(shown);
    };
}

Studio::~Studio() {
    view_.reset();
}

void Studio::drop() {
    if (!view_) return;
    Node* node = view_->node();
    // The root's field is compared with the node address taken beforehand, and cleared only if it
    // still points there, so another scene's node is left alone.
    view_.reset();
    if (root_.field == node) root_.field = nullptr;
    // The old match outlives its view: it stays in retired_ until the next drop of a view replaces
    // it.
    retired_ = std::move(sim_);
}

bool Studio::build(const std::string& kit, int64_t id, int number, int club) {
    Main& r = root_;
    // The paced loader's kept resources go, then whatever scene there is.
    if (r.loading) r.loading->retained.clear();
    // With a studio view this ends in drop(), otherwise in the match flow's own hook. The direct
    // drop() after it covers a view that the root's field no longer points to, and does nothing if
    // the view is already gone.
    if (r.field && r.drop_field) r.drop_field();
    drop();
    r.field = nullptr;
    if (!make_view) return false;
    StudioSetup setup;
    if (r.d) setup.appearances = r.d->appearances;
    setup.quality = r.quality;
    view_ = make_view(setup);
    if (!view_) return false;
    sim_ = std::make_unique<Match>();
    sim_->setup(11, 180, 2);
    sim_->rainy = false;
    sim_->club_ids[0] = club;
    view_->build(*sim_, kit, id, number);
    r.field = view_->node();
    ++builds;
    return true;
}

const PlayerRecord* Studio::portrait_entry() const {
    const auto& team = root_.d->team;
    if (team.empty()) return nullptr;
    return &team[size_t(wrap(root_.portrait_index, int64_t(team.size())))];
}

void Studio::show_player(int index) {
    Main& r = root_;
    const auto& team = r.d->team;
    if (team.empty()) return;
    r.portrait_index = wrap(index, int64_t(team.size()));
    const PlayerRecord& p = team[size_t(r.portrait_index)];
    const bool keeper = p.pos == "POR";
    const int number = r.portrait_index + 1;  // the squad place, not a stored number
    const int club = r.d->club;
    if (build(keeper ? KEEPER : r.club->color_of(club), p.id, number, club)) {
        view_->dress(club, 0, keeper, p, number);
    }
    r.go("portrait");
}

void Studio::open_kit(int index, bool portrait) {
    Main& r = root_;
    const int count = r.sheet_back == "events" || r.format == 1 ? 11 : 5;
    std::vector<PlayerRecord> roster = r.flow ? r.flow->sheet(r.sheet_id, count) : Club::roster(r.sheet_id);
    if (roster.empty()) return;  // nothing to show: the sheet stays
    // Entries without a shirt number get their place counted from 1, so the figure and the overlay
    // show the same number.
    for (size_t i = 0; i < roster.size(); ++i) {
        if (!roster[i].shirt) roster[i].shirt = int(i) + 1;
    }
    r.kit_roster = std::move(roster);
    r.kit_face = portrait || !has_kits(r.sheet_id);
    r.kit_player = index;
    r.kit_back = false;
    r.kit_yaw = OPEN_YAW;
    r.kit_style = 0;
    // From the friendly set-up the viewer opens on the variant already chosen for that side. A
    // negative choice means none yet: the home side then keeps variant 0, and the visitor gets the
    // one Strips::visitor picks against the home colour.
    if (r.sheet_back == "quick") {
        const int side = r.sheet_id == r.team_a ? 0 : 1;
        const int home_variant = std::clamp(r.strip_choice[0], 0, 1);
        const Color home = has_kits(r.team_a) ? Strips::color(r.team_a, home_variant)
                                              : Color::hex(r.club->color_of(r.team_a), Color{1, 1, 1, 1});
        const int choice = r.strip_choice[size_t(side)];
        if (choice >= 0) {
            r.kit_style = std::min(choice, 1);
        } else if (side == 1) {
            r.kit_style = Strips::visitor(r.sheet_id, home);
        }
    }
    show_strip();
}

int Studio::kit_place() const {
    return wrap(root_.kit_player, int64_t(root_.kit_roster.size()));
}

const PlayerRecord* Studio::kit_entry() const {
    if (root_.kit_roster.empty()) return nullptr;
    return &root_.kit_roster[size_t(kit_place())];
}

double Studio::view_yaw() const {
    const Main& r = root_;
    if (r.kit_face) return r.kit_yaw;
    return r.kit_back ? BACK_YAW : FRONT_YAW;
}

void Studio::show_strip() {
    Main& r = root_;
    const PlayerRecord* entry = kit_entry();
    if (!entry) return;
    // A copy, so the record stays valid through the rebuild whatever happens to the roster.
    const PlayerRecord player = *entry;
    const bool keeper = player.pos == "POR";
    const int number = player.shirt.value_or(kit_place() + 1);
    std::string kit = has_kits(r.sheet_id) ? hex_of(Strips::color(r.sheet_id, r.kit_style)) : r.club->color_of(r.sheet_id);
    // Set last, so a goalkeeper gets the studio kit whatever the team's colours or variant.
    if (keeper) kit = KEEPER;
    if (build(kit, player.id, number, r.sheet_id)) {
        view_->turn_to(view_yaw(), true);
        view_->dress(r.sheet_id, r.kit_style, keeper, player, number);
        frame_strip();
    }
    r.go("kit");
}

// Eye and target share x and y, so the camera looks straight along z, and its sideways offset puts
// a figure at the origin left of centre, clear of the panel. Height and distance grow with h: at
// 1.1 the face view's eye is at about 1.81 high and 1.12 away.
Studio::Framing Studio::framing(bool face, double h) {
    const float k = float(h);
    if (face) return {27.f, {0.195f, 1.644f * k, 1.015f * k}, {0.195f, 1.644f * k, 0}};
    return {23.f, {0.29f, 1.253f * k, 1.96f * k}, {0.29f, 1.253f * k, 0}};
}

void Studio::frame_strip() {
    if (!view_) return;
    const Framing f = framing(root_.kit_face, view_->height_scale());
    view_->place_camera(f.fov, f.eye, f.target);
}

void Studio::browse_strip(int delta) {
    Main& r = root_;
    if (r.kit_roster.empty()) return;
    // Kept wrapped, so the counter and the entry always agree.
    r.kit_player = wrap(int64_t(r.kit_player) + delta, int64_t(r.kit_roster.size()));
    show_strip();
}

AppearanceProfile Studio::shown_profile(const PlayerRecord& p) const {
    if (view_) {
        if (auto shown = view_->profile()) return *shown;
    }
    AppearancePrefs prefs;
    if (root_.d) {
        auto it = root_.d->appearances.find(p.id);
        if (it != root_.d->appearances.end()) prefs = it->second;
    }
    return Identity::profile(p.id, prefs);
}

bool Studio::customize(const std::string& action) {
    Main& r = root_;
    const PlayerRecord* entry = kit_entry();
    if (!entry || !r.d) return false;
    const int64_t id = entry->id;
    // Taken before the edit: the step starts from what is on screen, even for a person with no
    // saved choices, and the old hair style is needed for the comparison at the end.
    const AppearanceProfile shown = shown_profile(*entry);
    auto& book = r.d->appearances;
    if (action == "reset") {
        book.erase(id);
    } else {
        const std::string part = action.substr(0, action.find('_'));
        const auto at = std::find_if(PARTS.begin(), PARTS.end(), [&](const char* name) { return part == name; });
        if (at == PARTS.end()) return false;  // nothing changed, nothing saved
        const size_t k = size_t(at - PARTS.begin());
        const int step = action.ends_with("_prev") ? -1 : 1;
        // The dye runs from -1 for natural, so it is shifted by one to wrap from 0 and shifted
        // back when stored. From natural, one step back goes 0, -1, then the last place, which is
        // the last dye.
        const int start = k == 0 ? shown.index : k == 1 ? shown.style : k == 2 ? shown.dye + 1 : shown.beard;
        const int value = wrap(int64_t(start) + step, COUNTS[k]);
        AppearancePrefs prefs = book.count(id) ? book[id] : AppearancePrefs{};
        if (k == 0) prefs.face = value;
        if (k == 1) prefs.style = value;
        if (k == 2) prefs.dye = value - 1;
        if (k == 3) prefs.beard = value;
        book[id] = prefs;
    }
    r.club->save();  // a failure is logged by the store
    auto it = book.find(id);
    const AppearanceProfile next = Identity::profile(id, it != book.end() ? it->second : AppearancePrefs{});
    if (next.style == shown.style) {
        if (view_) view_->apply_appearance(next);
        if (r.ui) r.ui->request_redraw();
    } else {
        show_strip();  // the hair is part of the model
    }
    return true;
}

void Studio::frame(double dt) {
    if (!view_) return;
    view_->tick(dt);
    // Placed again after the tick, so the kit framing has the last word on the camera in this
    // frame.
    if (root_.current_screen() == "kit") frame_strip();
}

Main::Taken Studio::act(const std::string& id) {
    using T = Main::Taken;
    Main& r = root_;
    const std::string& screen = r.current_screen();
    if (screen == "sheet") {
        if (id == "show_kit") {
            open_kit();
            return T::SAVE;
        }
        if (const auto n = id_number(id, "look_")) {
            open_kit(*n, true);
            return T::SAVE;
        }
        return T::NO;
    }
    if (screen == "club" && id == "portrait") {
        show_player(r.selected >= 0 ? r.selected : 0);
        return T::SAVE;
    }
    if (screen == "portrait") {
        if (id == "prev_portrait" || id == "next_portrait") {
            show_player(r.portrait_index + (id == "next_portrait" ? 1 : -1));
        } else if (id == "rotate") {
            if (view_) view_->turn_to(view_->yaw_target() + TURN, false);
        } else if (id == "zoom_player") {
            if (view_) {
                // A running goal celebration is ended before the zoom changes; the gesture button
                // below also ends it, and leaves the mood as it was.
                if (view_->fest()) view_->stop_preview();
                view_->set_zoom(!view_->zoom());
            }
        } else if (id == "expression") {
            if (view_) {
                if (view_->fest()) {
                    view_->stop_preview();
                } else {
                    view_->set_mood(wrap(view_->mood() + 1, int64_t(FacialMotion::LABELS.size())));
                }
            }
        } else if (id == "preview_goal") {
            if (view_) view_->preview_goal();
        } else {
            return T::NO;
        }
        return T::SAVE;
    }
    if (screen != "kit") return T::NO;
    const bool kits = has_kits(r.sheet_id);
    if (id.starts_with("edit_")) {
        if (r.kit_face) customize(id.substr(5));
        return T::NO_SAVE;  // the editor saves by itself
    }
    if (id == "kit_face") {
        if (!kits) return T::SAVE;  // a team without kits has only the appearance view
        r.kit_face = !r.kit_face;
        if (view_) view_->turn_to(view_yaw(), false);
        frame_strip();
        r.ui->request_redraw();
    } else if (id == "kit_turn") {
        // The angle is kept wrapped however often the button is pressed: three turns from 0.17
        // reach 3.31, stored as -2.97.
        r.kit_yaw = wrap_angle(r.kit_yaw + TURN);
        if (view_ && r.kit_face) view_->turn_to(r.kit_yaw, false);
    } else if (id == "kit_back") {
        if (!r.kit_face) {
            r.kit_back = !r.kit_back;
            if (view_) view_->turn_to(view_yaw(), false);
        }
    } else if (id == "kit_style") {
        r.kit_style = 1 - r.kit_style;
        // A step of 0 keeps the player but rebuilds the figure, since the kit colour is handed
        // over when the view is built.
        browse_strip(0);
    } else if (id == "kit_next" || id == "kit_prev") {
        browse_strip(id == "kit_next" ? 1 : -1);
    } else if (id == "kit_cancel") {
        r.go("sheet");
    } else if (id == "kit_confirm") {
        // Only the kit view of a sheet opened from the friendly set-up offers it.
        if (r.kit_face || r.sheet_back != "quick") return T::SAVE;
        // Stored by side, where open_kit looks for it the next time this team's sheet leads to the
        // viewer.
        r.strip_choice[r.sheet_id == r.team_a ? 0 : 1] = r.kit_style;
        r.go("quick");
    } else {
        return T::NO;
    }
    return T::SAVE;
}

}  // namespace zarvo
