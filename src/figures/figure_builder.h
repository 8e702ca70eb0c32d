#pragma once
// Builds the footballer figures of a scene (every match player, the referee and the one
// studio player) from the packaged skinned models: model, body and kit materials, skin,
// hair, eyes, teeth and mouth, levels of detail, back-number label and contact shadow,
// with the record every later layer works on. Also writes an appearance profile into a
// built figure, rebuilds a figure for a substitution and adds the compact far body.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/color.h"
#include "base/detail_levels.h"
#include "figures/figure_host.h"

namespace zarvo {

struct ModelData;
class MeshInstance3D;
class ShaderMaterial;
class Skeleton3D;
class Texture;

struct FigureBuilder {
    // Boot colour by match index modulo 4.
    static constexpr std::array<std::string_view, 4> BOOTS = {"0b1932", "f9fffb", "c2fb42", "ff6427"};
    static constexpr std::string_view NAVY = "0b1932", WHITE = "f9fffb", LIME = "c2fb42";
    static constexpr std::string_view KEEPER_STUDIO = "ffcd1b";
    static constexpr int REFEREE = 99;

    // Strand length in metres of a hair mesh (0.014 for a name not in the table).
    static double hair_length(std::string_view cut);
    // "" when a loaded model meets the figure contract (bones, body meshes with seven
    // surfaces, 39 morph targets on the full body, head meshes, Idle and Walk); otherwise
    // a message naming what is missing.
    static std::string check_model(const ModelData& model, bool compact);
    // Where assets/ is (default: the working folder).
    static void set_asset_root(std::string root);
    // A figure picture already read (by the paced loader), by asset name: the figures built
    // while it is held use it instead of reading the file.
    static void offer_image(std::string_view name, std::shared_ptr<Texture> texture);

    // Builds one figure and registers it: index 99 becomes the host's referee, any other
    // is appended to athletes. `kit` the kit colour, `i` the match index (0 for the studio
    // figure), `number` the shirt number, `person_id` the person or -1. False (nothing
    // registered, the reason logged) when the model can't be loaded or breaks the contract.
    static bool actor(FigureHost& f, Color kit, int i, int number, int64_t person_id = -1, bool studio_player = false);
    // Shows profile `p` on figure `a` and stores it as its profile; the hair mesh stays.
    static void apply_appearance(ActorRecord& a, const AppearanceProfile& p);
    // Rebuilds the match figure at `index` for person `id` with shirt `number`, keeping its
    // kit colour and root transform; the old figure is hidden and freed at the frame's end.
    // An index outside athletes changes nothing (logged).
    static bool replace_actor(FigureHost& f, int index, int64_t id, int number);
    // A new distant_skin material for the mid mesh's skin surface.
    static std::shared_ptr<ShaderMaterial> match_skin(FigureHost& f, Color kit, int i, bool studio_player);
    // Compact profile: the far body and the cap; the figure starts in its far form.
    static void add_distance_mesh(FigureHost& f, ActorRecord& a, MeshInstance3D* cap, Color boot_color);
};

}  // namespace zarvo
