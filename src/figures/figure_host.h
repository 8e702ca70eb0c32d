#pragma once
// What the figure builder and the pose step read of the scene that holds the figures, and
// the record of one built figure. The match scene implements FigureHost; tests give a small
// one of their own, so figures are built and posed without the whole scene.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/math3d.h"
#include "base/vec2f.h"
#include "club/career.h"
#include "figures/identity.h"

namespace zarvo {

class Node3D;
class MeshInstance3D;
class Skeleton3D;
class AnimationPlayer;
class ShaderMaterial;
class Material;
class Camera3D;
class ModelScene;
class Mesh;
class FacialMotion;
class FontLibrary;
class Label3D;
struct Match;

// One built figure: a footballer, the referee or the studio player. Node pointers point
// into the host's tree under `root`; they live as long as the figure.
struct ActorRecord {
    int64_t identity = 0;  // person id; the match index when none was given
    Color kit;             // the kit colour given to the builder
    std::shared_ptr<ShaderMaterial> shirt;           // body surface 6
    MeshInstance3D* eyes = nullptr;
    std::shared_ptr<ShaderMaterial> hair;            // full: hair-card material of the cut; compact: the cap
    std::vector<std::shared_ptr<ShaderMaterial>> layers;  // cut, shells, scalp, edges (compact: the cap)
    std::array<std::shared_ptr<ShaderMaterial>, 3> gear;  // shorts, socks, shirt
    std::shared_ptr<ShaderMaterial> wide_skin;       // mid mesh skin (compact: the skin itself)
    MeshInstance3D* teeth = nullptr;                 // full model only
    std::shared_ptr<ShaderMaterial> skin;            // body surface 5
    std::shared_ptr<FacialMotion> expression;        // none on the compact model
    int mood = 0;
    Vec2f aim;
    MeshInstance3D* face = nullptr;  // full: Footballer_Body (morph targets); compact: the eyes
    double remaining = 0;            // kick timer seen by the previous locomotion call
    bool short_pass = false;
    double offset = 0;               // phase offset, match index x 0.91 s
    Node3D* root = nullptr;
    Node3D* model = nullptr;
    Skeleton3D* sk = nullptr;
    AnimationPlayer* anim = nullptr;
    Label3D* num = nullptr;          // the back-number label
    double cycle = 0;                // run-cycle phase 0..1
    double stride = 0;               // bank into turns, rad
    double yaw = 0;
    double weight = 0;               // blend weight of the capture run cycle
    double pace = 0;                 // speed of the previous locomotion call, m/s
    double lean = 0;                 // forward lean from acceleration, rad
    Vec3 fabric;                     // smoothed shirt cloth motion
    double shuffle = 0;              // weight of the defensive side-step layer
    double tracking = 0;             // head turn toward the ball, rad
    Vec2f step_dir;
    MeshInstance3D* broadcast = nullptr;  // mid-detail body mesh (compact: the only one)
    double deferred_pose = 0;
    bool compact = false;
    Vec2f grip{0.09f, 0.1f};         // compact only: left and right hand grip
    std::optional<AppearanceProfile> profile;
    MeshInstance3D* distant = nullptr;    // compact, not studio: the far body
    MeshInstance3D* cap = nullptr;        // compact: the scalp cap
    std::optional<double> point;          // index-finger straightening, from the first locomotion call
    bool fitted = false;
    // Shirt dressing recorded by the kit module.
    std::string surname;
    int team = -1;
    int variant = 0;
};

// The scene as the builder and the pose step see it.
class FigureHost {
  public:
    virtual ~FigureHost() = default;
    // The match: n, side, club_ids and rainy are read.
    virtual const Match& sim() const = 0;
    virtual bool compact() const = 0;
    virtual bool mobile_match() const = 0;
    // Graphics level 0 (LOW) to 3 (ULTRA).
    virtual int quality() const = 0;
    // The loaded model, cached by the host (the shell's loader may fill it beforehand).
    virtual std::shared_ptr<ModelScene>& player_scene() = 0;
    virtual std::string model_path() const = 0;
    // Saved appearance choices by person id.
    virtual const std::map<int64_t, AppearancePrefs>& appearances() const = 0;
    // Players whose shirts are printed, by person id, and each side's kit variant.
    virtual const std::map<int64_t, PlayerRecord>& shirt_players() const = 0;
    virtual std::array<int, 2> variants() const = 0;
    // One shared flat material per colour text for compact boots and plain parts.
    virtual std::map<std::string, std::shared_ptr<Material>>& boot_materials() = 0;
    // Whether the scene has a sun that casts shadows (contact shadows show without one).
    virtual bool sun_shadows() const = 0;
    // The node figures are built under.
    virtual Node3D* joint() = 0;
    // A soft contact-shadow quad of size.x by size.y metres (along the parent's x and z),
    // just above the ground under `parent`; null in a scene without contact shadows.
    virtual MeshInstance3D* footprint(Node3D* parent, Vec2f size) = 0;
    // Match figures by match index, and the referee.
    virtual std::vector<ActorRecord>& athletes() = 0;
    virtual std::optional<ActorRecord>& referee() = 0;
    // Scene time in seconds, and the camera that decides which figures are near.
    virtual double clock() const = 0;
    virtual const Camera3D* camera() const = 0;
    // The fonts of the back-number labels (none: the labels stay blank).
    virtual std::shared_ptr<FontLibrary> fonts() const { return nullptr; }
};

}  // namespace zarvo
