/*
 * Simulates a fixed pool of particle slots and packs the living ones into a MultiMesh. advance()
 * reads the emitter's global transform once, runs the pre-simulation on its first call, then does
 * one step() and a publish(). step() moves the living, retires the old and lets spawn() refill
 * slots by the emitter clock.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>

namespace zarvo {

namespace {
// The pre-simulation runs in steps of at most this (seconds).
constexpr float PREPROCESS_STEP = 1.0f / 30.0f;
}  // namespace

CpuParticles3D::CpuParticles3D(std::string name) : Node3D(std::move(name)), batch_(std::make_shared<MultiMesh>()) {}

// Clearing started_ makes the next advance() pre-simulate again. The generator runs on from its
// current state, so repeating a run also takes set_seed().
void CpuParticles3D::restart() {
    particles_.clear();
    clock_ = 0;
    started_ = false;
    alive_ = 0;
}

void CpuParticles3D::spawn(Particle& p, float age, const Transform& emitter) {
    // The order of random draws (x, y, z, cone, turn, speed) decides what a seed produces;
    // reordering them changes every seeded effect.
    const Vec3 e = emission_box_extents;
    const Vec3 local{e.x * static_cast<float>(rng_.randf_range(-1, 1)), e.y * static_cast<float>(rng_.randf_range(-1, 1)),
                     e.z * static_cast<float>(rng_.randf_range(-1, 1))};
    // A direction in the cone: the cosine from the axis uniform over the cap, any turn around it.
    const Vec3 axis = length(direction) > 1e-6f ? normalized(direction) : Vec3{1, 0, 0};
    // A spread of 45 gives a cap of about 0.707; 0 leaves just the axis and 180 covers the whole
    // sphere.
    const float cap = std::cos(clampf(spread, 0, 180) * PI / 180.0f);
    const float c = static_cast<float>(rng_.randf_range(cap, 1.0));
    const float s = std::sqrt(std::max(0.0f, 1 - c * c));
    const float turn = static_cast<float>(rng_.randf_range(0, 2 * PI));
    // The helper must not be parallel to the axis, or the cross product below would vanish.
    const Vec3 helper = std::fabs(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    const Vec3 u = normalized(cross(axis, helper)), v = cross(axis, u);
    const Vec3 dir = axis * c + u * (s * std::cos(turn)) + v * (s * std::sin(turn));
    const float lo = std::min(initial_velocity_min, initial_velocity_max);
    const float hi = std::max(initial_velocity_min, initial_velocity_max);
    const float speed = static_cast<float>(rng_.randf_range(lo, hi));
    Vec3 g = gravity;
    if (local_coords) {
        p.position = local;
        p.velocity = dir * speed;
        g = emitter.basis.inverse() * gravity;
    } else {
        p.position = emitter.xform(local);
        p.velocity = emitter.basis * dir * speed;
    }
    // Emitted `age` seconds ago: where it is by now.
    p.position += p.velocity * age + g * (0.5f * age * age);
    // Velocity comes after position, whose formula needs the launch velocity.
    p.velocity += g * age;
    p.age = age;
    p.alive = true;
}

void CpuParticles3D::step(float dt, const Transform& emitter) {
    const int n = std::max(amount, 0);
    if (static_cast<int>(particles_.size()) != n) particles_.resize(static_cast<size_t>(n));
    // The negated test also turns away NaN.
    if (n == 0 || !(dt > 0)) return;
    const float life = std::max(lifetime, 1e-3f);
    const Vec3 g = local_coords ? emitter.basis.inverse() * gravity : gravity;
    const double t0 = clock_, t1 = clock_ + dt;
    for (int i = 0; i < n; ++i) {
        Particle& p = particles_[static_cast<size_t>(i)];
        // Moving comes before spawning, since spawn() already carries a new particle to the end of
        // the step.
        if (p.alive) {
            p.position += p.velocity * dt + g * (0.5f * dt * dt);
            p.velocity += g * dt;
            p.age += dt;
            // Float sums of steps land a hair short of the lifetime: allow for it.
            if (p.age >= life - 1e-5f) p.alive = false;
        }
        // Particle i leaves the emitter at i / n of every lifetime; the latest such moment in [t0, t1).
        const double phase = life * static_cast<double>(i) / n;
        // With life 1 and n 4, particle 1 has phase 0.25. A step from 1.2 to 1.3 gives k =
        // ceil(1.05) - 1 = 1, so it left at 1.25 and spawns with age 0.05.
        const double k = std::ceil((t1 - phase) / life) - 1;
        const double at = phase + k * life;
        if (emitting && at >= t0 && at < t1) spawn(p, static_cast<float>(t1 - at), emitter);
    }
    clock_ = t1;
}

void CpuParticles3D::advance(float dt) {
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    const Transform emitter = global_transform();
    if (!started_) {
        started_ = true;
        for (float left = std::max(preprocess, 0.0f); left > 0; left -= PREPROCESS_STEP)
            step(std::min(left, PREPROCESS_STEP), emitter);
    }
    step(dt, emitter);
    publish();
}

void CpuParticles3D::publish() {
    MultiMesh& mm = *batch_;
    if (mm.mesh != mesh) mm.mesh = mesh;
    if (mm.instance_count() != particles_.size()) mm.set_instance_count(particles_.size());
    alive_ = 0;
    bounds_ = Aabb{};
    for (const Particle& p : particles_) {
        if (!p.alive) continue;
        // Living particles fill the front without gaps, so the visible count alone hides the rest.
        mm.set_transform(static_cast<size_t>(alive_++), Transform{Basis{}, p.position});
        bounds_.expand(p.position);
    }
    mm.visible_instance_count = alive_;
    // Particles are only translated, so the boxes add: centres from -2 to 3 and a mesh from -0.5
    // to 0.5 give -2.5 to 3.5.
    if (alive_ > 0 && mesh && !mesh->bounds().empty()) {
        bounds_.min += mesh->bounds().min;
        bounds_.max += mesh->bounds().max;
    }
}

}  // namespace zarvo
