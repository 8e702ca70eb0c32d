#pragma once
// Plays a model's clips on the skeleton of an instance, advanced by hand: the caller moves
// it by the frame time (times a rate) and it writes the bones' pose positions, rotations
// and scales. A clip change may cross-fade from the pose of the clip before.
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/gltf_loader.h"
#include "engine/core/node.h"

namespace zarvo {

class Skeleton3D;

class AnimationPlayer : public Node {
  public:
    explicit AnimationPlayer(std::string name = "AnimationPlayer") : Node(std::move(name)) {}

    // The clips to play and the skeleton they drive (its bones are found by the clips' node names).
    void bind(std::shared_ptr<const ModelData> model, Skeleton3D* skeleton);
    bool has_clip(std::string_view name) const { return find_clip(name) >= 0; }

    // Starts a clip from its beginning, fading from the clip before over `blend` seconds;
    // the clip already playing goes on where it is. False for an unknown name.
    bool play(std::string_view name, float blend = 0);
    const std::string& current() const;
    // Clips loop unless told otherwise.
    void set_loop(std::string_view name, bool loop);
    float speed_scale = 1.0f;  // playback rate

    // Moves the clip by dt × speed_scale seconds (and the fade by dt), then poses the bones.
    void advance(float dt);
    // Moves the clip's position only, wrapping at its length; no bone is touched.
    void move(float dt);
    // Jumps to a time of the current clip; with `apply` the bones take that pose now.
    void seek(float seconds, bool apply = true);
    float position() const { return position_; }
    float length() const;
    // Poses the bones from the clip (and the fade) at the current positions.
    void apply();

  private:
    int find_clip(std::string_view name) const;
    float wrapped(int clip, float t) const;
    std::vector<int>& bones_of(int clip);

    std::shared_ptr<const ModelData> model_;
    std::shared_ptr<Skeleton3D*> skeleton_;
    std::set<std::string, std::less<>> no_loop_;
    std::vector<std::vector<int>> bones_;  // per clip, per channel: the bone index, or −1
    const void* bones_for_ = nullptr;      // the skeleton the bone indices were found in
    int clip_ = -1, from_ = -1;
    float position_ = 0, from_position_ = 0, fade_ = 0, fade_time_ = 0;
};

}  // namespace zarvo
