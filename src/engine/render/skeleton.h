#pragma once
// A bone hierarchy with rest and pose transforms. Poses are local to the parent bone
// (to the skeleton for root bones); global poses are recomputed on demand after any
// edit, so a pose layer that reads a global pose sees every edit made before it in
// the same frame.
#include <string>
#include <string_view>
#include <vector>

#include "base/math3d.h"

namespace zarvo {

class Skeleton {
  public:
    // Adds a bone under `parent` (−1 for a root) and returns its index; the pose starts at the rest.
    int add_bone(std::string name, int parent, const Transform& rest);

    // Re-parents a bone; a parent that would close a cycle makes it a root instead.
    void set_bone_parent(int b, int parent);

    int bone_count() const { return static_cast<int>(bones_.size()); }
    // The index of the bone with this name, or −1.
    int find_bone(std::string_view name) const;
    const std::string& bone_name(int b) const { return bones_[b].name; }
    int bone_parent(int b) const { return valid(b) ? bones_[b].parent : -1; }
    bool valid(int b) const { return b >= 0 && b < bone_count(); }

    const Transform& rest(int b) const { return bones_[b].rest; }
    Vec3 rest_position(int b) const { return valid(b) ? bones_[b].rest.origin : Vec3{}; }
    Quat rest_rotation(int b) const { return valid(b) ? bones_[b].rest.basis.rotation() : Quat{}; }

    // Pose access; an invalid bone reads as identity and ignores writes.
    Vec3 pose_position(int b) const { return valid(b) ? bones_[b].position : Vec3{}; }
    Quat pose_rotation(int b) const { return valid(b) ? bones_[b].rotation : Quat{}; }
    Vec3 pose_scale(int b) const { return valid(b) ? bones_[b].scale : Vec3{1, 1, 1}; }
    void set_pose_position(int b, Vec3 p);
    void set_pose_rotation(int b, Quat q);
    void set_pose_scale(int b, Vec3 s);
    void set_pose(int b, Vec3 position, Quat rotation, Vec3 scale = {1, 1, 1});
    // Every bone back to its rest.
    void reset_pose();

    Transform local_pose(int b) const;
    // The pose of a bone in the skeleton's space.
    const Transform& global_pose(int b) const;
    // Counts pose edits; the renderer re-uploads bone matrices when it moves.
    uint64_t pose_revision() const { return revision_; }

  private:
    struct Bone {
        std::string name;
        int parent = -1;
        Transform rest;
        Vec3 position, scale{1, 1, 1};
        Quat rotation;
    };
    void touch();
    void rebuild_order();
    void update_globals() const;

    std::vector<Bone> bones_;
    std::vector<int> order_;  // parents before children
    mutable std::vector<Transform> globals_;
    mutable bool dirty_ = true;
    uint64_t revision_ = 1;
    Transform identity_;
};

}  // namespace zarvo
