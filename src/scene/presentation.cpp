// The Field's frame update: sky and lights, the ball, and the broadcast or penalty camera.
#include <algorithm>
#include <cmath>

#include "engine/render/label3d.h"
#include "figures/arm_solver.h"
#include "figures/contact_pose.h"
#include "figures/facial_motion.h"
#include "figures/locomotion.h"
#include "figures/rig.h"
#include "scene/field.h"
#include "scene/replay_motion.h"
#include "simulation/match.h"

namespace zarvo {

namespace {

Color hex(std::string_view c) {
    return Color::hex(c, {1, 0, 1, 1});
}

}  // namespace

float Field::camera_factor() const {
    static constexpr float VIEW_K[3] = {1.09f, 1.54f, 0.58f};
    // An unknown view falls to the nearest known one. View 1 with five a side gives 0.74 × 1.54,
    // about 1.14.
    const int v = view < 0 ? 0 : (view > 2 ? 2 : view);
    return (sim && sim->n == 5 ? 0.74f : 1.0f) * VIEW_K[v];
}

float Field::ball_scale() const {
    // 0.74 up to 5 m from the focus, 1.0 from 16 m on; 10.5 m is halfway, at 0.87.
    return lerp(0.74f, 1.0f, smoothstep(5, 16, distance(camera->position, focus)));
}

// The order matters: the ball is placed after the figures because a held ball sits between the
// keeper's posed hands, and the camera moves last, so figures and ball are judged from where it
// stood the frame before.
void Field::update(double dt, const ReplayMotion* motion) {
    if (!sim) return;
    // A negative or non-finite step counts as no time; otherwise one bad value would stay in clock
    // for good.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    // Far blur only through the intro's close-up, at the close-up's own distance.
    if (lens) {
        lens->far_enabled = intro_distance > 3.65;
        if (lens->far_enabled) lens->far_distance = 3.9f;
    }
    clock += dt;
    sponsor.update(clock);
    joy.advance(*sim, dt);
    pose_frame = (pose_frame + 1) % 3;
    update_figures(dt, motion);
    update_sky();
    update_ball(motion);
    update_camera(dt);
}

namespace {

float wrap_angle(float a) {
    a = std::fmod(a + PI, 2 * PI);
    if (a < 0) a += 2 * PI;
    return a - PI;
}

float yaw_of(const Node3D& n) {
    return n.rotation.to_euler().y;
}

void set_number(ActorRecord& a, int number) {
    auto* label = dynamic_cast<Label3D*>(a.num);
    if (!label) return;
    const std::string text = std::to_string(number);
    // The text is set only when it differs, so an unchanged number costs a comparison.
    if (label->text() != text) label->set_text(text);
}

}  // namespace

// Each figure is placed and turned first, then may skip posing for this frame, then gets mood,
// gaze and footwork, and last its pose. In a replay the recorded motion replaces all of that. Once
// the loop is done, a second pass fits close-up details by distance.
void Field::update_figures(double dt, const ReplayMotion* motion) {
    const bool replay = motion != nullptr;
    const int n = sim->n;
    const int count = std::min({2 * n, int(athletes.size()), int(sim->players.size())});
    const Vec2f ball{float(sim->ball.x), float(sim->ball.y)};
    const int owner = sim->owner >= 0 && sim->owner < int(sim->players.size()) ? sim->owner : -1;
    // Wide play: the compact profile seen from high up in open play poses far figures less often.
    const bool celebrating = joy.scorer >= 0;
    const bool wide = compact && !replay && !celebrating && sim->freeze <= 0 && intro_distance <= 0 && camera->position.y > 9 &&
                      !sim->penalty;
    const int parity = tree() ? int(tree()->frames() % 2) : 0;
    const Transform view = camera->global_inverse();
    // fov is the full vertical angle in degrees, so π / 360 gives half of it in radians. The width
    // assumes a 16:9 picture.
    const float half_h = std::tan(camera->fov * PI / 360), half_w = half_h * 16 / 9;
    const bool goal_pause = sim->freeze > 0 && sim->banner.find("¡GOL") != std::string::npos;
    const int booked = sim->booking ? sim->booking->id : -1;
    for (int i = 0; i < count; ++i) {
        ActorRecord& a = athletes[size_t(i)];
        if (!a.root) continue;  // a figure that could not be built
        const PlayerState& p = sim->players[size_t(i)];
        const bool active = i == sim->active[0] || i == sim->active[1];
        // Two cards hide a player, except while his own booking is being shown. A penalty leaves
        // only the two active players in view.
        a.root->visible = (p.cards < 2 || booked == i) && (!sim->penalty || active);
        if (replay) {
            // The recorded pose stands in for the live posing.
            a.deferred_pose = 0;
            motion->apply_actor(a, i);
            set_number(a, p.num);
            continue;
        }
        a.root->position = {float(p.p.x), 0, float(p.p.y)};
        float yaw = yaw_of(*a.root);
        if (!celebrating && (p.face.x != 0 || p.face.y != 0)) {
            const float target = std::atan2(float(p.face.x), float(p.face.y));
            // Turns the short way, by 17 × dt of the gap: about 28 % in a 1/60 s frame, and all of
            // it from 1/17 s upwards.
            yaw += wrap_angle(target - yaw) * std::min(1.0f, 17 * float(dt));
            a.root->rotation = Quat::axis_angle({0, 1, 0}, yaw);
        }
        const Vec2f to_ball{ball.x - float(p.p.x), ball.y - float(p.p.y)};
        const float ball_d2 = to_ball.x * to_ball.x + to_ball.y * to_ball.y;
        // Goalkeepers, the owner, active players, anyone in the middle of an action and anyone
        // within 12 m of the ball are posed on every frame.
        if (wide && i % n != 0 && i != owner && !active && p.kick <= 0 && p.dive <= 0 && p.down <= 0 &&
            p.slide <= 0 && p.throw_ <= 0 && ball_d2 > 144) {
            const Vec3 q = view.xform(a.root->position + Vec3{0, 1, 0});
            const bool off = std::fabs(q.x) > -q.z * half_w + 3 || std::fabs(q.y) > -q.z * half_h + 3;
            // Off screen, with 3 m to spare, a figure is posed every third frame: figure 4 when
            // pose_frame is 1. On screen but more than 18 m ahead it is posed on alternate frames.
            const bool deferred = off ? i % 3 != pose_frame : (i % 2 != parity && -q.z > 18);
            if (deferred) {
                // Skipped time is saved up, to at most 0.1 s, and spent through pose_dt at the
                // next posing, so the legs don't fall behind the position, which has already
                // moved.
                a.deferred_pose = std::min(0.1, a.deferred_pose + dt);
                continue;
            }
        }
        const double pose_dt = dt + a.deferred_pose;
        a.deferred_pose = 0;
        const double speed_now = std::hypot(p.v.x, p.v.y);
        if (goal_pause) {
            a.mood = sim->side(i) == (celebrating ? joy.team : sim->goal_team) ? FacialMotion::GOAL : FacialMotion::LOSS;
        } else if (p.kick > 0 || p.down > 0 || p.dive > 0 || speed_now > 4.7) {
            a.mood = FacialMotion::STRAIN;
        } else if (i == owner || ball_d2 < 49) {
            a.mood = FacialMotion::CONCENTRATE;
        } else {
            a.mood = FacialMotion::REST;
        }
        // The ball in the figure's frame: b.y ahead, b.x toward its left (+x).
        const float c = std::cos(yaw), s = std::sin(yaw);
        // At a yaw of 90° the figure faces +x: c is 0 and s is 1, so a ball 5 m along +x gives b =
        // {0, 5}, straight ahead.
        const Vec2f b{to_ball.x * c - to_ball.y * s, to_ball.x * s + to_ball.y * c};
        a.aim = {clampf(0.13f * b.x, -0.42f, 0.42f), clampf(0.19f * (float(sim->height) - 1.1f), -0.28f, 0.18f)};
        if (i == n - 1 && intro_distance > 0) {
            set_number(a, p.num);
            continue;  // the intro poses him
        }
        // The owner's cycle follows the match's gait, less one step of pose_dt: at 5.28 m/s that
        // is 2 cycles a second, or 0.033 for 1/60 s.
        if (i == owner) a.cycle = p.gait - std::clamp(speed_now / 2.64, 0.83, 2.31) * pose_dt;
        double speed = sim->freeze > 0 ? 0.0 : speed_now;
        if (celebrating) {
            speed = joy.move_actor(a, p, i, pose_dt);
            a.aim = joy.gaze(i);
        }
        double target = 0;
        if (owner >= 0 && sim->side(owner) != sim->side(i) && speed < 4.2 && p.kick <= 0 && p.slide <= 0 &&
            p.dive <= 0) {
            const float vx = float(p.v.x), vy = float(p.v.y);
            Vec2f l{vx * c - vy * s, vx * s + vy * c};
            const float len = std::sqrt(l.x * l.x + l.y * l.y);
            // l is the direction of travel in the figure's own frame. The length test keeps a
            // player standing still from dividing by zero.
            l = len > 0 ? Vec2f{l.x / len, l.y / len} : Vec2f{};
            if (speed > 0.15) {
                const float share = std::min(1.0f, 13 * float(pose_dt));
                a.step_dir = a.step_dir + (l - a.step_dir) * share;
            }
            // Sidestepping for a defender: moving straight sideways at 2 m/s gives 1. It fades out
            // towards standstill, towards 4.2 m/s and as the run turns forward, reaching 0 at l.y
            // = 0.92.
            target = smoothstep(0.06f, 0.7f, float(speed)) * (1 - smoothstep(2.9f, 4.2f, float(speed))) *
                     (1 - smoothstep(0.46f, 0.92f, l.y));
        }
        // At most 8 a second, so going from none to full takes at least an eighth of a second.
        const double most = 8 * pose_dt;
        a.shuffle += std::clamp(target - a.shuffle, -most, most);
        // The floor of 0.4 on the forward distance keeps the angle steady for a ball beside or
        // just behind him; more than 3 m behind, he stops looking.
        double look = std::clamp(std::atan2(double(b.x), std::max(0.4, double(b.y))), -0.82, 0.82);
        if (celebrating || i == owner || p.kick > 0 || b.y < -3) look = 0;
        a.tracking += (look - a.tracking) * (1 - std::exp(-5.8 * pose_dt));
        // Runs before the falls, slides, throw-ins and keeper poses below, so that those have the
        // last word on the bones they set.
        if (a.sk) Locomotion::pose(a, host(), speed, pose_dt, celebrating ? 0.0 : p.kick, p.dive);
        if (a.sk && !celebrating) {
            if (p.down > 0) {
                ContactPose::fall(a, p, &arm);
            } else if (p.slide > 0) {
                ContactPose::slide(a, float(p.slide), &arm);
            }
        }
        if (a.sk && celebrating) {
            joy.perform(a, i, sim->side(i));
        } else if (a.sk && p.throw_ > 0) {
            // A throw-in: both arms overhead.
            for (int side = 0; side < 2; ++side) {
                const float sg = side == 0 ? 1.0f : -1.0f;
                const int upper = Rig::ARMS[size_t(side)];
                Skeleton& sk = a.sk->skeleton;
                sk.set_pose_rotation(upper, Quat::euler({0.16f, 0, 2.1f * sg}));
                sk.set_pose_rotation(upper + 1, Quat::euler({0.23f, 0.1f, 0.45f * sg}));
            }
        }
        if (a.sk && i % n == 0) {
            // During a save the keeper faces his recorded direction at once, overriding the eased
            // turn above.
            if (p.save) {
                if (p.face.x != 0 || p.face.y != 0)
                    a.root->rotation = Quat::axis_angle({0, 1, 0}, std::atan2(float(p.face.x), float(p.face.y)));
                ContactPose::keeper(a, p, &arm);
            } else if (!celebrating && p.down <= 0 && i != owner && p.kick <= 0) {
                ContactPose::ready(a, &arm, ContactPose::ready_amount(std::sqrt(ball_d2), float(sim->w)));
            }
        }
        set_number(a, p.num);
    }
    if (celebrating && !replay) joy.embrace(athletes);
    // The referee's recorded pose sits in the slot right after the last player.
    if (replay && referee && referee->root) motion->apply_actor(*referee, int(sim->players.size()));
    // Near-camera details within the body detail distance + 1 m.
    const float lod = DetailLevels::BODY_LOD[size_t(std::clamp(quality, LOW, ULTRA))] + 1;
    const Vec3 cam = camera->position;
    for (ActorRecord& a : athletes) {
        if (!a.root) continue;
        const Vec3 d = a.root->position - cam;
        const bool close = dot(d, d) < lod * lod;
        if (close) {
            // fitted remembers whether the figure was close a frame ago, so the shader values are
            // put back once, as it leaves the range. The compact profile never sets them and has
            // nothing to undo.
            fit_details(a);
        } else if (!compact && a.fitted) {
            if (a.shirt) {
                a.shirt->set("cloth_motion", Vec3{});
                a.shirt->set("drive", 0.0f);
                a.shirt->set("deltoid_left", default_of(*a.shirt, "deltoid_left"));
                a.shirt->set("deltoid_right", default_of(*a.shirt, "deltoid_right"));
                a.shirt->set("shoulder_lift", Vec2f{});
                a.shirt->set("clavicle_left", Vec3{});
                a.shirt->set("clavicle_right", Vec3{});
            }
            if (a.skin) a.skin->set("grip", Vec2f{});
        }
        a.fitted = close;
    }
    // The referee: his gestures live; in a replay that drives the figures, no close-up and no card.
    if (!replay) {
        official.follow(host(), dt, [this](ActorRecord& r) { fit_details(r); });
    } else {
        official.close_up = false;
        if (official.card) official.card->visible = false;
    }
}

ParamValue Field::default_of(const ShaderMaterial& m, std::string_view name) {
    const ShaderParam* p = m.shader() ? m.shader()->find(name) : nullptr;
    // The fallback is a Basis because the deltoid values asked for above are matrices.
    return p ? p->default_value : ParamValue{Basis{}};
}

void Field::fit_details(ActorRecord& a) {
    if (!a.sk) return;
    Rig::hands(a, clock);
    // The compact profile gets the hands only; grip and shirt shaping are for the full one.
    if (compact) return;
    Skeleton& sk = a.sk->skeleton;
    if (a.skin) a.skin->set("grip", Vec2f{float(Rig::grip(a, 0)), float(Rig::grip(a, 1))});
    if (!a.shirt || !sk.valid(2)) return;
    const Basis R = sk.global_pose(2).basis;
    float lift[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
        const int bone = Rig::ARMS[size_t(side)];
        if (!sk.valid(bone) || !sk.valid(bone + 1)) continue;
        const Quat q = sk.pose_rotation(bone).normalized();
        const Vec3 shift = R * (sk.pose_position(bone) - sk.rest_position(bone));
        a.shirt->set(side == 0 ? "clavicle_left" : "clavicle_right", shift);
        const Vec3 e = normalized(sk.rest_position(bone + 1));
        // The height of the upper arm's direction: 0 while it hangs (y up to -0.81), 1 once it is
        // raised to 0.17 or more.
        lift[side] = smoothstep(-0.81f, 0.17f, q.rotate(e).y);
        const Quat half = slerp(Quat{}, q, 0.5f);
        Basis M;
        for (int axis = 0; axis < 3; ++axis) {
            Vec3 u;
            u[axis] = 1;
            // Each column is the gap between a true half turn and the average of unturned and
            // turned axis, which is what plain blending would give. For 90° about z the x axis
            // yields about {0.21, 0.21, 0}; an unturned arm yields zero.
            const Vec3 col = half.rotate(u) - (u + q.rotate(u)) * 0.5f;
            (axis == 0 ? M.x : axis == 1 ? M.y : M.z) = col;
        }
        a.shirt->set(side == 0 ? "deltoid_left" : "deltoid_right", R * M);
    }
    a.shirt->set("shoulder_lift", Vec2f{lift[0], lift[1]});
}

void Field::place_spray() {
    if (!spray) return;
    const Vec3 ahead = normalized(-camera->global_transform().basis.z);
    spray->position = camera->position + ahead * 3.8f + Vec3{0, 3.1f, 0};
}

void Field::update_sky() {
    if (rain) rain->position = focus + Vec3{1, 11, 0};
    // A weather change after the build (a duel's state packet, a scripted capture).
    if (last_rain != sim->rainy) change_weather();
    if (spray) {
        spray->emitting = sim->rainy && (camera->position.y < 5 || intro_distance > 1);
        if (spray->emitting) place_spray();
    }
    if (sky_env) {
        // Night outranks rain, and rain outranks sunset.
        sky_env->background = ground.night    ? hex("0c2033")
                              : sim->rainy    ? hex("475866")
                              : ground.sunset ? hex("e8a377")
                                              : hex("6c9abe");
    }
    if (sun) sun->energy = (sim->rainy ? 0.68f : 0.94f) * (ground.night ? 0.89f : 1.0f);
    // At night the rim light grows as the camera drops: 0.87 from 9 m up, 1.03 at 2 m or lower.
    if (rim && ground.night) rim->energy = 0.87f + 0.16f * (1 - smoothstep(2, 9, camera->position.y));
}

void Field::update_ball(const ReplayMotion* motion) {
    const bool replay = motion != nullptr;
    const int n = sim->n;
    // Held means that the owner has a save in progress. The range test on owner must come before
    // the indexing.
    const bool held = sim->owner >= 0 && sim->owner < int(sim->players.size()) && n > 0 &&
                      sim->players[size_t(sim->owner)].save.has_value();
    const float s = held ? 0.708f : ball_scale();
    const Vec2f b{float(sim->ball.x), float(sim->ball.y)};
    pelota->scale = {s, s, s};
    // 0.16 is the drawn ball's radius at full scale. At a height of 0.11 the centre sits exactly
    // one scaled radius above the ground, whatever the scale.
    pelota->position = {b.x, float(sim->height) + 0.16f * s - 0.11f, b.y};
    // A keeper holding the ball: between his hands, faded in and out over the save.
    if (held && size_t(sim->owner) < athletes.size() && athletes[size_t(sim->owner)].sk) {
        const Skeleton3D& sk = *athletes[size_t(sim->owner)].sk;
        Vec3 c;
        int hands = 0;
        for (int arm : Rig::ARMS) {
            const int hand = arm + 2;
            if (!sk.skeleton.valid(hand)) continue;
            const Vec3 along = normalized(sk.skeleton.rest_position(hand));
            c += sk.bone_global(hand).xform(along * 0.094f);
            ++hands;
        }
        // Both hands are needed for a midpoint; otherwise the ball stays at its simulated place.
        if (hands == 2) {
            c = c * 0.5f;
            c.y = std::max(c.y, 0.117f);
            const SaveRecord& save = *sim->players[size_t(sim->owner)].save;
            const float t = float(save.t), end = float(save.end);
            // Moves the ball into the hands by 0.08 into the save and lets it go over the last
            // 0.24, so it is back on the simulated path when the save ends.
            const float settle = smoothstep(-0.01f, 0.08f, t) * (1 - smoothstep(end - 0.24f, end, t));
            pelota->position = lerp(pelota->position, c, settle);
        }
    }
    const Vec2f r{b.x - last_pos.x, b.y - last_pos.y};
    // Rolling without slipping: the angle is distance over radius, so 0.16 m turns the ball by one
    // radian. A move of 1.8 m or more in one frame is taken as a jump and adds no spin.
    if (!replay && std::sqrt(r.x * r.x + r.y * r.y) < 1.8f) {
        const Quat about_x = Quat::axis_angle({1, 0, 0}, r.y / 0.16f);
        const Quat about_z = Quat::axis_angle({0, 0, 1}, -r.x / 0.16f);
        pelota->rotation = (about_z * (about_x * pelota->rotation)).normalized();
    }
    if (replay) pelota->rotation = motion->spin();
    last_pos = b;
    if (shadow) shadow->position = {pelota->position.x, 0.021f, pelota->position.z};
}

void Field::update_camera(double dt) {
    const float w = float(sim->w), h = float(sim->h);
    float k = camera_factor();
    const float bx = float(sim->ball.x), by = float(sim->ball.y);
    Vec3 wanted{bx + clampf(0.12f * float(sim->vel.x), -3, 3), 0, by};
    // Near a corner the view leans towards the goal line and widens. Both factors must be above
    // zero, so a ball on the halfway line or in midfield changes nothing; right in the corner the
    // lean is 5.5 % of w and the distance grows by 10 %.
    if (view != 2 && w > 0 && h > 0) {
        const float f = smoothstep(0.43f, 0.86f, std::fabs(bx) / w);
        const float g = smoothstep(0.16f, 0.7f, std::fabs(by) / h);
        const float toward = bx > 0 ? 1.0f : (bx < 0 ? -1.0f : 0.0f);
        wanted.x += toward * f * g * 0.055f * w;
        k *= 1 + 0.1f * f * g;
    }
    wanted.x = clampf(wanted.x, -w + 5, w - 5);
    // A penalty has its own camera, 8 m behind the ball and without easing. It returns early, so
    // the official's camera is not called and intro_distance keeps its value.
    if (sim->penalty) {
        const float d = float(sim->sign_for(sim->pen_side));
        camera->position = {bx - 8 * d, 4, 0};
        camera->look_at({bx + 6 * d, 1, 0});
        focus = wanted;
        return;
    }
    // Beyond 15 m the focus cuts across; a shorter gap closes by about 11 % in a 1/60 s frame.
    if (distance(focus, wanted) > 15) {
        focus = wanted;
    } else {
        focus += (wanted - focus) * float(1 - std::exp(-7 * dt));
    }
    const Vec3 offset = view == 2 ? Vec3{0, 12, 19} : Vec3{0, 19, 16};
    camera->position = focus + offset * k;
    camera->look_at(focus);
    official.camera(host(), *camera);
    // Cleared at the end of each ordinary frame, so a close-up has to set it again before the next
    // update in order to be seen there.
    intro_distance = 0;
}

}  // namespace zarvo
