/*
 * Drives the referee: each call of follow clears the gesture state, moves him towards a booked
 * player or a spot trailing the ball, poses him through Locomotion and then lays gestures on top.
 * During a booking, direct turns the elapsed time into arm targets and the card's colour and
 * visibility, and leaves raised, stage and extraction_amount for hold, which fits the card between
 * thumb and finger once the fingers are posed. camera reads the state that follow leaves behind,
 * so it has to run after it. Without a card from build the gestures still play.
 */
#include "figures/official.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/node3d.h"
#include "engine/render/skinned_model.h"
#include "figures/arm_solver.h"
#include "figures/facial_motion.h"
#include "figures/figure_host.h"
#include "figures/locomotion.h"
#include "figures/pose_math.h"
#include "figures/rig.h"
#include "simulation/match.h"
#include "simulation/referee.h"

namespace zarvo {

namespace {

constexpr int HIPS = 0, SPINE = 1, CHEST = 2, NECK = 3;

// Adds a turn in the bone's own frame to whatever pose is there; an invalid bone index is ignored.
void turn(Skeleton& sk, int j, Vec3 e) {
    if (!sk.valid(j)) return;
    sk.set_pose_rotation(j, (sk.pose_rotation(j) * Quat::euler(e)).normalized());
}

float wrap(float a) {
    a = std::fmod(a + PI, 2 * PI);
    if (a < 0) a += 2 * PI;
    return a - PI;
}

float yaw_of(const Node3D& n) {
    return n.rotation.to_euler().y;
}

// Flattens a node onto the pitch: the y of the result is the world z, matching the two-dimensional
// player and ball positions.
Vec2f ground(const Node3D& n) {
    return {n.position.x, n.position.z};
}

std::shared_ptr<Material> self_lit(std::string_view c) {
    auto m = std::make_shared<StandardMaterial>();
    m->albedo = Color::hex(c);
    m->roughness = 0.8f;
    m->emission = Color::hex(c);
    m->emission_energy = 0.45f;
    return m;
}

}  // namespace

// The id check matters because follow uses it to index the players without testing it again.
bool Official::active(const Match& g) {
    return g.booking && g.freeze > 0 && g.booking->id >= 0 && g.booking->id < int(g.players.size());
}

MeshInstance3D* Official::build(FigureHost& f, std::shared_ptr<Material> yellow_lit,
                                std::shared_ptr<Material> red_lit) {
    // A material that is not supplied is replaced by a plain glowing one, so both colours exist
    // once build has run.
    yellow = yellow_lit ? std::move(yellow_lit) : self_lit(YELLOW);
    red = red_lit ? std::move(red_lit) : self_lit(RED);
    // The node is made once; a later call only swaps the materials. The joint owns it after
    // add_child, and card is a plain pointer that is valid only while that child lives.
    if (!card && f.joint()) {
        auto node = std::make_unique<MeshInstance3D>("Card");
        node->mesh = make_mesh(box_surface({CARD_W, CARD_H, CARD_T}));
        node->material_override = yellow;
        node->cast_shadow = false;
        node->visible = false;
        card = f.joint()->add_child(std::move(node));
    }
    return card;
}

void Official::point_at(ActorRecord& r, Vec2f where, double dt) {
    if (!r.root) return;
    const Vec2f at = ground(*r.root);
    const float dx = where.x - at.x, dy = where.y - at.y;
    // Within about 3 cm the direction has no useful meaning, so he keeps his facing.
    if (dx * dx + dy * dy <= 0.001f) return;
    const float yaw = yaw_of(*r.root);
    // Turns along the shorter way by a share that depends on dt, about 17% of the remaining angle
    // at 60 frames a second. The new rotation is yaw only, so any pitch or roll of the root is
    // dropped.
    const float next = yaw + wrap(std::atan2(dx, dy) - yaw) * float(1 - std::exp(-11 * dt));
    r.root->rotation = Quat::axis_angle({0, 1, 0}, next);
}

// Counts players in a corridor from the referee along a line about 25 degrees to one side of the
// target, s = 1 being his left. follow compares the two sides to choose where the close-up camera
// stands. The booked player is tested too, but lies symmetrically to both lines and so does not
// tip the choice.
int Official::obstruction(const Match& g, const ActorRecord& r, float s, Vec2f target) {
    if (!r.root) return 0;
    const Vec2f at = ground(*r.root);
    Vec3 h{target.x - at.x, 0, target.y - at.y};
    if (dot(h, h) < 1e-12f) h = r.root->rotation.rotate({0, 0, 1});  // on the offender's spot: his facing
    h.y = 0;
    h = normalized(h);
    if (h == Vec3{}) h = {0, 0, 1};
    const Vec3 left{h.z, 0, -h.x};
    const Vec3 d = normalized(h + left * (0.47f * s));
    int count = 0;
    for (const PlayerState& p : g.players) {
        const Vec3 o{float(p.p.x) - at.x, 0, float(p.p.y) - at.y};
        const float along = dot(o, d);
        // d has unit length, so the cross product's length is the distance from the line. Players
        // count between 0.12 and 3.1 m ahead and less than 0.68 m off it.
        if (along > 0.12f && along < 3.1f && length(cross(o, d)) < 0.68f) ++count;
    }
    return count;
}

void Official::follow(FigureHost& f, double dt, const Detail& detail) {
    std::optional<ActorRecord>& slot = f.referee();
    if (!slot || !slot->root) return;
    ActorRecord& a = *slot;
    const Match& g = f.sim();
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    // 1. Reset.
    stage = 0;
    raised = 0;
    close_up = false;
    point = 0;
    // Hidden on every call and shown again only by direct, so the card disappears as soon as the
    // booking is no longer active.
    if (card) card->visible = false;
    a.aim = {0, 0};
    a.mood = FacialMotion::CONCENTRATE;
    double speed = 0;
    const bool booking = active(g);
    if (booking) {
        // 3. Walk to the offender and face him.
        const BookingRecord& b = *g.booking;
        const Vec2f target{float(g.players[size_t(b.id)].p.x), float(g.players[size_t(b.id)].p.y)};
        // freeze counts down from the booking's length, so a length of 6 with 4.5 left means 1.5 s
        // have passed.
        elapsed = std::max(0.0, b.length - g.freeze);
        // Side and cut time are chosen once and kept until sound_seq or the match object changes;
        // choosing them each frame could make the camera jump sides as players move.
        if (g.sound_seq != cycle || &g != last_game) {
            cycle = g.sound_seq;
            last_game = &g;
            side = b.gesture == Rules::EXPLAIN || b.gesture == Rules::DIVE ? -1.0f : 1.0f;
            cut = float(b.draw) - 0.24f;
            // Only a strictly more crowded side is given up, so a tie keeps the default.
            if (obstruction(g, a, side, target) > obstruction(g, a, -side, target)) side = -side;
        }
        const Vec2f at = ground(*a.root);
        const float dx = target.x - at.x, dy = target.y - at.y, dist = std::sqrt(dx * dx + dy * dy);
        if (dist > 0.001f) {
            // He stops 2.05 m from the offender, and his top speed of 5.1 m/s fades out towards
            // the draw time so that he stands still when the card comes out.
            const float step = std::min(std::max(0.0f, dist - 2.05f),
                                        float(dt) * 5.1f * (1 - sstep(0, float(b.draw), float(elapsed))));
            a.root->position.x += dx / dist * step;
            a.root->position.z += dy / dist * step;
            // The speed is taken from the distance really covered, so the legs match the ground
            // movement; the lower bound on dt avoids dividing by zero.
            speed = step / std::max(dt, 0.001);
        }
        point_at(a, target, dt);
        close_up = elapsed >= cut && g.freeze > 0.17;
        a.aim = b.fake ? Vec2f{0, -0.21f * (1 - sstep(0.33f, 1.31f, float(elapsed)))} : Vec2f{0, 0.025f};
    } else {
        // 4. Trail the play.
        const Vec2f spot{0.7f * float(g.ball.x), 0.63f * float(g.ball.y) - 4.5f};
        // For a ball at (10, 20) the spot is (7, 8.1).
        const Vec2f at = ground(*a.root);
        const float dx = spot.x - at.x, dy = spot.y - at.y, dist = std::sqrt(dx * dx + dy * dy);
        speed = std::min(5.75f, 1.6f * dist);
        // Limited to the remaining distance, so a long frame cannot carry him past the spot. The
        // speed falls in proportion once he is within about 3.6 m.
        const float move = std::min(dist, float(speed * dt));
        if (dist > 0) {
            a.root->position.x += dx / dist * move;
            a.root->position.z += dy / dist * move;
        }
        point_at(a, {float(g.ball.x), float(g.ball.y)}, dt);
    }
    // 5. The locomotion pose.
    if (a.sk) Locomotion::pose(a, f, speed, dt, 0, 0);
    // 6. The gesture layer.
    if (a.sk) {
        // Gestures come after Locomotion::pose, whose run blend would otherwise overwrite the
        // arms. A booking takes priority over the advantage and free-kick signals.
        if (booking) {
            direct(a, g);
        } else if (g.play_on > 0) {
            const float po = float(g.play_on);
            const float w = sstep(0, 0.27f, po) * (1 - sstep(0.99f, 1.23f, po));
            for (float s : {1.0f, -1.0f})
                arm(a, s, {0.59f * s, -0.041f, 0.23f}, {s, -1, -0.5f}, {}, w, 0.07f, 0.49f, 0.05f);
        } else if (g.freeze > 0 && (g.banner.find("Tiro libre") != std::string::npos || g.banner == "Penal")) {
            const float fz = float(g.freeze);
            // As freeze runs down, the arm starts to rise at 1.59 s left, is fully out from 1.13
            // to 0.36 s and is back down at zero. Longer stoppages show nothing before that.
            const float c = sstep(0, 0.36f, fz) * (1 - sstep(1.13f, 1.59f, fz));
            arm(a, 1, {0.54f, 0.13f, 0.39f}, {1, -0.7f, -0.61f}, {}, c, 0.08f, 0.35f, 0.06f);
        }
    }
    // 7. Near detail, and the pointing hand.
    bool near = booking;
    if (!near && f.camera()) {
        const Vec3 d = f.camera()->position - a.root->position;
        // Squared distance, so the limit is about 11.5 m. A booking counts as near wherever the
        // camera is.
        near = dot(d, d) < 132;
    }
    if (near && a.sk) {
        if (detail) {
            detail(a);
        } else {
            Rig::hands(a, f.clock());
        }
        // Runs after the hands are posed, because it overrides single fingers: the index stays
        // almost straight while the other three curl further as point grows.
        if (point > 0) {
            Skeleton& sk = a.sk->skeleton;
            Rig::finger_pose(sk, 0, 1, 0.04, 0.03);
            for (int finger = 2; finger <= 4; ++finger) Rig::finger_pose(sk, 0, finger, lerp(0.12f, 0.79f, point), 0.03);
        }
    }
    // 8. The card in the hand.
    if (card && card->visible && a.sk) hold(a);
}

void Official::direct(ActorRecord& a, const Match& g) {
    if (!a.sk || !g.booking) return;
    Skeleton& sk = a.sk->skeleton;
    const BookingRecord& b = *g.booking;
    const float el = float(elapsed), draw = float(b.draw), span = float(b.span);
    // A second yellow plays two card phases in a row: yellow for span seconds after the draw, then
    // red for 2.38 s with its own clock. With draw 1 and span 2, an elapsed time of 3.5 gives t =
    // 0.5 and u = 0.21 in the red phase.
    const bool second = b.mode == Rules::SECOND_YELLOW && el >= draw + span;
    const bool is_red = second || b.mode == Rules::DIRECT_RED;
    const float t = el - draw - (second ? span : 0.0f);
    const float L = second ? 2.38f : span;
    // A zero phase length gives no card phase.
    const float u = L > 0 ? t / L : -1.0f;
    // The card arm's envelopes.
    const float reach = sstep(0, 0.155f, u);
    const float take = sstep(0.13f, 0.29f, u);
    const float up = sstep(0.265f, 0.465f, u) * (1 - sstep(0.68f, 0.873f, u));
    const float back = sstep(0.72f, 0.939f, u);
    const float reset = sstep(0.865f, 1, u);
    const float extraction = take * (1 - back);
    const float arm_weight = reach * (1 - reset);
    const float holding = sstep(0.058f, 0.155f, u) * (1 - sstep(0.902f, 0.961f, u));
    // Zero when the arm is fully down or fully up and 1 halfway, which bows the hand's path
    // outwards and forwards.
    const float arc = 4 * up * (1 - up);
    const float dismiss = is_red ? sstep(0.49f, 0.7f, u) * (1 - sstep(0.825f, 0.997f, u)) : 0.0f;
    // Humps in time.
    const bool talking = b.gesture == Rules::EXPLAIN || b.gesture == Rules::DIVE;
    // cue runs on time since the booking began, while the humps below run on t and so start over
    // with the second card.
    const float cue = pulse(el, 0.08f, 0.74f * draw, draw + (talking ? 0.95f : 0.6f));
    const float warn = b.fake && !second ? pulse(t, -0.28f, 0.16f, 0.88f) : 0.0f;
    const float bend = pulse(t, -0.09f, 0.29f, 0.82f);
    const float settle = pulse(t, 0.87f, 1.17f, 1.61f);
    const float nod = pulse(t, 0.98f, 1.24f, 1.52f);
    // 1. The body.
    const float k = is_red ? -0.135f : 0.12f;
    const Vec3 e{0.058f * bend - 0.067f * up + 0.037f * cue, k * bend + 0.045f * up, 0.057f * bend - 0.049f * up};
    turn(sk, SPINE, e);
    turn(sk, CHEST, e * 0.42f);
    const float q = b.pen && !second ? 0.17f * cue : 0.0f;
    turn(sk, NECK, {0.143f * bend - 0.053f * up + 0.095f * nod,
                    -0.11f * cue + 0.075f * up + 0.205f * warn * std::sin(12 * t) + q, 0.019f * up});
    Vec3 hp = sk.pose_position(HIPS);
    hp.x += 0.017f * cue - 0.019f * bend + 0.013f * up;
    sk.set_pose_position(HIPS, hp);
    // 2. The free (left) arm.
    const float talk = std::max(cue, 0.26f * up);
    Vec3 W = lerp(Vec3{0.3f, -0.273f, 0.147f}, Vec3{0.377f, talking ? 0.087f : 0.015f, 0.457f}, talk);
    if (b.pen) {
        W = lerp(W, Vec3{0.57f, -0.093f, 0.375f}, cue);
    } else if (b.fake) {
        W = lerp(W, Vec3{0.405f + 0.172f * std::sin(6.5f * t), 0.056f, 0.352f}, warn);
    } else if (b.mode == Rules::SECOND_YELLOW) {
        W = lerp(W, Vec3{0.28f, 0.106f, 0.413f}, cue);
    }
    point = std::max(dismiss, b.pen || b.mode == Rules::SECOND_YELLOW ? cue : 0.0f);
    // Applied last, so sending the player off overrides whatever the free arm was doing.
    W = lerp(W, Vec3{0.742f, 0.11f, 0.151f}, dismiss);
    arm(a, 1, W, {1, -0.93f, -0.4f}, {0, 0.008f, 0.018f * talk}, std::max(talk, dismiss), 0.115f + 0.39f * point,
        0.37f - 0.69f * dismiss - 0.64f * warn, -0.085f + 0.124f * dismiss);
    // 3. The card arm (right).
    const Vec3 pocket = is_red ? Vec3{-0.239f, -0.119f, -0.124f} : Vec3{-0.067f, -0.023f, 0.169f};
    const Vec3 low = is_red ? Vec3{-0.39f, 0.014f, 0.238f} : Vec3{-0.237f, 0.174f, 0.305f};
    const Vec2f top_ab = is_red ? Vec2f{-0.262f, 0.733f} : (b.gesture == Rules::CHEST ? Vec2f{-0.315f, 0.707f} : Vec2f{-0.236f, 0.719f});
    const Vec3 top{top_ab.x, top_ab.y, 0.112f + 0.018f * settle};
    // The target is chained from rest to pocket, low hold, top and rest again. Each blend starts
    // from the previous result, so as up and extraction fall the hand retraces its way to the
    // pocket, and reset then leads it down.
    Vec3 C = lerp(Vec3{-0.26f, -0.29f, 0.135f}, pocket, reach);
    C = lerp(C, low, extraction);
    C = lerp(C, top, up) + Vec3{-0.082f * arc, 0, 0.061f * arc};
    C = lerp(C, Vec3{-0.27f, -0.32f, 0.129f}, reset);
    arm(a, -1, C, lerp(Vec3{-1, -0.76f, -0.34f}, Vec3{-0.89f, -0.19f, -0.69f}, up),
        {0.018f * up, 0.045f * up, is_red ? 0.031f * arm_weight - 0.033f * bend : 0.031f * arm_weight}, arm_weight,
        0.11f + 0.44f * holding, -0.4f, 0.072f + 0.049f * arc, {0, 0, 1},
        0.89f * holding * (is_red ? sstep(0, 0.76f, up) : 1.0f));
    // 4. The card.
    raised = up;
    stage = is_red ? 2 : 1;
    if (card) {
        // The card appears just after the hand has reached the pocket (reach is complete at 0.155)
        // and vanishes when it is nearly back. In a second yellow, the colour therefore changes
        // while no card is seen.
        card->visible = u > 0.158f && u < 0.922f;
        card->material_override = is_red ? red : yellow;
    }
    extraction_amount = extraction;
}

// Must run on the finished pose, as it reads the posed thumb, finger and hand bones. If one of
// them is missing the card keeps its last transform.
void Official::hold(const ActorRecord& a) {
    if (!card || !a.sk || !a.root) return;
    const Skeleton& sk = a.sk->skeleton;
    const int thumb = sk.find_bone("Thumb3_R"), index = sk.find_bone("Index2_R");
    const int hand = Rig::ARMS[1] + 2;
    if (!sk.valid(thumb) || !sk.valid(index) || !sk.valid(hand)) return;
    const Vec3 pinch = lerp(a.sk->bone_global(thumb).origin, a.sk->bone_global(index).origin, 0.58f);
    const Vec3 along = normalized(a.sk->bone_global(hand).basis * sk.rest_position(hand));
    const Vec3 facing = normalized(a.root->global_transform().basis.z);
    const float clear = sstep(0.02f, 0.67f, extraction_amount);
    // The tilt vanishes when the card is fully raised, so its face points where the referee looks,
    // towards the offender. Lower down it is tipped strongly, in opposite directions for the two
    // colours, and levels out as it leaves the pocket.
    const float tilt = (1 - raised) * lerp(stage == 2 ? -1.21f : 1.33f, 0.14f, clear);
    const Vec3 U{0, 1, 0};
    const Vec3 N = normalized(facing * std::cos(tilt) + U * std::sin(tilt));
    Vec3 X = normalized(cross(U, N));
    // The cross product is zero when the normal is vertical, so a fixed axis is used to keep the
    // basis valid.
    if (X == Vec3{}) X = {1, 0, 0};
    const Vec3 Y = normalized(cross(N, X));
    const float roll = (stage == 2 ? 0.025f : 0.071f) * raised + 0.23f * (1 - raised) * extraction_amount;
    const Vec3 Xr = X * std::cos(roll) + Y * std::sin(roll);
    const Vec3 Yr = Y * std::cos(roll) - X * std::sin(roll);
    Transform t;
    t.basis = Basis{Xr, Yr, N};
    // The centre sits 0.041 along the card's own height from the pinch, so the fingers hold it
    // below the middle.
    t.origin = pinch + along * 0.011f + Yr * 0.041f;
    const Node3D* parent = dynamic_cast<const Node3D*>(card->parent());
    // The transform is built in world space, while the node needs one relative to its parent.
    card->set_local_transform(parent ? parent->global_inverse() * t : t);
}

// Outside a close-up it leaves the camera as it found it. referee() needs a non-const host, hence
// the cast, but the record is only read.
void Official::camera(const FigureHost& f, Camera3D& cam) const {
    if (!close_up) return;
    const std::optional<ActorRecord>& r = const_cast<FigureHost&>(f).referee();
    if (!r || !r->root) return;
    const Node3D& root = *r->root;
    const float sy = r->model ? r->model->scale.y : 1.0f;
    const Vec3 left = root.rotation.rotate({1, 0, 0});
    // Aims at upper-body height, scaled with the model, a little to his right where the card arm
    // is, and slightly higher as the card goes up.
    const Vec3 T = root.position + Vec3{0, (1.414f + 0.076f * raised) * sy, 0} - left * 0.076f;
    // The angle off his facing drifts from 0.498 to 0.342 rad in the 3.4 s after the cut, on the
    // side chosen in follow. The distance shrinks from 2.56 to 2.39 as the card rises.
    const float phi = side * (0.498f - 0.156f * sstep(cut, cut + 3.4f, float(elapsed)));
    const Vec3 offset = root.rotation.rotate({std::sin(phi), -0.045f, std::cos(phi)}) * (2.39f + 0.17f * (1 - raised));
    cam.position = T + offset;
    cam.look_at(T, {0, 1, 0});
}

}  // namespace zarvo
