#pragma once
// CPU particles on game time: emitted from a circle or box around the object, moved by speed, gravity and drag,
// coloured and sized over their life. Each system draws from its own seeded generator so runs repeat exactly.

#include <cstdint>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/res/assets.h"

namespace platform {

template <class T>
class Describe;
class FieldContext;
template <class T, class Enable>
struct FieldCodec;

struct ParticleBurst {
    float time = 0;  // seconds into each cycle
    int count = 0;
};

template <>
struct FieldCodec<ParticleBurst, void> {
    static void read(const nlohmann::json& j, ParticleBurst& v, FieldContext&);
    static nlohmann::json write(const ParticleBurst& v);
};

struct Particle {
    Vec3 position;                        // world space in particles()
    Vec3 velocity;                        // units/s, in the simulation space
    float size, rotation, age, lifetime;  // rotation in degrees
    Color color;
    float start_size, angular_velocity;  // degrees/s
};

// PCG32: small, fast and the same on every standard library (std distributions are not).
class ParticleRandom {
public:
    void seed(std::uint64_t s);
    std::uint32_t next();
    // Uniform in [0, 1).
    float value() { return static_cast<float>(next() >> 8) * (1.f / 16777216.f); }
    float range(float a, float b) { return a + (b - a) * value(); }

private:
    std::uint64_t state_ = 0, inc_ = 1;
};

class ParticleSystem : public Component {
public:
    bool playOnAwake = true;
    bool looping = true;
    float duration = 5;       // seconds of one emission cycle
    float rateOverTime = 10;  // particles per second while playing
    std::vector<ParticleBurst> bursts;
    int maxParticles = 1000;
    Vec2 startLifetime{5, 5};  // each range is [min, max]
    Vec2 startSpeed{5, 5};
    Vec2 startSize{1, 1};
    Vec2 startRotation{0, 0};    // degrees
    Vec2 angularVelocity{0, 0};  // degrees/s
    Vec2 angle{0, 360};          // emission direction in the object's local space, degrees, 0 = +x
    float shapeRadius = 0;       // emit from a disc of this radius ...
    Vec2 shapeBox{0, 0};         // ... or, when non-zero, from a box centred on the object
    float gravity = 0;           // world units/s^2 downward; negative rises
    float drag = 0;              // fraction of speed lost per second (exponential)
    Color startColor;
    Color endColor;
    Vec2 sizeOverLife{1, 1};  // multipliers at birth and at death
    SpriteRef sprite;
    int sortingOrder = 0;
    bool simulateInWorld = false;  // true: particles stay where they were emitted when the object moves
    int seed = 0;                  // 0: taken from the object's name

    static void describe(Describe<ParticleSystem>& d);

    void play();
    // Stops emitting; live particles finish their lives.
    void stop();
    void clear();
    void emit(int n);
    bool is_playing() const { return playing_; }
    std::size_t alive() const { return count_; }
    std::uint64_t emitted() const { return emitted_; }
    void set_start_size(float size) { startSize = {size, size}; }
    void set_start_size(float min, float max) { startSize = {min, max}; }
    // Live particles with world-space positions.
    const std::vector<Particle>& particles() const;

    void on_enable() override;
    void on_disable() override;
    void advance(double game_dt, double real_dt) override;
    void snapshot(nlohmann::json& out) const override;

private:
    void Play() { play(); }
    void Stop() { stop(); }
    void Emit(int n) { emit(n); }

    ParticleRandom& rng();
    std::size_t capacity() const;
    // to_sim: from the object's local space into the space particles are simulated in.
    void sync_space(const Mat4& world);
    void spawn(int n, const Mat4& to_sim);
    void simulate(float dt, const Vec3& gravity_sim);
    // Moves the emission cycle on by dt; how many particles it emits meanwhile.
    long long run_cycle(double dt);

    // Live particles in blocks of kLanes, field by field, so the per-frame step runs in vector registers; lanes
    // past count_ hold harmless values. Particle i is lane i % kLanes of block i / kLanes.
    static constexpr std::size_t kLanes = 8;
    struct Block {
        float px[kLanes], py[kLanes], pz[kLanes], vx[kLanes], vy[kLanes], vz[kLanes];
        float size[kLanes], rotation[kLanes], age[kLanes], lifetime[kLanes];
        float r[kLanes], g[kLanes], b[kLanes], a[kLanes], start_size[kLanes], angular_velocity[kLanes];
    };
    Particle get(std::size_t i) const;
    void set(std::size_t i, const Particle& p);
    void push(const Particle& p);
    void pop_into(std::size_t i);  // the last particle takes slot i

    std::vector<Block> live_;  // positions in world or local space, as simulated
    std::size_t count_ = 0;
    // Colour and size follow from the age, so the step leaves them out: the first simulated_ particles have
    // been stepped and take them from fade_, the fade of their last step, when they are read; the rest, emitted
    // since, still have the colour and size they were born with in their lanes.
    struct Fade {
        float r0, g0, b0, a0, dr, dg, db, da, s0, ds;
    };
    Fade fade_{};
    std::size_t simulated_ = 0;
    mutable std::vector<Particle> view_;  // world-space copy for particles()
    ParticleRandom rng_;
    bool seeded_ = false;
    bool live_in_world_ = false;  // the space live_ is in; follows simulateInWorld
    bool playing_ = false;
    double cycle_time_ = 0;
    double rate_carry_ = 0;
    std::uint64_t emitted_ = 0;
};

}  // namespace platform
