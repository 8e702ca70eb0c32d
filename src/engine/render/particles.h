#pragma once
// Particle emitters simulated on the CPU and drawn as one instanced draw each (rain,
// spray). `amount` particles are emitted evenly over each `lifetime`, from a box around
// the emitter, into a cone around `direction`, and fall under constant gravity. The
// emitter advances in process(), once per frame of its tree.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/math3d.h"
#include "base/random.h"
#include "engine/render/mesh.h"
#include "engine/render/node3d.h"

namespace zarvo {

class Material;

class CpuParticles3D : public Node3D {
  public:
    explicit CpuParticles3D(std::string name = "Particles");

    int amount = 8;                        // particles alive at once while emitting
    float lifetime = 1.0f;                 // seconds each particle lives
    float preprocess = 0.0f;               // seconds simulated before the first frame
    Vec3 emission_box_extents{1, 1, 1};    // half-extents of the emission box, emitter space
    Vec3 direction{1, 0, 0};               // of the initial velocity, emitter space
    float spread = 45.0f;                  // degrees from `direction`, 0..180
    float initial_velocity_min = 0.0f;     // m/s
    float initial_velocity_max = 0.0f;
    Vec3 gravity{0, -9.8f, 0};             // m/s², world space
    bool local_coords = false;             // particles move with the emitter (else they stay where emitted)
    bool emitting = true;                  // new particles are emitted (the living ones live on)
    std::shared_ptr<Mesh> mesh;            // drawn for each particle
    std::shared_ptr<Material> material_override;
    uint32_t layers = 1;
    bool cast_shadow = false;

    void process(double dt) override { advance(static_cast<float>(dt)); }
    // Moves the simulation on by dt seconds (the first call also runs the pre-simulation).
    void advance(float dt);
    // Drops every particle and starts emitting from the beginning (pre-simulation included).
    void restart();
    // Seeds the emitter's own generator (the same seed gives the same particles).
    void set_seed(uint64_t seed) { rng_.seed(seed); }

    int alive_count() const { return alive_; }
    // The instances to draw, the living particles first: in the emitter's space with
    // local coordinates, else in world space.
    const MultiMesh& batch() const { return *batch_; }
    // Bounds of the living particles' meshes, in the space of batch().
    const Aabb& bounds() const { return bounds_; }

  private:
    struct Particle {
        Vec3 position, velocity;
        float age = 0;
        bool alive = false;
    };
    void step(float dt, const Transform& emitter);
    void spawn(Particle& p, float age, const Transform& emitter);
    void publish();

    std::vector<Particle> particles_;
    std::shared_ptr<MultiMesh> batch_;
    double clock_ = 0;  // emitter time, seconds
    bool started_ = false;
    int alive_ = 0;
    Aabb bounds_;
    Rng rng_;
};

}  // namespace zarvo
