/*
 * Samples a model's keyframed clips and writes the result into a skeleton's bone poses. Playback
 * state is two clip slots, the playing one and the one fading out, each with its own position in
 * seconds. A model has to be bound before a clip can start; advance then steps both positions and
 * the fade, and apply turns them into poses without changing them. Clip numbers index the bound
 * model's list, with -1 for an empty slot.
 */
#include "engine/render/animation_player.h"

#include <cmath>

#include "engine/render/skinned_model.h"

namespace zarvo {

// Drops both clip slots and the bone lookup, since their indices belong to the old model. Loop
// settings are kept by clip name, so they carry over to the new one.
void AnimationPlayer::bind(std::shared_ptr<const ModelData> model, Skeleton3D* skeleton) {
    model_ = std::move(model);
    skeleton_ = skeleton ? skeleton->link() : nullptr;
    bones_.clear();
    bones_for_ = nullptr;
    clip_ = from_ = -1;
    position_ = from_position_ = fade_ = fade_time_ = 0;
}

int AnimationPlayer::find_clip(std::string_view name) const {
    if (!model_) return -1;
    for (size_t i = 0; i < model_->clips.size(); ++i)
        if (model_->clips[i].name == name) return static_cast<int>(i);
    return -1;
}

const std::string& AnimationPlayer::current() const {
    static const std::string none;
    return clip_ >= 0 ? model_->clips[clip_].name : none;
}

void AnimationPlayer::set_loop(std::string_view name, bool loop) {
    if (loop)
        no_loop_.erase(std::string(name));
    else
        no_loop_.emplace(name);
}

bool AnimationPlayer::play(std::string_view name, float blend) {
    const int c = find_clip(name);
    if (c < 0) return false;
    // Only one outgoing clip is remembered, so a change during a fade drops the older one.
    if (c == clip_) return true;
    from_ = clip_;
    from_position_ = position_;
    // Without a usable blend time or a clip before, the fade time is 0; apply then shows the new
    // clip alone and the next advance empties from_.
    fade_time_ = std::isfinite(blend) && blend > 0 && from_ >= 0 ? blend : 0;
    fade_ = 0;
    clip_ = c;
    position_ = 0;
    return true;
}

float AnimationPlayer::length() const {
    return clip_ >= 0 ? model_->clips[clip_].length : 0.0f;
}

// A clip set not to loop holds at its ends: with length 2, a time of 2.5 becomes 2.
float AnimationPlayer::wrapped(int clip, float t) const {
    const ModelClip& c = model_->clips[clip];
    if (!std::isfinite(t) || c.length <= 0) return 0;
    if (no_loop_.count(c.name)) return clampf(t, 0, c.length);
    return fmod_pos(t, c.length);
}

void AnimationPlayer::move(float dt) {
    if (clip_ < 0 || !std::isfinite(dt)) return;
    position_ = wrapped(clip_, position_ + dt * speed_scale);
}

void AnimationPlayer::advance(float dt) {
    if (clip_ < 0 || !std::isfinite(dt)) return;
    move(dt);
    if (from_ >= 0) {
        // The clip faded out keeps running while it fades.
        from_position_ = wrapped(from_, from_position_ + dt * speed_scale);
        // Leaves out speed_scale and takes the size of dt, so playing backwards also finishes the
        // fade. With a blend of 0.5, two steps of 0.25 give weights 0.5 and 1.
        fade_ += std::fabs(dt);
    }
    apply();
    // The last step of a fade lands on the new clip alone, then the old one is let go.
    if (from_ >= 0 && fade_ >= fade_time_) from_ = -1;
}

void AnimationPlayer::seek(float seconds, bool apply_now) {
    if (clip_ < 0) return;
    position_ = wrapped(clip_, seconds);
    if (apply_now) apply();
}

std::vector<int>& AnimationPlayer::bones_of(int clip) {
    const Skeleton& sk = (*skeleton_)->skeleton;
    // A different skeleton or clip count discards every clip's row; each row is then filled on
    // first use, sparing a name search per channel on every pose.
    if (bones_for_ != &sk || bones_.size() != model_->clips.size()) {
        bones_.assign(model_->clips.size(), {});
        bones_for_ = &sk;
    }
    std::vector<int>& b = bones_[clip];
    const ModelClip& c = model_->clips[clip];
    if (b.size() != c.channels.size()) {
        b.resize(c.channels.size());
        for (size_t i = 0; i < c.channels.size(); ++i)
            b[i] = sk.find_bone(model_->nodes[c.channels[i].node].name);
    }
    return b;
}

void AnimationPlayer::apply() {
    if (clip_ < 0 || !skeleton_ || !*skeleton_) return;
    Skeleton& sk = (*skeleton_)->skeleton;
    // Each bone a clip moves: its own pose where the clip leaves a property alone.
    struct Pose {
        Vec3 position, scale;
        Quat rotation;
    };
    auto pose_of = [&](int clip, float t, std::vector<Pose>& out, std::vector<bool>& moved) {
        out.resize(sk.bone_count());
        moved.assign(sk.bone_count(), false);
        for (int b = 0; b < sk.bone_count(); ++b)
            out[b] = {sk.pose_position(b), sk.pose_scale(b), sk.pose_rotation(b)};
        const std::vector<int>& bones = bones_of(clip);
        const ModelClip& c = model_->clips[clip];
        for (size_t i = 0; i < c.channels.size(); ++i) {
            const int b = bones[i];
            if (b < 0) continue;
            const Vec4 v = c.channels[i].sample(t);
            moved[b] = true;
            switch (c.channels[i].path) {
                case ModelChannel::TRANSLATION:
                    out[b].position = {v.x, v.y, v.z};
                    break;
                case ModelChannel::ROTATION:
                    out[b].rotation = {v.x, v.y, v.z, v.w};
                    break;
                case ModelChannel::SCALE:
                    out[b].scale = {v.x, v.y, v.z};
                    break;
            }
        }
    };
    std::vector<Pose> now, before;
    std::vector<bool> moved_now, moved_before;
    // Both poses are taken before any bone is written, because pose_of starts from the skeleton's
    // current pose and would otherwise pick up blended values.
    pose_of(clip_, position_, now, moved_now);
    const bool fading = from_ >= 0 && fade_time_ > 0;
    if (fading) pose_of(from_, from_position_, before, moved_before);
    const float f = fading ? clampf(fade_ / fade_time_, 0, 1) : 1.0f;
    for (int b = 0; b < sk.bone_count(); ++b) {
        // Bones that neither clip moves are not written, so a pose set elsewhere stays.
        if (!moved_now[b] && !(fading && moved_before[b])) continue;
        Pose p = now[b];
        if (fading) {
            // A bone only the old clip moved fades back toward its rest.
            const Pose target =
                moved_now[b] ? now[b]
                             : Pose{sk.rest_position(b), sk.rest(b).basis.scale(), sk.rest_rotation(b)};
            p = {lerp(before[b].position, target.position, f), lerp(before[b].scale, target.scale, f),
                 slerp(before[b].rotation, target.rotation, f)};
        }
        sk.set_pose(b, p.position, p.rotation, p.scale);
    }
}

}  // namespace zarvo
