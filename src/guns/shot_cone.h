#pragma once
// Where a shot lands on the range's paper target: a cone that opens with each round of a burst (the muzzle
// climbs) and closes again once the gun rests. Distances are in target radii: the outer ring's edge is 1.

#include "guns/gun_table.h"
#include "platform/providers.h"

namespace fireline {

struct ShotCone {
    float heat = 0;         // what the burst has added to the cone so far
    double last_shot = -1;  // game time of the last shot; < 0 before the first
};

struct Hole {
    float x = 0, y = 0;  // from the target's centre, y up
    int score = 0;       // 10 in the middle ring down to 6 in the outer one, 0 off the rings
    double time = 0;     // game time of the shot
};

// The gun cannot settle within a burst: the cone closes only from this long after a shot.
inline constexpr double kSettleSeconds = 0.15;
// The cone never opens wider than this (the paper's whole sheet).
inline constexpr float kMaxHeat = 1.2f;

// One shot at game time `now`: closes the cone for the rest since the last shot, draws the hole from `random`
// (three draws), then opens the cone by the gun's climb.
Hole next_hole(const GunRow& gun, ShotCone& cone, double now, platform::Random& random);

// The current cone radius at `now` without firing (what the scope's ring shows).
float cone_radius(const GunRow& gun, const ShotCone& cone, double now);

// With jams on, what a round leaves (one draw): 0 nothing, 1 a round failed to feed, 2 a case stuck in the port;
// a stoppage at the gun's jam rate, each kind half of them.
int stoppage_after(const GunRow& gun, platform::Random& random);

// Rings: five of 0.2 each, 10 inside to 6 outside; 0 off the paper's rings.
int ring_score(float x, float y);

}  // namespace fireline
