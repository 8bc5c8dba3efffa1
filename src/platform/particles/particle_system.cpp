#include "platform/particles/particle_system.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/registry.h"
#include "platform/world.h"

namespace platform {

namespace {

constexpr std::size_t kParticleLimit = 100000;  // guards against a typo in content reserving gigabytes
// Keeps a cycle's length above zero when content gives a zero or negative duration.
constexpr double kMinDuration = 0.01;
// Lifetime is a divisor in simulate, so it must stay above zero.
constexpr float kMinLifetime = 1e-4f;

std::uint64_t name_hash(std::string_view s) {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a: stable across compilers, unlike std::hash
    for (char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

// ---------------------------------------------------------------- bursts in content

void FieldCodec<ParticleBurst, void>::read(const json& j, ParticleBurst& v, FieldContext&) {
    if (!j.is_object()) throw FieldError("a burst is {\"time\": seconds, \"count\": n}");
    auto count = j.find("count");
    if (count == j.end() || !count->is_number()) throw FieldError("a burst needs a numeric \"count\"");
    auto time = j.find("time");
    if (time != j.end() && !time->is_number()) throw FieldError("a burst's \"time\" must be a number");
    // Filled in a local first, so v keeps its old value when a check throws.
    ParticleBurst b;
    b.time = time == j.end() ? 0.f : time->get<float>();
    // Fractions are cut toward zero: 2.7 becomes 2, and -0.5 becomes 0 and passes the check below.
    b.count = static_cast<int>(count->get<double>());
    if (b.count < 0 || b.time < 0) throw FieldError("a burst's time and count cannot be negative");
    v = b;
}

json FieldCodec<ParticleBurst, void>::write(const ParticleBurst& v) { return {{"time", v.time}, {"count", v.count}}; }

// ---------------------------------------------------------------- random

void ParticleRandom::seed(std::uint64_t s) {
    state_ = 0;
    // The increment must be odd for the generator to reach its full period: s = 3 gives 7. The
    // shift drops the top bit of s, which still counts through the state added below.
    inc_ = (s << 1u) | 1u;
    next();
    state_ += s ^ 0x853c49e6748fea9bull;
    next();
}

std::uint32_t ParticleRandom::next() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ull + inc_;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    // Rotates right by the old state's top five bits, 0 to 31. The mask turns a left shift of 32,
    // undefined when rot is 0, into a shift of 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

// ---------------------------------------------------------------- the system

void ParticleSystem::describe(Describe<ParticleSystem>& d) {
    d.field("playOnAwake", &ParticleSystem::playOnAwake);
    d.field("looping", &ParticleSystem::looping);
    d.field("duration", &ParticleSystem::duration);
    d.field("rateOverTime", &ParticleSystem::rateOverTime);
    d.field("bursts", &ParticleSystem::bursts);
    d.field("maxParticles", &ParticleSystem::maxParticles);
    d.field("startLifetime", &ParticleSystem::startLifetime);
    d.field("startSpeed", &ParticleSystem::startSpeed);
    d.field("startSize", &ParticleSystem::startSize);
    d.field("startRotation", &ParticleSystem::startRotation);
    d.field("angularVelocity", &ParticleSystem::angularVelocity);
    d.field("angle", &ParticleSystem::angle);
    d.field("shapeRadius", &ParticleSystem::shapeRadius);
    d.field("shapeBox", &ParticleSystem::shapeBox);
    d.field("gravity", &ParticleSystem::gravity);
    d.field("drag", &ParticleSystem::drag);
    d.field("startColor", &ParticleSystem::startColor);
    d.field("endColor", &ParticleSystem::endColor);
    d.field("sizeOverLife", &ParticleSystem::sizeOverLife);
    d.field("sprite", &ParticleSystem::sprite);
    d.field("sortingOrder", &ParticleSystem::sortingOrder);
    d.field("simulateInWorld", &ParticleSystem::simulateInWorld);
    d.field("seed", &ParticleSystem::seed);
    d.method("Play", &ParticleSystem::Play);
    d.method("Stop", &ParticleSystem::Stop);
    d.method("Emit", &ParticleSystem::Emit);
}
FIRELINE_COMPONENT(ParticleSystem)

ParticleRandom& ParticleSystem::rng() {
    // Seeding happens once: a later change of seed or name has no effect, and stopping, clearing
    // or replaying carries the sequence on instead of restarting it.
    if (!seeded_) {
        // Seeded on first use, so fields set after the component was added still count.
        rng_.seed(seed ? static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)) : name_hash(object().name()));
        seeded_ = true;
    }
    return rng_;
}

std::size_t ParticleSystem::capacity() const {
    // A negative maxParticles counts as 0, so nothing is spawned.
    return static_cast<std::size_t>(std::clamp<long long>(maxParticles, 0, static_cast<long long>(kParticleLimit)));
}

void ParticleSystem::play() {
    // Playing again while already playing must not rewind the cycle, or bursts at time 0 would
    // fire twice.
    if (playing_) return;
    playing_ = true;
    cycle_time_ = 0;
    rate_carry_ = 0;
}

void ParticleSystem::stop() { playing_ = false; }

void ParticleSystem::clear() {
    live_.clear();
    count_ = 0;
    simulated_ = 0;
}

namespace {

// What a lane past the last particle holds: finite, and never slowed by ever smaller numbers.
Particle idle_lane() {
    Particle p{};
    p.lifetime = 1;
    return p;
}

}  // namespace

Particle ParticleSystem::get(std::size_t i) const {
    const Block& q = live_[i / kLanes];
    const std::size_t k = i % kLanes;
    Particle p;
    p.position = {q.px[k], q.py[k], q.pz[k]};
    p.velocity = {q.vx[k], q.vy[k], q.vz[k]};
    p.size = q.size[k], p.rotation = q.rotation[k], p.age = q.age[k], p.lifetime = q.lifetime[k];
    p.color = {q.r[k], q.g[k], q.b[k], q.a[k]};
    p.start_size = q.start_size[k], p.angular_velocity = q.angular_velocity[k];
    return p;
}

void ParticleSystem::set(std::size_t i, const Particle& p) {
    Block& q = live_[i / kLanes];
    const std::size_t k = i % kLanes;
    q.px[k] = p.position.x, q.py[k] = p.position.y, q.pz[k] = p.position.z;
    q.vx[k] = p.velocity.x, q.vy[k] = p.velocity.y, q.vz[k] = p.velocity.z;
    q.size[k] = p.size, q.rotation[k] = p.rotation, q.age[k] = p.age, q.lifetime[k] = p.lifetime;
    q.r[k] = p.color.r, q.g[k] = p.color.g, q.b[k] = p.color.b, q.a[k] = p.color.a;
    q.start_size[k] = p.start_size, q.angular_velocity[k] = p.angular_velocity;
}

void ParticleSystem::push(const Particle& p) {
    if (count_ % kLanes == 0) {
        live_.emplace_back();
        for (std::size_t k = 0; k < kLanes; ++k) set(count_ + k, idle_lane());
    }
    set(count_++, p);
}

void ParticleSystem::pop_into(std::size_t i) {
    const std::size_t last = --count_;
    if (i != last) set(i, get(last));
    set(last, idle_lane());
    if (count_ % kLanes == 0) live_.pop_back();
}

// Works whether or not the system is playing, and leaves the cycle's clock and carry alone.
void ParticleSystem::emit(int n) {
    if (n <= 0) return;
    const Mat4 world = object().world_matrix();
    sync_space(world);
    spawn(n, live_in_world_ ? world : Mat4(1));
}

void ParticleSystem::sync_space(const Mat4& world) {
    if (simulateInWorld == live_in_world_) return;
    // The space changed under live particles: move them over so nothing jumps.
    const Mat4 m = simulateInWorld ? world : glm::inverse(world);
    const glm::mat3 l(m);
    for (std::size_t i = 0; i < count_; ++i) {
        Particle p = get(i);
        p.position = Vec3(m * glm::vec4(p.position, 1));
        p.velocity = l * p.velocity;
        set(i, p);
    }
    live_in_world_ = simulateInWorld;
}

void ParticleSystem::on_enable() {
    if (playOnAwake) play();
}

void ParticleSystem::on_disable() {
    stop();
    clear();
}

void ParticleSystem::spawn(int n, const Mat4& to_sim) {
    const std::size_t cap = capacity();
    if (live_.capacity() * kLanes < cap) live_.reserve((cap + kLanes - 1) / kLanes);
    const glm::mat3 linear(to_sim);
    const bool box = shapeBox.x != 0 || shapeBox.y != 0;
    ParticleRandom& r = rng();
    for (int k = 0; k < n && count_ < cap; ++k) {
        Vec2 offset{0, 0};
        if (box) {
            offset = {(r.value() - 0.5f) * shapeBox.x, (r.value() - 0.5f) * shapeBox.y};
        } else if (shapeRadius > 0) {
            // sqrt keeps the disc evenly filled instead of crowding the centre.
            const float rad = shapeRadius * std::sqrt(r.value());
            const float a = r.value() * 2 * std::numbers::pi_v<float>;
            offset = {rad * std::cos(a), rad * std::sin(a)};
        }
        const float dir = glm::radians(r.range(angle.x, angle.y));
        const float speed = r.range(startSpeed.x, startSpeed.y);
        Particle p;
        p.position = Vec3(to_sim * glm::vec4(offset, 0, 1));
        p.velocity = linear * (Vec3(std::cos(dir), std::sin(dir), 0) * speed);
        p.lifetime = std::max(kMinLifetime, finite_or(r.range(startLifetime.x, startLifetime.y), kMinLifetime));
        p.start_size = r.range(startSize.x, startSize.y);
        p.size = p.start_size * sizeOverLife.x;
        p.rotation = r.range(startRotation.x, startRotation.y);
        p.angular_velocity = r.range(angularVelocity.x, angularVelocity.y);
        p.age = 0;
        p.color = startColor;
        push(p);
        ++emitted_;
    }
}

void ParticleSystem::simulate(float dt, const Vec3& gravity_sim) {
    const float keep = drag > 0 ? std::exp(-drag * dt) : 1.f;
    const Vec3 dv = gravity_sim * dt;
    const float dvx = dv.x, dvy = dv.y, dvz = dv.z;
    // The same operations in the same order as one particle at a time, lane by lane (locals, so the compiler
    // knows no store below changes them).
    const float r0 = startColor.r, g0 = startColor.g, b0 = startColor.b, a0 = startColor.a;
    fade_ = {r0,
             g0,
             b0,
             a0,
             endColor.r - r0,
             endColor.g - g0,
             endColor.b - b0,
             endColor.a - a0,
             sizeOverLife.x,
             sizeOverLife.y - sizeOverLife.x};
    for (Block& q : live_) {
        for (std::size_t k = 0; k < kLanes; ++k) {
            q.age[k] += dt;
            q.vx[k] = (q.vx[k] + dvx) * keep;
            q.vy[k] = (q.vy[k] + dvy) * keep;
            q.vz[k] = (q.vz[k] + dvz) * keep;
            q.px[k] += q.vx[k] * dt;
            q.py[k] += q.vy[k] * dt;
            q.pz[k] += q.vz[k] * dt;
            q.rotation[k] += q.angular_velocity[k] * dt;
        }
    }
    // The dead go after the step, as they went during it one at a time: the last particle takes the place. A
    // full block with none dead is passed over whole.
    for (std::size_t i = 0; i < count_;) {
        const Block& q = live_[i / kLanes];
        if (i % kLanes == 0 && i + kLanes <= count_) {
            unsigned dead = 0;  // counted, not or-ed as bools: both compilers vectorise this form
            for (std::size_t k = 0; k < kLanes; ++k) dead += q.age[k] >= q.lifetime[k];
            if (dead == 0) {
                i += kLanes;
                continue;
            }
        }
        if (q.age[i % kLanes] >= q.lifetime[i % kLanes]) pop_into(i);
        else ++i;
    }
    simulated_ = count_;
}

long long ParticleSystem::run_cycle(double dt) {
    const double length = std::max(kMinDuration, static_cast<double>(finite_or(duration, 1)));
    const double rate = std::max(0.0, static_cast<double>(finite_or(rateOverTime, 0)));
    double left = dt;
    long long due = 0;
    // A long hitch over a short looping cycle is cut short rather than spinning; maxParticles caps it anyway.
    for (int wraps = 0; playing_ && left > 0 && wraps < 64;) {
        const double t0 = cycle_time_;
        const double span = std::min(left, length - t0);
        const double t1 = t0 + span;
        rate_carry_ += rate * span;
        const double whole = std::floor(rate_carry_);
        rate_carry_ -= whole;
        long long n = static_cast<long long>(std::min(whole, static_cast<double>(kParticleLimit)));
        for (const ParticleBurst& b : bursts)
            if (b.time >= t0 && b.time < t1) n += b.count;
        // What each wrap would have spawned in turn, spawned together: the same particles in the same order,
        // since no system holds more than kParticleLimit.
        if (n > 0) due = std::min(due + std::min<long long>(n, kParticleLimit), static_cast<long long>(kParticleLimit));
        left -= span;
        cycle_time_ = t1;
        if (cycle_time_ >= length) {
            ++wraps;
            cycle_time_ = 0;
            if (!looping) playing_ = false;
        }
    }
    return due;
}

void ParticleSystem::advance(double game_dt, double) {
    if (!playing_ && count_ == 0) {
        // Nothing to move and nothing to emit: only the space the next particles live in follows the setting.
        live_in_world_ = simulateInWorld;
        return;
    }
    // The object's matrix only when something below needs it: most frames a world-space system neither changes
    // space nor emits, and its object moves with the gun every frame.
    Mat4 world;
    bool have_world = false;
    const auto world_now = [&]() -> const Mat4& {
        if (!have_world) world = object().world_matrix(), have_world = true;
        return world;
    };
    if (simulateInWorld != live_in_world_) sync_space(world_now());
    Vec3 down{0, -finite_or(gravity, 0), 0};
    if (!simulateInWorld && down.y != 0) {
        // Gravity pulls down in the world whatever the object's rotation.
        const glm::mat3 l(world_now());
        down = std::abs(glm::determinant(l)) > 1e-12f ? glm::inverse(l) * down : Vec3(0);
    }
    const auto dt = static_cast<float>(std::max(0.0, game_dt));
    simulate(dt, down);
    if (const long long n = run_cycle(dt); n > 0) spawn(static_cast<int>(n), simulateInWorld ? world_now() : Mat4(1));
}

const std::vector<Particle>& ParticleSystem::particles() const {
    view_.clear();
    if (view_.capacity() < live_.capacity() * kLanes) view_.reserve(live_.capacity() * kLanes);
    for (std::size_t i = 0; i < count_; ++i) {
        Particle p = get(i);
        if (i < simulated_) {
            // As the step worked them out one particle at a time, with the fade of that step.
            const Fade& f = fade_;
            const float t = p.age / p.lifetime;
            p.color = {f.r0 + f.dr * t, f.g0 + f.dg * t, f.b0 + f.db * t, f.a0 + f.da * t};
            p.size = p.start_size * (f.s0 + f.ds * t);
        }
        view_.push_back(p);
    }
    if (live_in_world_) return view_;
    const Mat4 m = object().world_matrix();
    const glm::mat3 l(m);
    for (Particle& p : view_) {
        p.position = Vec3(m * glm::vec4(p.position, 1));
        p.velocity = l * p.velocity;
    }
    return view_;
}

void ParticleSystem::snapshot(nlohmann::json& out) const {
    out["particles"] = {{"alive", count_}, {"emitted", emitted_}, {"playing", playing_}};
}

}  // namespace platform
