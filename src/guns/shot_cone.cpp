/*
 * Places shots in a cone whose radius is the gun's spread plus the heat in `ShotCone`. `next_hole`
 * stores the cooled heat, while `cone_radius` only reads it.
 */
#include "guns/shot_cone.h"

#include <algorithm>
#include <cmath>

namespace fireline {

namespace {

float rested_heat(const GunRow& gun, const ShotCone& cone, double now) {
    if (cone.last_shot < 0) return 0;
    const double rest = std::max(0.0, now - cone.last_shot - kSettleSeconds);
    return std::max(0.0f, cone.heat - gun.recovery * static_cast<float>(rest));
}

}  // namespace

float cone_radius(const GunRow& gun, const ShotCone& cone, double now) {
    return gun.spread + rested_heat(gun, cone, now);
}

int ring_score(float x, float y) {
    const float d = std::sqrt(x * x + y * y);
    if (d >= 1.0f) return 0;
    // At d = 0.5, 0.5 / 0.2 cuts to 2 and scores 8.
    return 10 - static_cast<int>(d / 0.2f);
}

// At a rate of 0.1, a draw under 0.05 gives 1, and from there to 0.1 gives 2. A rate of 0 draws
// nothing.
int stoppage_after(const GunRow& gun, platform::Random& random) {
    if (gun.jam_rate <= 0) return 0;
    const float u = random.value();
    if (u >= gun.jam_rate) return 0;
    return u < gun.jam_rate / 2 ? 1 : 2;
}

Hole next_hole(const GunRow& gun, ShotCone& cone, double now, platform::Random& random) {
    cone.heat = rested_heat(gun, cone, now);
    const float radius = gun.spread + cone.heat;
    // Uniform over the disc; the climb lifts the cone's centre and pulls it a little to one side.
    const float angle = random.range(0.0f, 6.2831853f);
    // The root spreads holes evenly by area; without it they would crowd the centre.
    const float r = radius * std::sqrt(random.value());
    const float drift = random.range(-0.25f, 0.25f) * cone.heat;
    Hole h;
    h.x = r * std::cos(angle) + drift;
    h.y = r * std::sin(angle) + 0.5f * cone.heat;
    h.score = ring_score(h.x, h.y);
    h.time = now;
    // Added after the hole is placed, so a rested gun's first round has only `spread`.
    cone.heat = std::min(kMaxHeat, cone.heat + gun.climb);
    cone.last_shot = now;
    return h;
}

}  // namespace fireline
