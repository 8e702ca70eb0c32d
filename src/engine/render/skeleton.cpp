/*
 * Keeps the local pose of a bone tree and derives skeleton-space transforms from it on demand.
 * Edits end in touch(), which marks the globals stale and moves the revision; the next
 * global_pose() of a valid bone then recomputes the whole skeleton in one pass. That pass relies
 * on order_, which is rebuilt when a bone is added or re-parented.
 */
#include "engine/render/skeleton.h"

namespace zarvo {

int Skeleton::add_bone(std::string name, int parent, const Transform& rest) {
    Bone b;
    b.name = std::move(name);
    // The new bone is not in bones_ yet, so its own index fails valid() and adding can't close a
    // cycle.
    b.parent = valid(parent) ? parent : -1;
    b.rest = rest;
    b.position = rest.origin;
    b.rotation = rest.basis.rotation();
    b.scale = rest.basis.scale();
    bones_.push_back(std::move(b));
    rebuild_order();
    return bone_count() - 1;
}

void Skeleton::set_bone_parent(int b, int parent) {
    if (!valid(b)) return;
    if (!valid(parent)) parent = -1;
    // Walks up from the new parent. With a chain 0, 1, 2, giving bone 0 the parent 2 visits 2, 1,
    // 0, meets b and makes it a root. A closed loop would have no root, and rebuild_order() would
    // leave its bones out.
    for (int a = parent, guard = 0; a >= 0 && guard <= bone_count(); a = bones_[a].parent, ++guard)
        if (a == b) parent = -1;  // b is an ancestor of the new parent
    bones_[b].parent = parent;
    rebuild_order();
}

void Skeleton::rebuild_order() {
    // Depth-first from each root, so parents come before their children.
    order_.clear();
    std::vector<std::vector<int>> kids(bones_.size());
    for (int i = 0; i < bone_count(); ++i)
        if (bones_[i].parent >= 0) kids[bones_[i].parent].push_back(i);
    std::vector<int> stack;
    for (int i = 0; i < bone_count(); ++i) {
        if (bones_[i].parent >= 0) continue;
        stack.push_back(i);
        while (!stack.empty()) {
            const int top = stack.back();
            stack.pop_back();
            order_.push_back(top);
            // Pushed in reverse so that the lowest index is popped first: leaves 1 and 2 under
            // root 0 give the order 0, 1, 2.
            for (auto it = kids[top].rbegin(); it != kids[top].rend(); ++it) stack.push_back(*it);
        }
    }
    touch();
}

int Skeleton::find_bone(std::string_view name) const {
    for (int i = 0; i < bone_count(); ++i)
        if (bones_[i].name == name) return i;
    return -1;
}

void Skeleton::set_pose_position(int b, Vec3 p) {
    if (!valid(b)) return;
    bones_[b].position = p;
    touch();
}

void Skeleton::set_pose_rotation(int b, Quat q) {
    if (!valid(b)) return;
    bones_[b].rotation = q.normalized();
    touch();
}

void Skeleton::set_pose_scale(int b, Vec3 s) {
    if (!valid(b)) return;
    bones_[b].scale = s;
    touch();
}

void Skeleton::set_pose(int b, Vec3 position, Quat rotation, Vec3 scale) {
    if (!valid(b)) return;
    bones_[b].position = position;
    bones_[b].rotation = rotation.normalized();
    bones_[b].scale = scale;
    touch();
}

void Skeleton::reset_pose() {
    for (Bone& b : bones_) {
        b.position = b.rest.origin;
        b.rotation = b.rest.basis.rotation();
        b.scale = b.rest.basis.scale();
    }
    touch();
}

Transform Skeleton::local_pose(int b) const {
    if (!valid(b)) return {};
    const Bone& bone = bones_[b];
    return Transform::from_trs(bone.position, bone.rotation, bone.scale);
}

// The reference points into globals_: a later recompute overwrites it, and one after add_bone()
// may move the storage, so copy the value to keep it.
const Transform& Skeleton::global_pose(int b) const {
    if (!valid(b)) return identity_;
    if (dirty_) update_globals();
    return globals_[b];
}

void Skeleton::touch() {
    dirty_ = true;
    // Moves even when an edit writes the same values, so an equal revision means an unchanged
    // pose.
    ++revision_;
}

void Skeleton::update_globals() const {
    globals_.resize(bones_.size());
    for (int i : order_) {
        const int p = bones_[i].parent;
        // The parent's entry already belongs to this pass; read in another order, it could still
        // hold the transform from before the edit.
        globals_[i] = p >= 0 ? globals_[p] * local_pose(i) : local_pose(i);
    }
    dirty_ = false;
}

}  // namespace zarvo
