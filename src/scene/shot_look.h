#pragma once
// How a shot looks, by the gun's cartridge (the gun table's muzzle energy): the muzzle flash's length on screen,
// the muzzle smoke a burst builds up, and a small kick of the view per shot. The view's kick is off with the
// "Steady view" switch (settings entry 13); nothing here lights the whole screen.

#include "platform/math.h"
#include "platform/registry.h"

namespace platform {
class GameObject;
class World;
}  // namespace platform

namespace fireline {

struct GunRow;

// A cartridge's weight against a 7.62x51 mm round (3300 J), for flash, smoke and kick.
float shot_weight(int muzzle_energy_j);
// The flash sprite's full width on screen as a share of the view's height (its flame is the right half).
float flash_width_share(int muzzle_energy_j);
// The view's kick per shot in pixels at 1080 px of height.
float kick_pixels(int muzzle_energy_j);

// Sizes the gun's flashes and smoke for its cartridge; called once the framing rule has scaled the gun.
void dress_shot_effects(platform::World& w, platform::GameObject& gun, const GunRow& row);

// On the gun view's controller: moves "Main Camera" by the kick and lets it settle back within about 0.1 s. The
// backdrop rides with the camera, so the gun and its smoke jump, never the wall.
class view_kick : public platform::Component {
public:
    static int energy_j;  // the gun on show's muzzle energy; 0: no gun

    static void describe(platform::Describe<view_kick>& d);
    void late_update() override;
    void on_disable() override;
    // One shot's kick, from the shot effects.
    static void shot(platform::World& w);
    platform::Vec2 offset() const { return offset_; }

private:
    void place();
    platform::Vec2 offset_{0, 0};  // pixels at 1080 px of height; x back from the muzzle, y up
    platform::Vec3 home_{0, 0, 0};
    bool homed_ = false;
};

}  // namespace fireline
