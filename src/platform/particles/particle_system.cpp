#include "platform/particles/particle_system.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/registry.h"
#include "platform/world.h"

namespace platform {

namespace {

constexpr std::size_t kParticleLimit = 100000;  // guards against a typo in content reserving gigabytes
constexpr double kMinDuration = 0.01;
constexpr float kMinLifetime = 1e-4f;

std::uint64_t name_hash(std::string_view s) {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a: stable across compilers, unlike std::hash
    for (char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

Color lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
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
    ParticleBurst b;
    b.time = time == j.end() ? 0.f : time->get<float>();
    b.count = static_cast<int>(count->get<double>());
    if (b.count < 0 || b.time < 0) throw FieldError("a burst's time and count cannot be negative");
    v = b;
}

json FieldCodec<ParticleBurst, void>::write(const ParticleBurst& v) { return {{"time", v.time}, {"count", v.count}}; }

// ---------------------------------------------------------------- random

void ParticleRandom::seed(std::uint64_t s) {
    state_ = 0;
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
    if (!seeded_) {
        // Seeded on first use, so fields set after the component was added still count.
        rng_.seed(seed ? static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)) : name_hash(object().name()));
        seeded_ = true;
    }
    return rng_;
}

std::size_t ParticleSystem::capacity() const {
    return static_cast<std::size_t>(std::clamp<long long>(maxParticles, 0, static_cast<long long>(kParticleLimit)));
}

void ParticleSystem::play() {
    if (playing_) return;
    playing_ = true;
    cycle_time_ = 0;
    rate_carry_ = 0;
}

void ParticleSystem::stop() { playing_ = false; }

void ParticleSystem::clear() { live_.clear(); }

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
    for (Particle& p : live_) {
        p.position = Vec3(m * glm::vec4(p.position, 1));
        p.velocity = l * p.velocity;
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
    if (live_.capacity() < cap) live_.reserve(cap);
    const glm::mat3 linear(to_sim);
    const bool box = shapeBox.x != 0 || shapeBox.y != 0;
    ParticleRandom& r = rng();
    for (int k = 0; k < n && live_.size() < cap; ++k) {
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
        live_.push_back(p);
        ++emitted_;
    }
}

void ParticleSystem::simulate(float dt, const Vec3& gravity_sim) {
    const float keep = drag > 0 ? std::exp(-drag * dt) : 1.f;
    const Vec3 dv = gravity_sim * dt;
    const Color c0 = startColor, c1 = endColor;
    const float s0 = sizeOverLife.x, s1 = sizeOverLife.y;
    for (std::size_t i = 0; i < live_.size();) {
        Particle& p = live_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // Order does not matter for drawing; swapping keeps removal O(1).
            p = live_.back();
            live_.pop_back();
            continue;
        }
        p.velocity = (p.velocity + dv) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.angular_velocity * dt;
        const float t = p.age / p.lifetime;
        p.color = lerp(c0, c1, t);
        p.size = p.start_size * (s0 + (s1 - s0) * t);
        ++i;
    }
}

void ParticleSystem::run_cycle(double dt, const Mat4& to_sim) {
    const double length = std::max(kMinDuration, static_cast<double>(finite_or(duration, 1)));
    const double rate = std::max(0.0, static_cast<double>(finite_or(rateOverTime, 0)));
    double left = dt;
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
        if (n > 0) spawn(static_cast<int>(std::min<long long>(n, kParticleLimit)), to_sim);
        left -= span;
        cycle_time_ = t1;
        if (cycle_time_ >= length) {
            ++wraps;
            cycle_time_ = 0;
            if (!looping) playing_ = false;
        }
    }
}

void ParticleSystem::advance(double game_dt, double) {
    if (!playing_ && live_.empty()) {
        // Nothing to move and nothing to emit: only the space the next particles live in follows the setting.
        live_in_world_ = simulateInWorld;
        return;
    }
    const Mat4 world = object().world_matrix();
    sync_space(world);
    Vec3 down{0, -finite_or(gravity, 0), 0};
    if (!simulateInWorld && down.y != 0) {
        // Gravity pulls down in the world whatever the object's rotation.
        const glm::mat3 l(world);
        down = std::abs(glm::determinant(l)) > 1e-12f ? glm::inverse(l) * down : Vec3(0);
    }
    const auto dt = static_cast<float>(std::max(0.0, game_dt));
    simulate(dt, down);
    run_cycle(dt, simulateInWorld ? world : Mat4(1));
}

const std::vector<Particle>& ParticleSystem::particles() const {
    if (live_in_world_) return live_;
    const Mat4 m = object().world_matrix();
    const glm::mat3 l(m);
    if (view_.capacity() < live_.capacity()) view_.reserve(live_.capacity());
    view_.assign(live_.begin(), live_.end());
    for (Particle& p : view_) {
        p.position = Vec3(m * glm::vec4(p.position, 1));
        p.velocity = l * p.velocity;
    }
    return view_;
}

void ParticleSystem::snapshot(nlohmann::json& out) const {
    out["particles"] = {{"alive", live_.size()}, {"emitted", emitted_}, {"playing", playing_}};
}

}  // namespace platform
