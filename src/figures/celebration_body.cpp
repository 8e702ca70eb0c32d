// The celebration's body layers over each figure's locomotion pose: the common layer, the
// scorer's style accents and style arms, the hugs and the buddies' club gesture.
#include <algorithm>
#include <cmath>

#include "engine/render/skinned_model.h"
#include "figures/celebration.h"
#include "figures/figure_host.h"
#include "figures/pose_math.h"
#include "figures/rig.h"

namespace zarvo {

namespace {

constexpr int HIPS = 0, SPINE = 1, CHEST = 2, NECK = 3;

// Multiplies the rotation onto bone j's local rotation, on the right.
void turn(Skeleton& sk, int j, Vec3 e) {
    // Turns add to what earlier layers left on the bone, so the order of calls matters. The result
    // is normalized to keep repeated products from drifting off unit length.
    if (!sk.valid(j) || (e.x == 0 && e.y == 0 && e.z == 0)) return;
    sk.set_pose_rotation(j, (sk.pose_rotation(j) * Quat::euler(e)).normalized());
}

float sin2(float x) {
    const float s = std::sin(x);
    return s * s;
}

}  // namespace

Transform Celebration::chest(const ActorRecord& a) {
    return a.sk ? a.sk->bone_global(CHEST) : Transform{};
}

void Celebration::perform(ActorRecord& a, int i, int side) const {
    if (!a.sk) return;
    Skeleton& sk = a.sk->skeleton;
    // 1. Opponents hang their heads.
    if (side != team) {
        // The index staggers start and end so that opponents do not droop in step.
        const float sink = sstep(0.2f + 0.04f * float(i % 6), 1.1f + 0.02f * float(i % 4), time);
        turn(sk, NECK, {0.32f * sink, 0, 0});
        turn(sk, CHEST, {0.09f * sink, 0, 0});
        return;
    }
    // 2. Who reacts, on which clock.
    const bool hero = i == scorer;
    const int rank = rank_of(i);
    const bool buddy = rank >= 0;
    // Of the team-mates who are neither scorer nor buddy, those whose index divides by 3 keep
    // their plain locomotion pose.
    if (!hero && !buddy && i % 3 == 0) return;
    // The others react 0.18 to 0.51 s late, depending on the index. The contact and huddle terms
    // below use the shared clock instead, since they must agree between figures.
    const float t = hero ? time : time - (0.18f + 0.055f * float(i % 7));
    if (t <= 0) return;
    const CelebrationPath* own = buddy && i < int(trajectories.size()) ? &trajectories[size_t(i)] : nullptr;
    // 3.
    const float strength = hero ? 1.0f : (buddy ? 0.0f : 0.48f);
    // Strength is zero for a buddy, so these three gestures leave him alone and his body moves
    // only through contact, huddle and club ending.
    const float load = pulse(t, 0, 0.18f, 0.4f) * strength;
    const float surge = pulse(t, 0.12f, 0.61f, 1.39f) * strength;
    const float nod = pulse(t, 0.62f, 0.91f, 1.19f) * strength;
    float lean = 0, glance = 0, squeeze = 0, rock = 0;
    // 4. The jostle of arriving team-mates.
    if (hero || buddy) {
        for (int b : buddies) {
            if (b < 0 || b >= int(trajectories.size())) continue;
            const CelebrationPath& m = trajectories[size_t(b)];
            const float lambda = time - m.arrival;
            const float contact = sstep(-0.18f, 0.22f, lambda);
            const float impact = pulse(lambda, -0.12f, 0.12f, 0.53f);
            if (hero) {
                // The scorer adds up both buddies with their side signs. Once both have settled,
                // the steady leans of +0.059 and −0.059 cancel and he stands upright between them.
                glance += m.side * pulse(lambda, -0.92f, -0.19f, 0.51f);
                lean += m.side * (0.059f * contact + 0.066f * impact);
            } else if (b == i) {
                // Assigned rather than added, because a buddy leans and looks only by his own
                // arrival, toward the scorer.
                glance = -m.side * sstep(-0.61f, -0.04f, lambda) * (0.62f + 0.21f * std::sin(3.2f * lambda));
                lean = -m.side * (0.088f * contact + 0.046f * impact);
            }
            // A buddy who has already arrived also feels the impact of the other one.
            if (hero || b == i || (own && time > own->arrival)) {
                squeeze += impact;
                rock += 0.016f * contact * std::sin(4.7f * lambda);
            }
        }
    }
    // 5. The huddle.
    const float hh = time - huddle_at;
    // A buddy still on his run takes no part in the huddle or the club ending.
    const float respond = hero || (own && time >= own->arrival) ? 1.0f : 0.0f;
    const float cheer_back = pulse(hh, 0.19f, 0.69f, 1.31f) * respond;
    squeeze += (pulse(hh, 0.76f, 1.01f, 1.35f) + 0.61f * pulse(hh, 1.38f, 1.61f, 1.96f)) * respond;
    // 6. The club ending.
    const float g = group_time();
    // The ending is eased in over 0.39 s, so that its waves do not start at full size.
    if (g > 0) {
        const float accent = sstep(0, 0.39f, g) * respond;
        if (ending == SWAY) {
            const float wave = std::sin(6.32f * g) * accent;
            rock += 0.046f * wave;
            lean += 0.074f * wave;
            squeeze += 0.66f * std::fabs(wave);
        } else if (ending == CHANT) {
            squeeze += 1.21f * sin2(5.3f * g) * accent;
        } else if (ending == SALUTE) {
            glance += 0.53f * accent * strong;
        } else if (ending == HEART) {
            squeeze += 0.58f * accent * std::fabs(std::sin(5 * g));
        }
    }
    // 7. The scorer looks to his first buddy's side and back.
    if (hero && !buddies.empty() && buddies[0] < int(trajectories.size())) {
        glance += trajectories[size_t(buddies[0])].side *
                  (0.66f * pulse(hh, 0.24f, 0.81f, 1.41f) - 0.72f * pulse(hh, 1.36f, 1.86f, 2.61f));
    }
    // 8. Apply.
    const float tn = strong;
    Vec3 hp = sk.pose_position(HIPS);
    hp.y -= 0.024f * load + 0.028f * squeeze + 0.009f * nod;
    hp.x += 0.022f * surge * tn + rock;
    sk.set_pose_position(HIPS, hp);
    // The knee bend fades out as the figure's weight nears 1, so that it does not fight the
    // locomotion pose.
    const float plant = (load + squeeze + 0.4f * nod) * (1 - float(a.weight));
    for (int leg : Rig::LEGS) {
        turn(sk, leg, {-0.17f * plant, 0, 0});
        // About twice the upper turn, the other way, which keeps the foot roughly below the hip
        // while the hips sink.
        turn(sk, leg + 1, {0.33f * plant, 0, 0});
    }
    float spine_x = -0.062f * cheer_back + 0.13f * load - 0.071f * surge + 0.075f * nod + 0.067f * squeeze;
    // The buddy bends forward into the hug, beginning 0.42 s before his arrival.
    if (own) spine_x += 0.117f * sstep(-0.42f, 0.13f, time - own->arrival);
    turn(sk, SPINE, {spine_x, 0.117f * tn * surge + 0.106f * glance, -0.064f * tn * surge - lean + rock});
    turn(sk, CHEST, {-0.036f * surge, 0.06f * tn * (surge - 1.8f * nod) + 0.065f * glance, rock});
    turn(sk, NECK,
         {-0.163f * cheer_back - 0.155f * surge + 0.179f * nod + 0.11f * squeeze, 0.086f * tn * surge + 0.52f * glance,
          -0.072f * surge - 0.039f * glance});
    // 9.
    if (hero) {
        // Runs after the common layer because it reads the hips and bones back and adds to them.
        accent_body(a);
    } else if (!buddy && t < 2.4f) {
        // Only variants 1 and 2 occur here, since index multiples of 3 have returned. Player 7
        // cheers with the leading left arm; player 4 has variant 1 with the right arm, which
        // follows and stays low.
        cheer(a, i % 2 ? 1.0f : -1.0f, t, i % 3, pulse(t, 0, 0.4f, 2.4f));
    }
}

void Celebration::cheer(ActorRecord& a, float s, float t, int variant, float weight) const {
    // Variant 1 leads with the left arm, the others with the right. The following arm runs the
    // same motion later, by 0.079 s in variant 0 and 0.133 s otherwise.
    const bool leads = (s > 0) == (variant == 1);
    const float c = leads ? t : t - (variant == 0 ? 0.079f : 0.133f);
    if (c <= 0) return;
    const float load = pulse(c, 0, 0.17f, 0.39f);
    const float up = pulse(c, 0.095f, 0.64f, 1.54f);
    const float thrust = pulse(c, 0.24f, 0.615f, 1.15f);
    const float pull = pulse(c, 0.72f, 1.04f, 1.4f);
    const float spread = sstep(0.91f, 1.55f, c);
    const float open = sstep(0.94f, 1.43f, c);
    // Closed from about 0.35 to 0.82 s, around the thrust, and open again by 1.28 s as the arm
    // spreads.
    const float fist = sstep(0.075f, 0.345f, c) * (1 - sstep(0.82f, 1.28f, c));
    // In variant 0 the following arm rises almost as high as the leading one, which makes it a
    // two-arm gesture; otherwise it reaches a third.
    const float high = leads ? 1.0f : (variant == 0 ? 0.963f : 0.33f);
    const float pump = leads && variant == 2 ? 0.175f : 0.053f;
    const float shrug = pulse(c, 0.05f, 0.51f, 1.22f) * high;
    const float x = 0.29f + 0.079f * load + (0.076f - 0.081f * pull) * up + 0.247f * spread;
    const float y = -0.235f - 0.041f * load + high * (0.49f * up + 0.221f * thrust) - pump * pull + 0.283f * spread;
    const float z = 0.19f + 0.145f * up - 0.114f * thrust - 0.047f * pull + 0.023f * std::sin(4.3f * c);
    const float G = leads || variant == 0 ? 0.99f : 0.56f;
    // Factors of s mirror the target for the other arm. The weight grows over the first 0.31 s so
    // that the arm leaves the locomotion pose without a jump.
    arm(a, s, {s * x, y, z}, {s * (0.72f + 0.27f * thrust), -0.83f + 0.39f * thrust, -0.93f + 0.99f * thrust * high},
        {-0.016f * s * shrug, 0.037f * shrug + 0.009f * up, 0.031f * up - 0.021f * pull}, weight * sstep(0, 0.31f, c),
        0.058f + (G - 0.058f) * fist, -(0.83f + 0.105f * s) * thrust * high - 0.16f * open,
        0.068f - 0.048f * fist + 0.072f * pull);
}

void Celebration::accent_body(ActorRecord& a) const {
    if (!a.sk) return;
    Skeleton& sk = a.sk->skeleton;
    const float sg = solo_time(), tn = strong;
    const float peak = pulse(sg, 0.13f, 0.68f, 1.97f);
    // The same wave as the hands use in the dance, so hips, feet and arms keep one beat. Change
    // both together.
    const float sway = std::sin(8.4f * (sg - 0.27f)) * pulse(sg, 0.15f, 0.53f, 2.0f);
    Vec3 spine, neck;
    float sink = 0, lateral = 0, airborne = 0;
    switch (style) {
        case WINGS:
            spine = {0.19f * peak, 0.08f * tn * peak, 0.19f * tn * std::sin(3.5f * sg) * peak};
            neck = Vec3{-0.09f, 0.3f * tn, -0.04f} * peak;
            break;
        case SKY:
            spine = Vec3{-0.107f, 0, 0.035f * tn} * peak;
            neck = Vec3{-0.46f, 0.055f * tn, 0} * peak;
            break;
        case BADGE: {
            // Two beats with peaks at 0.58 and 1.06, the moments at which the hand taps the chest.
            const float beats = pulse(sg, 0.36f, 0.58f, 0.82f) + pulse(sg, 0.86f, 1.06f, 1.29f);
            spine = {0.056f * beats, 0.16f * peak, -0.039f * peak};
            neck = {0.25f * pulse(sg, 0.14f, 0.45f, 0.91f) - 0.19f * pulse(sg, 0.96f, 1.32f, 1.72f), 0.16f * peak, 0};
            break;
        }
        case CROWD:
            spine = Vec3{0.215f, -0.17f * tn, -0.125f * tn} * peak;
            neck = Vec3{-0.11f, -0.14f * tn, -0.115f * tn} * peak;
            sink = 0.042f * peak;
            break;
        case DANCE:
            spine = {0.068f * peak, -0.29f * sway, 0.133f * sway};
            neck = Vec3{0.07f * std::sin(16 * sg), 0.18f * sway, -0.154f * sway} * peak;
            sink = 0.046f * peak + 0.037f * std::fabs(sway);
            lateral = 0.064f * sway;
            break;
        case LEAP: {
            // These windows use the raw clock because the hop does: air spans 0.69 to 1.19 s
            // exactly, with the crouch ending and the landing starting at its edges.
            const float crouch = pulse(time, 0.31f, 0.53f, 0.69f), air = pulse(time, 0.69f, 0.925f, 1.19f),
                        land = pulse(time, 1.19f, 1.34f, 1.69f);
            spine = {0.27f * (crouch + land) - 0.18f * air, 0.31f * tn * air, 0.08f * tn * air};
            neck = {-0.17f * air, 0, 0};
            sink = 0.14f * crouch + 0.117f * land;
            airborne = air;
            break;
        }
        case BOW: {
            const float draw = pulse(sg, 0.29f, 0.92f, 1.57f);
            spine = {-0.125f * peak, 0.41f * tn * draw, 0.076f * tn * peak};
            neck = Vec3{-0.105f, 0.53f * tn, -0.11f * tn} * peak;
            break;
        }
        default:
            break;
    }
    turn(sk, SPINE, spine);
    turn(sk, NECK, neck);
    Vec3 hp = sk.pose_position(HIPS);
    hp.x += lateral;
    // Adds to the height the common layer set, so a hop and a squeeze combine.
    hp.y += jump_height() - sink;
    sk.set_pose_position(HIPS, hp);
    if (sink > 0 || airborne > 0) {
        for (int k = 0; k < 2; ++k) {
            const float side = k == 0 ? 1.0f : -1.0f;
            const int leg = Rig::LEGS[size_t(k)];
            // Only the leading side lifts its knee during the hop; the other leg trails with a
            // smaller bend.
            const float raised = side == strong ? airborne : 0.0f;
            // The sign of the sway picks the stepping leg, so the feet alternate.
            const float step = style == DANCE ? std::max(0.0f, -sway * side) : 0.0f;
            // The angle at which a leg of two equal halves, 0.86 m in all, becomes shorter by
            // sink. A sink of 0.042 gives −0.314 here and 0.628 at the next joint. The clamp keeps
            // acos defined.
            const float theta = -std::acos(clampf(1 - sink / 0.86f, 0, 1)) - 0.98f * raised - 0.28f * step;
            const float kappa = -2 * theta - 0.54f * raised + 0.41f * (airborne - raised);
            // The term in lateral swings the legs against the hip shift: 0.064 m gives −0.073 rad,
            // which over 0.86 m brings the feet back by 0.063 m, so they stay planted.
            const float open = 0.095f * side * airborne - 1.14f * lateral + 0.054f * step * side;
            turn(sk, leg, {theta, 0, open});
            turn(sk, leg + 1, {kappa, 0, 0});
            // Undoes the two turns above, −0.314 + 0.628 − 0.314 = 0, so the foot stays level;
            // only in the air is it tilted further.
            turn(sk, leg + 2, {-theta - kappa + 0.38f * airborne, 0, -open});
        }
    }
}

void Celebration::signature(ActorRecord& a, float s, float weight) const {
    const float sg = solo_time();
    if (style == FISTS) {
        // The double fist is the cheer in variant 0, called once for each arm on the solo clock.
        cheer(a, s, sg, 0, weight);
        return;
    }
    const bool front = s == strong;
    const float lift = pulse(sg, 0.08f, 0.61f, 1.99f);
    const float open = sstep(1.31f, 1.98f, sg);
    const float beat = std::sin(8.4f * (sg - 0.27f)) * pulse(sg, 0.15f, 0.53f, 2.0f);
    // Starting values for a style that does not set them; a press of 0 leaves the palm facing out
    // of play.
    Vec3 wrist{0.31f * s, -0.24f, 0.21f}, pole{0.8f * s, -0.81f, -0.98f}, palm;
    float grip = 0.12f, roll = -0.32f, curl = 0.06f, shrug = 0.017f, press = 0;
    switch (style) {
        case WINGS: {
            // The factor s makes one arm rise while the other drops, in phase with the roll of the
            // spine in the body accent.
            const float bank = 0.14f * s * strong * std::sin(3.5f * sg);
            wrist = {0.729f * s, 0.153f + bank, 0.034f + 0.08f * std::sin(2 * sg)};
            grip = 0.045f, roll = -1.09f, shrug = 0.026f;
            break;
        }
        case SKY:
            wrist = {s * (0.275f + 0.09f * (1 - lift)), front ? 0.728f : 0.688f, front ? 0.127f : 0.193f};
            pole = {0.94f * s, -0.41f, -0.39f};
            grip = 0.96f, roll = -0.71f, shrug = 0.053f;
            // Both arms write the same value, so the order of the two calls does not matter.
            a.point = lift;
            break;
        case BADGE:
            // Always the right hand, whatever the leading arm: its positive x lies across the
            // middle, on the left of the chest. The taps move it in from 0.277 toward 0.18.
            if (s < 0) {
                const float tap = pulse(sg, 0.35f, 0.58f, 0.81f) + pulse(sg, 0.86f, 1.06f, 1.31f);
                wrist = {0.032f + 0.016f * tap, 0.044f + 0.012f * tap, 0.277f - 0.097f * tap};
                pole = {-0.51f, -1, 0.12f};
                grip = 0.97f, roll = -0.19f;
            } else {
                wrist = {0.458f * s, -0.14f, 0.216f};
                grip = 0.55f;
            }
            break;
        case CROWD:
            wrist = {0.207f * s, 0.411f + 0.012f * s * strong, 0.016f};
            pole = {1.14f * s, -0.88f, -0.53f};
            // The palms face inward, and the high press lets that facing override most of the
            // roll.
            grip = 0.105f, curl = -0.05f, shrug = 0.024f, palm = {-s, 0, 0}, press = 0.91f;
            break;
        case DANCE:
            // Since s × s is 1, both hands shift sideways the same way, while s × beat raises one
            // as it lowers the other.
            wrist = {s * (0.43f + 0.12f * s * beat), 0.093f + 0.135f * s * beat, 0.34f - 0.137f * s * beat};
            grip = 0.51f + 0.33f * s * beat, roll = -0.54f, curl = 0.15f, shrug = 0.024f * s * beat;
            break;
        case LEAP: {
            // On the raw clock like the hop, so the punch peaks at 0.86 s, shortly before the top
            // of the jump.
            const float punch = pulse(time, 0.45f, 0.86f, 1.39f);
            wrist = {s * (0.376f - 0.11f * punch), -0.16f + (front ? 0.88f : 0.19f) * punch,
                     0.165f + 0.12f * std::sin(4.1f * time)};
            if (front) pole = {0.84f * s, -0.36f, -0.41f};
            grip = 0.99f, roll = -0.71f * punch, shrug = 0.053f * punch;
            break;
        }
        case BOW:
            if (front) {
                wrist = {0.624f * s, 0.394f, 0.191f};
                grip = 0.91f;
            } else {
                // The rear hand lets go from 1.03 s, after the body's draw has peaked at 0.92: the
                // hand moves out and its grip falls from 0.93 to 0.06.
                const float rel = sstep(1.03f, 1.26f, sg);
                wrist = {s * (0.133f + 0.327f * rel), 0.311f - 0.085f * rel, 0.188f - 0.14f * rel};
                pole = {1.13f * s, 0.33f, -0.38f};
                grip = 0.93f - 0.87f * rel, roll = -0.72f;
            }
            break;
        default:
            break;
    }
    const float reach = front ? sstep(0.06f, 0.54f, sg) : sstep(0.11f, 0.63f, sg);
    // Two blends in sequence, from a rest place to the style's target and from there to an
    // open-armed pose, which is complete at solo time 1.98.
    Vec3 w = lerp(Vec3{0.293f * s, -0.247f, 0.188f}, wrist, reach);
    w = lerp(w, Vec3{0.54f * s, 0.084f, 0.201f}, open);
    // Grip, roll and palm facing fade with this factor, so the hand relaxes as the arms open.
    const float close = reach * (1 - open);
    arm(a, s, w, pole, {-0.014f * s * lift, shrug * lift, 0.018f * lift}, weight * sstep(0, 0.29f, sg),
        0.08f + (grip - 0.08f) * close, roll * close, curl, palm, press * close);
}

void Celebration::wrap_pair(ActorRecord& hero, ActorRecord& mate, const CelebrationPath& path, float lambda,
                            float receive) const {
    if (!hero.sk || !mate.sk) return;
    // The rank sets the second buddy's hands lower, on the back at −0.068 instead of 0.069, so
    // that the two buddies' arms do not meet.
    const float s = path.side < 0 ? -1.0f : 1.0f, r = float(std::max(0, path.rank));
    const float close = sstep(-0.32f, 0.09f, lambda);
    const float pat = pulse(lambda, 0.36f, 0.55f, 0.75f) + 0.64f * pulse(lambda, 0.75f, 0.92f, 1.11f);
    const float settle = pulse(lambda, -0.1f, 0.11f, 0.42f);
    // G takes points from the buddy's chest frame to the scorer's, and B the reverse, because an
    // arm target is read in its owner's own chest frame. Both bodies need their final pose for
    // this frame first, or the hands miss the partner.
    const Transform G = chest(hero).inverse() * chest(mate);
    const Transform B = G.inverse();
    // Directions turn by the rotation alone: the chest transforms carry the model's scale.
    const Quat gr = orthonormal_rotation(G.basis.x, G.basis.y, G.basis.z), br = gr.conjugate();
    // The scorer's arm over the buddy's far shoulder.
    arm(hero, s, lerp(Vec3{0.55f * s, 0.352f, -0.102f}, G.xform({0.18f * s, 0.229f + 0.042f * pat, -0.032f}), close),
        {0.2f * s, 0.39f, -1.0f}, {-0.012f * s, 0.039f + 0.008f * settle, -0.021f}, receive, 0.022f, -0.26f,
        0.34f + 0.064f * settle, gr.rotate({-0.3f * s, -1, 0.22f}), close);
    // The buddy's inner arm around the scorer's back.
    arm(mate, -s,
        lerp(Vec3{-0.46f * s, -0.025f, 0.405f}, B.xform({0.038f * s, 0.069f - 0.137f * r, -0.177f - 0.03f * pat}),
             close),
        {-0.93f * s, -0.71f, -0.32f}, {0, -0.012f, 0.027f}, sstep(-0.68f, -0.16f, lambda), 0.041f, 0.13f, -0.287f,
        br.rotate({0, 0, 1}), close);
    // The buddy's outer arm on the scorer's chest.
    const float tap = pulse(lambda, 0.58f, 0.74f, 0.92f) + 0.75f * pulse(lambda, 1.23f, 1.43f, 1.67f);
    // The hand lifts off the chest in two taps, 0.74 and 1.43 s after arrival.
    arm(mate, s,
        lerp(Vec3{0.41f * s, 0.062f, 0.431f}, B.xform({0.153f * s, 0.103f - 0.12f * r, 0.178f + 0.052f * tap}),
             sstep(-0.28f, 0.22f, lambda)),
        {0.77f * s, -0.99f, -0.15f}, {-0.017f * s, 0.008f, 0.041f}, sstep(-0.57f, 0.02f, lambda), 0.015f, -0.28f,
        -0.291f + 0.126f * tap, br.rotate({0, 0, -1}), close);
}

// Re-poses the outer arm that the hug has just laid on the scorer's chest, so it must run after
// the hug. The blend returns to that hug as the gesture fades.
void Celebration::club_gesture(ActorRecord& mate, const CelebrationPath& path) const {
    if (ending != SALUTE && ending != HEART) return;
    // The second buddy follows 0.12 s behind the first.
    const float t = group_time() - 0.12f * float(std::max(0, path.rank));
    if (t <= 0) return;
    const float s = path.side < 0 ? -1.0f : 1.0f;
    // Up within 0.59 s and gone again at 3.56 s.
    const float rise = sstep(0, 0.59f, t) * (1 - sstep(2.75f, 3.56f, t));
    const Vec3 wrist = ending == SALUTE ? Vec3{0.35f * s, 0.624f + 0.043f * std::sin(8 * t), 0.246f}
                                        : Vec3{-0.052f * s, 0.043f, 0.188f + 0.049f * std::cos(11 * t)};
    arm(mate, s, wrist, {0.83f * s, -0.59f, -0.63f}, {0, 0.03f, 0.02f}, rise, ending == SALUTE ? 0.095f : 0.94f,
        -0.57f, 0.052f);
}

void Celebration::embrace(std::vector<ActorRecord>& actors) const {
    if (scorer < 0 || scorer >= int(actors.size())) return;
    ActorRecord& hero = actors[size_t(scorer)];
    for (float side : {1.0f, -1.0f}) {
        // Without a buddy on this side, the solo pose of the arm fades out between 2.01 and 2.69
        // s.
        float w = 1 - sstep(2.01f, 2.69f, time);
        int mate = -1;
        // The exact comparison works because a buddy's side is only ever set to +1 or −1.
        for (int b : buddies)
            if (b >= 0 && b < int(trajectories.size()) && b < int(actors.size()) && trajectories[size_t(b)].side == side)
                mate = b;
        if (mate < 0) {
            signature(hero, side, w);
            continue;
        }
        const CelebrationPath& path = trajectories[size_t(mate)];
        const float lambda = time - path.arrival;
        const float receive = sstep(-0.78f, -0.23f, lambda);
        // Keeps the style arm in force while the hug blends in over it, so the arm does not sink
        // back to the locomotion pose in between. At receive = 1 the hug covers it fully.
        w = std::max(w, receive);
        signature(hero, side, w);
        // The same moment at which receive starts to rise; earlier the buddy is still running and
        // keeps his arms.
        if (lambda > -0.78f) {
            wrap_pair(hero, actors[size_t(mate)], path, lambda, receive);
            club_gesture(actors[size_t(mate)], path);
        }
    }
}

}  // namespace zarvo
