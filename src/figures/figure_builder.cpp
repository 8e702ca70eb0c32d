/*
 * Turns a loaded player model into dressed, skinned figures and hands each to its FigureHost as an
 * ActorRecord. actor() does the assembly: it settles the person's look, checks the model,
 * instances it, sets materials surface by surface, hangs the head parts on the head bone and
 * registers the record. The work splits between a compact model with one body mesh and a full one
 * with a near body, a mid mesh and a moving face. Textures and model scenes are cached through
 * weak references, so their users must keep them alive. replace_actor() rebuilds one slot through
 * actor() and swaps the new record in.
 */
#include "figures/figure_builder.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "engine/render/animation_player.h"
#include "engine/render/gltf_loader.h"
#include "engine/render/label3d.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/node3d.h"
#include "engine/render/skinned_model.h"
#include "engine/render/texture.h"
#include "figures/bone_layout.h"
#include "figures/facial_motion.h"
#include "figures/figure_materials.h"
#include "figures/rig.h"
#include "figures/strips.h"
#include "simulation/match.h"

namespace zarvo {
namespace {

constexpr float HALF_TURN = 3.14159265f;

std::string& asset_root() {
    static std::string root;
    return root;
}

std::string asset(std::string_view name) {
    if (asset_root().empty()) return std::string(name);
    return asset_root() + "/" + std::string(name);
}

// Textures by asset name, read once for all the figures alive: the last figure to go takes
// them with it, so a finished match leaves none of its pictures behind. A missing image
// gives none (the shader's white) and is not looked for again.
// Only the two skin maps hold colours; the face shading, relief, pores, normals, knit and
// hair cards are data the shaders read as stored.
std::map<std::string, std::weak_ptr<Texture>, std::less<>>& images() {
    static std::map<std::string, std::weak_ptr<Texture>, std::less<>> cache;
    return cache;
}

// Matches the dark and the light skin map by the part their names share. image() and offer_image()
// both ask here, so a texture gets the same flag by either route; a new colour picture under
// another name would be flagged as data.
bool colour_image(std::string_view name) {
    return name.find("skinned_male_diffuse") != std::string_view::npos;
}

// Tries the missing list, then the weak cache, then the disk. The cache keeps nothing alive, so
// the caller must hold the returned pointer, for instance in a material, or the next call reads
// the file again.
std::shared_ptr<Texture> image(std::string_view name) {
    static std::set<std::string, std::less<>> missing;
    if (missing.find(name) != missing.end()) return nullptr;
    std::weak_ptr<Texture>& entry = images()[std::string(name)];
    if (auto kept = entry.lock()) return kept;
    auto t = Texture::load(asset(name));
    if (!t) {
        std::fprintf(stderr, "Figures: image %s is missing\n", asset(name).c_str());
        missing.emplace(name);
        return nullptr;
    }
    t->color = colour_image(name);
    entry = t;
    return t;
}

Color hex(std::string_view h) {
    return Color::hex(h);
}

// Clamps each channel, scales it to 255 and rounds, so 0.5 becomes 128 and prints as 80. Alpha is
// left out. The digits are lower case with no leading sign, which matters where gloved() compares
// the result as text.
std::string hex_of(Color c) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (float v : {c.r, c.g, c.b}) {
        const int b = static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// A new material object built from an existing one, for meshes that share a look but need a few
// uniforms of their own, such as the hair shells.
std::shared_ptr<ShaderMaterial> copy(const std::shared_ptr<ShaderMaterial>& m) {
    return std::make_shared<ShaderMaterial>(*m);
}

// Loaded figure models with their contract verdict, by path.
struct LoadedModel {
    // Null when the model was refused; `error` then says why.
    std::shared_ptr<ModelScene> scene;
    std::string error;
};

// `far`: the far body, one skinned mesh on the skeleton, no head parts or clips. A model is
// shared by the figures alive and goes with the last of them; a refused one stays refused.
LoadedModel load_model(const std::string& path, bool compact, bool far = false) {
    // Both tables are keyed by path alone, so the first load settles the verdict for a path. Ask
    // for one path with the same `compact` and `far` each time.
    static std::map<std::string, std::weak_ptr<ModelScene>> loaded;
    static std::map<std::string, std::string> refused;
    if (const auto it = refused.find(path); it != refused.end()) return {nullptr, it->second};
    std::weak_ptr<ModelScene>& entry = loaded[path];
    if (auto kept = entry.lock()) return {kept, ""};
    LoadedModel out;
    // A loader failure is reported in its own words, or as "cannot load" and the path when it
    // gives none. A near model must then pass check_model(); a far one skips it, since it would be
    // refused for lacking the scalp, eyes and clips.
    FigureModel m = load_figure_model(path);
    if (!m.model) {
        out.error = m.error.empty() ? "cannot load " + path : m.error;
    } else if (std::string e = far ? std::string() : FigureBuilder::check_model(*m.model, compact); !e.empty()) {
        out.error = path + ": " + e;
    } else {
        out.scene = std::make_shared<ModelScene>(m.model);
    }
    if (!out.error.empty()) {
        std::fprintf(stderr, "Figures: player model refused, no figures will show: %s\n", out.error.c_str());
        refused.emplace(path, out.error);
    }
    entry = out.scene;
    return out;
}

// Verdicts on models the host loaded itself, while each model lives: a later model
// loaded at a freed one's address is checked afresh.
std::string verdict(const ModelScene& scene, bool compact) {
    // `compact` is part of the key because the two contracts differ: a model accepted as compact
    // may still lack the near body and the cuts that the full contract asks for.
    struct Checked {
        std::weak_ptr<const ModelData> model;
        bool compact;
        std::string error;
    };
    static std::vector<Checked> checked;
    std::erase_if(checked, [](const Checked& c) { return c.model.expired(); });
    // Comparing through lock() ties a verdict to the living model and not to a bare address. A
    // remembered error returns without being printed again, so a refused model is reported once
    // and not once per figure.
    for (const Checked& c : checked)
        if (c.compact == compact && c.model.lock() == scene.model()) return c.error;
    std::string e = check_bones(scene.data().make_skeleton(0));
    if (e.empty()) e = FigureBuilder::check_model(scene.data(), compact);
    if (!e.empty()) std::fprintf(stderr, "Figures: player model refused, no figures will show: %s\n", e.c_str());
    checked.push_back({scene.model(), compact, e});
    return e;
}

MeshInstance3D* mesh_at(Node* model, std::string_view path) {
    return dynamic_cast<MeshInstance3D*>(model->get_node(path));
}

// Moves a node under `parent`, keeping its local transform.
template <class T>
T* move_under(T* node, Node* parent) {
    // Null and parentless nodes pass straight through, so a lookup that found nothing can be
    // handed in and the result tested afterwards. Ownership goes from the old parent to the new
    // one while the node itself stays where it is in memory, so pointers to it remain good.
    if (!node || !node->parent()) return node;
    std::unique_ptr<Node> owned = node->parent()->take_child(node);
    parent->add_child(std::move(owned));
    return node;
}

// In the studio the kit colour decides, since the slot number says nothing there. In a match the
// first figure of each side is the keeper: with 11 a side these are 0 and 11. The floor of 1 on
// `n` keeps the remainder from dividing by zero.
bool gloved(const FigureHost& f, Color kit, int i, bool studio) {
    if (studio) return hex_of(kit) == FigureBuilder::KEEPER_STUDIO;
    const int n = std::max(1, f.sim().n);
    return i != FigureBuilder::REFEREE && i % n == 0;
}

// What details() gives back for the record. Pointers to meshes are borrowed from the node tree and
// are null where the model has no such part or the compact path skips it.
struct Head {
    MeshInstance3D* eyes = nullptr;
    std::shared_ptr<ShaderMaterial> hair;
    MeshInstance3D* teeth = nullptr;
    std::vector<std::shared_ptr<ShaderMaterial>> layers;
    MeshInstance3D* cap = nullptr;
};

MeshInstance3D* attach_eyes(Node* model, Node* head, bool compact) {
    MeshInstance3D* eyes = move_under(mesh_at(model, "Armature/high_poly"), head);
    if (!eyes) return nullptr;
    eyes->material_override = compact ? FigureMaterials::actor(9) : FigureMaterials::make("eyes");
    eyes->visibility_end = 12;
    eyes->cast_shadow = false;
    return eyes;
}

// Moves the head parts from the armature to an attachment on the Head bone and gives them
// materials. `level` indexes the detail tables, so it must already lie in 0..3, as actor() clamps
// it. It must run after the unused cuts are freed and before apply_appearance(), which tints the
// layers collected here.
Head details(Skeleton3D* sk, Node* model, const AppearanceProfile& p, bool compact, int level, bool rain) {
    Head out;
    auto* head = sk->add_child(std::make_unique<BoneAttachment3D>("Head attachment", "Head"));
    const float width = p.cut == "Crest" ? 0.035f : 0.086f;
    // The compact figure has no separate hair mesh: one material on the scalp stands for hair, cap
    // and sole layer, so a tint set through any of them lands on the same object.
    if (compact) {
        MeshInstance3D* scalp = move_under(mesh_at(model, "Armature/Scalp"), head);
        auto cap = FigureMaterials::actor(8);
        cap->set("groom", p.groom);
        cap->set("sculpt", p.sculpt);
        cap->set("wet", rain);
        cap->set("length_m", static_cast<float>(FigureBuilder::hair_length(p.cut)));
        cap->set("width_m", width);
        if (scalp) scalp->material_override = cap;
        out.eyes = attach_eyes(model, head, true);
        out.hair = cap;
        out.layers = {cap};
        out.cap = scalp;
        return out;
    }
    // Teeth and the mouth lining.
    if (MeshInstance3D* teeth = move_under(mesh_at(model, "Armature/Teeth"), head)) {
        teeth->material_override = FigureMaterials::make("enamel");
        teeth->visibility_end = 5;
        out.teeth = teeth;
    }
    auto mouth = std::make_unique<MeshInstance3D>("Mouth");
    mouth->mesh = make_mesh(quad_surface({0.058f, 0.036f}, QuadFacing::Z, 8));
    // Behind the teeth: our head model's chin lies behind z = 0.0993, where the lining would
    // show through it below the lips.
    mouth->position = {0, -0.0234f, 0.074f};
    mouth->material_override = FigureMaterials::make("mouth");
    mouth->cast_shadow = false;
    mouth->visibility_end = 5;
    head->add_child(std::move(mouth));
    // The cut, its shells, the scalp and the hairline edges.
    MeshInstance3D* cut = move_under(mesh_at(model, "Armature/" + std::string(p.cut)), head);
    auto hair = FigureMaterials::make("hair");
    hair->set("reverse_part", p.style == 11);
    hair->set("cards", image("assets/hair_cards.png"));
    hair->set("groom", p.groom);
    hair->set("sculpt", p.sculpt);
    hair->set("wet", rain);
    if (cut) {
        cut->material_override = hair;
        cut->visibility_end = DetailLevels::HAIR_LOD[size_t(level)];
        cut->cast_shadow = false;
    }
    out.hair = hair;
    out.layers.push_back(hair);
    // The number of shells grows with quality: level 3 gives two, level 2 gives one, levels 0 and
    // 1 none. They reuse the cut's mesh and differ by the `layer` uniform. The copy is taken after
    // groom, sculpt and wet are set, so those values come along. The outer one, k = 2, drops out
    // nearest to the viewer.
    for (int k = 1; k <= level - 1 && cut; ++k) {
        auto shell = std::make_unique<MeshInstance3D>("Shell" + std::to_string(k));
        shell->mesh = cut->mesh;
        shell->set_local_transform(cut->local_transform());
        shell->cast_shadow = false;
        shell->visibility_end = k == 1 ? 3.35f : 2.25f;
        auto m = copy(hair);
        m->set("layer", k);
        shell->material_override = m;
        out.layers.push_back(m);
        head->add_child(std::move(shell));
    }
    if (MeshInstance3D* scalp = move_under(mesh_at(model, "Armature/Scalp"), head)) {
        auto m = FigureMaterials::make("scalp");
        // The same distance at which the cut stops being drawn, so the two must be changed
        // together.
        m->set("lod_end", DetailLevels::HAIR_LOD[size_t(level)]);
        // The groom adds to the base length: Sweep with groom.y at 0.1 gives 0.018 + 0.012 = 0.030
        // m. The compact cap above uses the base length alone.
        m->set("length_m", static_cast<float>(FigureBuilder::hair_length(p.cut) + 0.12 * p.groom.y));
        m->set("width_m", width);
        m->set("groom", p.groom);
        m->set("sculpt", p.sculpt);
        m->set("wet", rain);
        scalp->material_override = m;
        out.layers.push_back(m);
    }
    if (MeshInstance3D* edges = move_under(mesh_at(model, "Armature/Edges"), head)) {
        auto m = copy(hair);
        m->set("temples", true);
        edges->material_override = m;
        edges->visible = level > 0;
        edges->visibility_end = DetailLevels::EDGE_LOD[size_t(level)];
        edges->cast_shadow = false;
        out.layers.push_back(m);
    }
    out.eyes = attach_eyes(model, head, false);
    return out;
}

}  // namespace

// Length in metres for the scalp shader. A cut not in the table gets 0.014, the same as Waves, so
// a new cut works without an entry but with a middling length.
double FigureBuilder::hair_length(std::string_view cut) {
    static const std::map<std::string_view, double> LENGTH = {
        {"Coils", 0.022}, {"Sweep", 0.018}, {"Crest", 0.027}, {"Knot", 0.009}, {"short04", 0.004}, {"Waves", 0.014},
        {"Braids", 0.006}, {"afro01", 0.034}, {"Twists", 0.028}, {"Crop", 0.012}, {"short01", 0.007}};
    const auto it = LENGTH.find(cut);
    return it == LENGTH.end() ? 0.014 : it->second;
}

// Set this before the first figure is built. Pictures are remembered by name without the root, so
// one already held or noted as missing is not looked up again under a new root.
void FigureBuilder::set_asset_root(std::string root) {
    asset_root() = std::move(root);
}

// Lets the host supply a picture it has already read. A living entry wins over the offer, so
// figures keep sharing one texture. The host must hold its pointer until a figure uses it, and
// offer it before any failed lookup, because image() consults its missing list first.
void FigureBuilder::offer_image(std::string_view name, std::shared_ptr<Texture> texture) {
    if (!texture) return;
    std::weak_ptr<Texture>& entry = images()[std::string(name)];
    if (!entry.expired()) return;
    texture->color = colour_image(name);
    entry = texture;
}

// Collects every shortfall before answering, so one message names them all, for instance "missing
// Armature/Teeth, clip Walk". An empty result means the model fits. Anything actor() or details()
// comes to depend on should be asked for here too.
std::string FigureBuilder::check_model(const ModelData& m, bool compact) {
    std::string missing;
    auto need = [&](bool ok, const std::string& what) {
        if (!ok) missing += (missing.empty() ? "" : ", ") + what;
    };
    auto mesh_of = [&](const std::string& path) -> const ModelMesh* {
        const int n = m.find_path(path);
        if (n < 0 || m.nodes[size_t(n)].mesh < 0) return nullptr;
        return &m.meshes[size_t(m.nodes[size_t(n)].mesh)];
    };
    if (m.skins.empty()) {
        need(false, "a skin");
    } else {
        // Holds the complaint from check_bones(), which is empty when the skeleton fits.
        const std::string bones_ok = check_bones(m.make_skeleton(0));
        need(bones_ok.empty(), bones_ok);
    }
    std::vector<std::string> bodies = {"Armature/Broadcast"};
    if (!compact) bodies.push_back("Armature/Footballer_Body");
    for (const std::string& b : bodies) {
        const ModelMesh* mesh = mesh_of(b);
        need(mesh != nullptr, b);
        // actor() addresses surfaces 0 to 6 by number, so a body with another count would get its
        // materials in the wrong places.
        if (mesh) need(mesh->surfaces.size() == 7, b + " with 7 surfaces");
    }
    if (!compact) {
        const ModelMesh* body = mesh_of("Armature/Footballer_Body");
        if (body) need(body->morph_names.size() >= 39 || (!body->surfaces.empty() && body->surfaces[0].morphs.size() >= 39),
                       "39 morph targets on Footballer_Body");
        for (std::string_view cut : Identity::CUTS) need(mesh_of("Armature/" + std::string(cut)) != nullptr, "Armature/" + std::string(cut));
        need(mesh_of("Armature/Teeth") != nullptr, "Armature/Teeth");
        need(mesh_of("Armature/Edges") != nullptr, "Armature/Edges");
    }
    need(mesh_of("Armature/Scalp") != nullptr, "Armature/Scalp");
    need(mesh_of("Armature/high_poly") != nullptr, "Armature/high_poly");
    bool idle = false, walk = false;
    for (const ModelClip& c : m.clips) {
        idle = idle || c.name == "Idle";
        walk = walk || c.name == "Walk";
    }
    need(idle, "clip Idle");
    need(walk, "clip Walk");
    return missing.empty() ? "" : "missing " + missing;
}

// Skin for the mid mesh of a full figure. It starts without a tone; apply_appearance() sets that
// later through the record's `wide_skin`.
std::shared_ptr<ShaderMaterial> FigureBuilder::match_skin(FigureHost& f, Color kit, int i, bool studio_player) {
    auto m = FigureMaterials::make("distant_skin");
    m->set("dark_skin", image("assets/young_darkskinned_male_diffuse.png"));
    m->set("light_skin", image("assets/young_lightskinned_male_diffuse.png"));
    m->set("gloves", gloved(f, kit, i, studio_player));
    m->set("wet", f.sim().rainy);
    return m;
}

// Writes everything that depends on the person into materials that already exist, so it can be run
// again on a built figure. Parts the record lacks are skipped. The compact figure returns early:
// its `face` is the eye mesh, which must not receive the morph weights below.
void FigureBuilder::apply_appearance(ActorRecord& a, const AppearanceProfile& p) {
    a.profile = p;
    const FaceProfile& face = p.face;
    // Each atlas holds 16 faces in a 4 by 4 grid. Index 22 gives column 22 % 4 = 2 and row (22 %
    // 16) / 4 = 1, in the second atlas because 22 is not below 16.
    const Vec2f tile{static_cast<float>(p.index % 4), static_cast<float>((p.index % 16) / 4)};
    const auto atlas = image(p.index < 16 ? "assets/faces_a.png" : "assets/faces_b.png");
    const Vec3 beard{face.beard[0], face.beard[1], face.beard[2]};
    if (a.compact) {
        if (a.skin) {
            a.skin->set("tone", p.tone);
            a.skin->set("details", atlas);
            a.skin->set("tile", tile);
            a.skin->set("landmarks", p.marks);
            a.skin->set("facial_hair", beard);
        }
        if (a.eyes) {
            if (auto m = std::dynamic_pointer_cast<ShaderMaterial>(a.eyes->material_override)) {
                m->set("iris", p.iris);
                m->set("seed", face.detail.w);
            }
        }
        if (a.hair) a.hair->set("tint", p.hue);
        return;
    }
    if (a.skin) {
        a.skin->set("surface_tile", Vec2f{static_cast<float>(face.surface % 4), static_cast<float>(face.surface / 4)});
        a.skin->set("tone", p.tone);
        a.skin->set("portrait", p.hero);
        a.skin->set("details", p.hero ? image("assets/forward06.png") : atlas);
        a.skin->set("tile", tile);
        a.skin->set("landmarks", p.marks);
        a.skin->set("second_marks", face.marks);
        a.skin->set("second_tile", Vec2f{static_cast<float>(face.tile[0]), static_cast<float>(face.tile[1])});
        a.skin->set("complexion", face.detail);
        a.skin->set("facial_hair", beard);
        a.skin->set("stubble", p.stubble);
    }
    if (a.face) {
        // The lasting shape of the face: targets 2 to 6 here and 29 to 31 below. They lie outside
        // FacialMotion::TARGETS, so the expression written each frame does not undo them.
        for (size_t k = 0; k < 5; ++k) a.face->set_morph_weight(2 + int(k), p.shape[k]);
        for (size_t k = 0; k < 10; ++k) a.face->set_morph_weight(Identity::SCAN_SLOTS[k], face.weights[k]);
        a.face->set_morph_weight(29, face.shape[0]);
        a.face->set_morph_weight(30, face.shape[1]);
        a.face->set_morph_weight(31, face.spacing);
    }
    if (a.eyes) {
        if (auto m = std::dynamic_pointer_cast<ShaderMaterial>(a.eyes->material_override)) {
            // Darkens the iris by 5 to 21 percent as detail.w goes from 0 to 1; at 0.5 the factor
            // is 0.87.
            const float dim = 1 - (0.05f + 0.16f * face.detail.w);
            m->set("iris", Color{p.iris.r * dim, p.iris.g * dim, p.iris.b * dim, 1});
            m->set("seed", face.detail.w);
            m->set("spacing", face.spacing);
        }
    }
    if (a.wide_skin) {
        a.wide_skin->set("tone", p.tone);
        a.wide_skin->set("facial_hair", beard);
    }
    // Shells, scalp and edges carry materials of their own, so the tint has to be set on each and
    // not just on the main hair. Skin tone goes to the layers that do not use the hair shader.
    for (const auto& layer : a.layers) {
        if (!layer) continue;
        layer->set("tint", p.hue);
        if (layer->shader() && layer->shader()->name() != "hair") layer->set("tone", p.tone);
    }
}

void FigureBuilder::add_distance_mesh(FigureHost& f, ActorRecord& a, MeshInstance3D* cap, Color boot_color) {
    (void)f;
    // Needs a finished record: the shirt, gear, skin and profile are all read below, so actor()
    // calls this after the appearance and the printed shirt are in place. When the far model
    // cannot be had, the function returns before hiding anything and the figure keeps its ordinary
    // body.
    if (!a.sk || !a.broadcast) return;
    const LoadedModel& far = load_model(asset("assets/player_wide"), true, true);
    if (!far.scene) return;
    const ModelData& data = far.scene->data();
    int mesh = -1;
    for (const ModelNode& n : data.nodes)
        if (n.mesh >= 0 && n.skin >= 0) mesh = n.mesh;
    if (mesh < 0) return;
    auto node = std::make_unique<MeshInstance3D>("Distant");
    node->mesh = far.scene->mesh(mesh);
    node->layers = a.broadcast->layers;
    node->cast_shadow = false;
    // Bound to the figure's own skeleton with the joint list and inverse binds of the near mesh.
    // This holds as long as the far model lists its joints in the same order with the same rest
    // pose.
    node->set_skin(a.sk, a.broadcast->joint_bones(), a.broadcast->inverse_binds());
    // One material paints the whole far body, so the colours that the near body spreads over
    // several surfaces are gathered into it: shorts from gear 0, socks from gear 1, then boots,
    // tone, hair tint and gloves.
    auto m = copy(a.shirt);
    m->set("role", 10);
    if (a.gear[0]) m->set("shorts_color", a.gear[0]->get("base_color"));
    if (a.gear[1]) m->set("sock_color", a.gear[1]->get("base_color"));
    m->set("boot_color", boot_color);
    if (a.profile) {
        m->set("tone", a.profile->tone);
        m->set("tint", a.profile->hue);
    }
    if (a.skin) m->set("gloves", a.skin->get("gloves"));
    node->material_override = m;
    a.distant = a.sk->add_child(std::move(node));
    a.cap = cap;
    a.broadcast->visible = false;
    if (cap) cap->visible = false;
}

// Builds figure `i` and appends it to the host's athletes, or stores it as the referee. Returns
// false with nothing registered when the model is refused or lacks a skeleton or body. A negative
// `person_id` means no known person.
bool FigureBuilder::actor(FigureHost& f, Color kit, int i, int number, int64_t person_id, bool studio_player) {
    const Match& sim = f.sim();
    const bool compact = f.compact();
    const int level = std::clamp(f.quality(), 0, 3);
    const int n = std::max(1, sim.n);
    const bool referee = i == REFEREE;
    const int side = i < n ? 0 : 1;
    const bool rain = sim.rainy;

    // 1. Person and look.
    const int64_t person = person_id >= 0 ? person_id : i;
    // Without an id, `person` is the slot number, so an anonymous figure still has a look fixed by
    // its place. A person the host has no preferences for gets the defaults.
    const auto prefs = f.appearances().find(person);
    const AppearanceProfile profile =
        Identity::profile(person, prefs == f.appearances().end() ? AppearancePrefs{} : prefs->second);

    // 3. The model, checked once against the figure contract.
    if (!f.player_scene()) {
        // The first figure loads the model and leaves it with the host; later ones reuse it by way
        // of verdict(). This comes before any node is made, so a refusal leaves the scene tree as
        // it was.
        const std::string path = f.model_path().empty()
                                     ? asset(compact ? "assets/player_mobile.glb" : "assets/footballer.glb")
                                     : f.model_path();
        const LoadedModel& loaded = load_model(path, compact);
        if (!loaded.scene) return false;
        f.player_scene() = loaded.scene;
    } else if (!verdict(*f.player_scene(), compact).empty()) {
        return false;
    }
    // 2. Root.
    Node3D* root = f.joint()->add_child(std::make_unique<Node3D>(referee ? "Referee" : "Figure" + std::to_string(i)));
    Node3D* model = root->add_child(f.player_scene()->instantiate("Model"));
    if (!compact)
        for (std::string_view cut : Identity::CUTS)
            if (cut != profile.cut)
                if (Node* node = model->get_node("Armature/" + std::string(cut))) node->free_now();

    // 4, 5. Skeleton and body meshes.
    auto* sk = dynamic_cast<Skeleton3D*>(model->get_node("Armature/Skeleton"));
    MeshInstance3D* mid = mesh_at(model, "Armature/Broadcast");
    MeshInstance3D* body = compact ? mid : mesh_at(model, "Armature/Footballer_Body");
    // The root is already in the tree at this point, so it has to be freed here or an empty figure
    // would remain.
    if (!sk || !mid || !body) {
        std::fprintf(stderr, "Figures: the model instance has no skeleton or body\n");
        root->free_now();
        return false;
    }
    Rig::prepare(sk->skeleton);
    if (f.mobile_match() && !compact) body->visible = false;
    model->scale = {1.052f * profile.bulk, profile.height, 1.03f};

    // 6. Skin.
    const bool gloves = gloved(f, kit, i, studio_player);
    std::shared_ptr<ShaderMaterial> skin;
    if (compact) {
        skin = FigureMaterials::actor(7);
    } else {
        skin = FigureMaterials::make("skin");
        skin->set("detail_level", level);
        skin->set("dark_skin", image("assets/young_darkskinned_male_diffuse.png"));
        skin->set("light_skin", image("assets/young_lightskinned_male_diffuse.png"));
        skin->set("micro", image("assets/skin_detail.png"));
        skin->set("scan_normal", image("assets/scan_normal.jpg"));
        skin->set("surface_map", image("assets/face_relief.png"));
    }
    skin->set("gloves", gloves);
    skin->set("wet", rain);
    body->set_surface_material(5, skin);

    // 7. Kit: shorts, socks, shirt.
    const Color trim = hex(side == 0 && !referee ? LIME : NAVY);
    const int design = referee ? 2 : side;
    const Color shorts = hex(side == 0 || referee ? "152034" : WHITE);
    std::array<std::shared_ptr<ShaderMaterial>, 3> gear;
    // ROLES and SURFACES run in step with `gear`: 0 shorts, 1 socks, 2 shirt. The shirt, for
    // example, has role 4 and sits on surface 6. The record and add_distance_mesh() rely on this
    // order.
    static constexpr int ROLES[3] = {5, 6, 4};
    static constexpr int SURFACES[3] = {1, 2, 6};
    for (size_t k = 0; k < 3; ++k) {
        auto m = compact ? FigureMaterials::actor(ROLES[k]) : FigureMaterials::make("kit");
        if (!compact) {
            m->set("role", ROLES[k]);
            m->set("detail_level", level);
            m->set("cloth", image("assets/knit.png"));
            m->set("threads", image(k == 2 ? "assets/male_casualsuit06_normal.png" : "assets/footballer_jersey_normal.jpg"));
        }
        m->set("wet", rain);
        m->set("base_color", k == 0 ? shorts : kit);
        m->set("trim", trim);
        m->set("design", design);
        body->set_surface_material(size_t(SURFACES[k]), m);
        gear[k] = m;
    }

    // 8. Boots and plain parts.
    const Color boot = hex(BOOTS[size_t(((i % 4) + 4) % 4)]);
    if (compact) {
        // Plain colours are shared between figures through the host, keyed by their 8-bit hex. Put
        // nothing personal on these materials, since a change would show on each figure wearing
        // that colour.
        auto flat = [&](Color c) {
            const std::string key = hex_of(c);
            auto& cache = f.boot_materials();
            auto it = cache.find(key);
            if (it == cache.end()) {
                auto m = FigureMaterials::actor(0);
                m->set("base_color", c);
                it = cache.emplace(key, m).first;
            }
            return it->second;
        };
        body->set_surface_material(3, flat(boot));
        for (size_t s : {size_t(0), size_t(4)}) {
            // Takes the colour the model came with before its material is replaced; grey stands in
            // when the surface has no standard material.
            Color own{0.5f, 0.5f, 0.5f, 1};
            if (auto sm = std::dynamic_pointer_cast<StandardMaterial>(body->active_material(s))) own = sm->albedo;
            body->set_surface_material(s, flat(own));
        }
    } else {
        if (auto sm = std::dynamic_pointer_cast<StandardMaterial>(body->active_material(3))) {
            // A copy, so that colouring these boots leaves the model's own material alone.
            auto boots = std::make_shared<StandardMaterial>(*sm);
            boots->albedo = boot;
            body->set_surface_material(3, boots);
        }
        // 9. The mid mesh wears the same, from its level of detail on.
        for (size_t s = 0; s < 7; ++s)
            if (auto m = body->surface_material(s)) mid->set_surface_material(s, m);
        // The near body ends where the mid mesh begins. In a mobile match the near body is hidden,
        // so the mid mesh has to start at zero or nobody would be seen up close.
        body->visibility_end = DetailLevels::BODY_LOD[size_t(level)];
        mid->visibility_begin = f.mobile_match() ? 0.0f : DetailLevels::BODY_LOD[size_t(level)];
        // Must follow the loop above, which has just put the near skin on this surface. The record
        // later reads `wide_skin` back from here.
        mid->set_surface_material(5, match_skin(f, kit, i, studio_player));
    }
    // 10. The figure render layer.
    body->layers = 2;
    mid->layers = 2;

    // 11. Clips, advanced by hand.
    auto* anim = dynamic_cast<AnimationPlayer*>(model->get_node("AnimationPlayer"));
    if (anim) {
        anim->set_loop("Idle", true);
        anim->set_loop("Walk", true);
        anim->play("Idle");
        anim->apply();
        // Starts each figure at another point of the idle clip so that they do not move in unison;
        // figure 5 begins 0.6 s in.
        anim->seek(static_cast<float>(i * 0.12), true);
    }

    // 12. Head parts.
    Head head = details(sk, model, profile, compact, level, rain);

    // 13. Back-number label on the chest bone, read from behind.
    auto* chest = sk->add_child(std::make_unique<BoneAttachment3D>("Number attachment", "Chest"));
    auto label = std::make_unique<Label3D>("Number");
    if (auto fonts = f.fonts()) label->set_fonts(fonts);
    label->set_font_size(56);
    label->set_pixel_size(0.004f);
    label->set_text(referee ? "" : std::to_string(number));
    label->set_color(hex(NAVY));
    label->position = {0, 0.055f, -0.143f};
    // Turned half round so that the text faces away from the chest, towards someone behind the
    // player.
    label->rotation = Quat::axis_angle({0, 1, 0}, HALF_TURN);
    Label3D* num = chest->add_child(std::move(label));

    // 14. Contact shadow: 0.97 m across the shoulders by 0.66 m front to back.
    if (!studio_player && !f.sun_shadows()) f.footprint(root, {0.97f, 0.66f});

    // 15. The record.
    ActorRecord a;
    a.identity = person;
    a.kit = kit;
    a.shirt = gear[2];
    a.eyes = head.eyes;
    a.hair = head.hair;
    a.layers = head.layers;
    a.gear = gear;
    a.wide_skin = compact ? skin : std::dynamic_pointer_cast<ShaderMaterial>(mid->surface_material(5));
    a.teeth = head.teeth;
    a.skin = skin;
    // Seeded by the look, so the same person keeps the same facial rhythm in another slot. Compact
    // figures have no expression object.
    if (!compact) a.expression = std::make_shared<FacialMotion>(profile.look_id, profile.cut);
    a.face = compact ? head.eyes : body;
    a.offset = i * 0.91;
    a.root = root;
    a.model = model;
    a.sk = sk;
    a.anim = anim;
    a.num = num;
    a.cycle = std::fmod(i * 0.217, 1.0);
    a.broadcast = mid;
    a.compact = compact;
    if (compact && head.eyes) head.eyes->visible = false;

    // 16, 17. Appearance; the printed shirt.
    apply_appearance(a, profile);
    if (!referee && !studio_player && person_id >= 0) {
        const auto printed = f.shirt_players().find(person_id);
        if (printed != f.shirt_players().end()) {
            Strips::apply(a, sim.club_ids[size_t(side)], f.variants()[size_t(side)], i % n == 0, printed->second,
                          number);
        }
    }
    // 18. The compact far body.
    if (compact && !studio_player) add_distance_mesh(f, a, head.cap, boot);

    // 19. Register.
    if (referee) {
        f.referee() = std::move(a);
    } else {
        // Appended at the end, which replace_actor() depends on. It also takes a list position for
        // the figure number, so build the figures in order of `i`.
        f.athletes().push_back(std::move(a));
    }
    return true;
}

// Puts another person in an existing slot. Passing `index` on as the figure number keeps side,
// boots, gloves and clip offset. The new figure is built before the old one goes, so a failed
// build leaves the old figure in play.
bool FigureBuilder::replace_actor(FigureHost& f, int index, int64_t id, int number) {
    auto& athletes = f.athletes();
    if (index < 0 || index >= static_cast<int>(athletes.size())) {
        std::fprintf(stderr, "Figures: replace_actor: no figure at index %d\n", index);
        return false;
    }
    // Kit and root are copied out first: actor() appends to this same vector, which may move its
    // elements and would leave a reference to the old record dangling.
    const Color kit = athletes[size_t(index)].kit;
    Node3D* old_root = athletes[size_t(index)].root;
    if (!actor(f, kit, index, number, id)) return false;
    ActorRecord fresh = std::move(athletes.back());
    athletes.pop_back();
    // The newcomer takes over the place and facing of the one who leaves.
    if (fresh.root && old_root) fresh.root->set_local_transform(old_root->local_transform());
    if (old_root) {
        // Hidden at once, so the two figures are not drawn on top of each other while the old one
        // waits to be freed.
        old_root->visible = false;
        old_root->queue_free();
    }
    athletes[size_t(index)] = std::move(fresh);
    return true;
}

}  // namespace zarvo
