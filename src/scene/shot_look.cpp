#include "scene/shot_look.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "guns/gun_table.h"
#include "platform/object.h"
#include "platform/particles/particle_system.h"
#include "platform/render/camera.h"
#include "platform/world.h"
#include "scene/main_init.h"

namespace fireline {

using namespace platform;

int view_kick::energy_j = 0;

float shot_weight(int muzzle_energy_j) { return static_cast<float>(std::max(muzzle_energy_j, 1)) / 3300.0f; }

float flash_width_share(int muzzle_energy_j) {
    // Flame length goes about with the cube root of the powder burnt; a .50 is not six times a rifle's flash.
    return 0.30f * std::clamp(std::cbrt(shot_weight(muzzle_energy_j)), 0.75f, 1.5f);
}

float kick_pixels(int muzzle_energy_j) {
    return std::clamp(6.0f * std::sqrt(shot_weight(muzzle_energy_j)), 3.0f, 16.0f);
}

namespace {

void each_below(GameObject& o, const std::function<void(GameObject&)>& f) {
    f(o);
    for (std::size_t i = 0; i < o.child_count(); ++i) each_below(*o.child_at(i), f);
}

bool is_smoke(const ParticleSystem& ps) { return ps.sprite && ps.sprite->path == "weapons/common/smoke"; }

}  // namespace

void dress_shot_effects(World& w, GameObject& gun, const GunRow& row) {
    GameObject* cam_obj = w.find("Main Camera");
    const Camera* cam = cam_obj ? cam_obj->get<Camera>() : nullptr;
    if (!cam || cam->orthographicSize <= 0) return;
    const float sh = static_cast<float>(w.screen_height());
    const float px_per_world = sh / (2 * cam->orthographicSize);
    const float grow = std::clamp(std::cbrt(shot_weight(row.muzzle_energy_j)), 0.85f, 1.12f);
    each_below(gun, [&](GameObject& o) {
        auto* ps = o.get<ParticleSystem>();
        if (!ps) return;
        if (o.name() == "eff_pucaj") {
            // The flash's width on screen from the cartridge, whatever scale the template and the framing gave.
            const float local = ps->simulateInWorld ? 1.0f : std::abs(o.lossy_scale().x);
            const float now = 0.5f * (ps->startSize.x + ps->startSize.y) * local * px_per_world;
            if (now > 0) {
                const float k = flash_width_share(row.muzzle_energy_j) * sh / now;
                ps->startSize *= k;
            }
        } else if (is_smoke(*ps) && (o.name() != "smoke" || (o.parent() && o.parent()->name() == "eff_pucaj"))) {
            // The muzzle's puffs, not the barrel's haze: dense enough to read, a little bigger for a heavy round.
            // The software renderer blends every smoke pixel, so they grow by area no more than a quarter.
            ps->startSize *= grow;
            ps->startColor.a = std::clamp(std::max(ps->startColor.a, 0.45f) * 1.2f, 0.0f, 0.85f);
            ps->gravity = std::min(ps->gravity, -0.3f);  // smoke rises
        }
    });
}

void view_kick::describe(Describe<view_kick>& d) { d.static_field("energy_j", &view_kick::energy_j, 0); }
FIRELINE_COMPONENT(view_kick)

void view_kick::shot(World& w) {
    const auto& s = main_init::checkKontrole_b;
    if (energy_j <= 0 || (s.size() > 13 && s[13])) return;  // "Steady view"
    GameObject* holder = w.find_with("view_kick");
    auto* k = holder ? holder->get<view_kick>() : nullptr;
    if (!k) return;
    const float px = kick_pixels(energy_j);
    // Back from the muzzle and a little up; a burst adds up to twice one kick, never more.
    k->offset_.x = std::min(k->offset_.x + px, 2 * px);
    k->offset_.y = std::min(k->offset_.y + 0.35f * px, 0.7f * px);
}

void view_kick::late_update() {
    if (offset_ == Vec2(0, 0) && !homed_) return;
    // Settles back with a time constant of 30 ms.
    const float dt = static_cast<float>(world().time().delta);
    offset_ *= std::exp(-dt / 0.03f);
    if (std::abs(offset_.x) < 0.5f && std::abs(offset_.y) < 0.5f) offset_ = {0, 0};
    place();
}

void view_kick::on_disable() {
    offset_ = {0, 0};
    if (homed_) place();
}

void view_kick::place() {
    GameObject* cam_obj = world().find("Main Camera");
    const Camera* cam = cam_obj ? cam_obj->get<Camera>() : nullptr;
    if (!cam) return;
    Vec3& p = cam_obj->transform().local_position;
    if (!homed_) {
        home_ = p;
        homed_ = true;
    }
    // Whole pixels, so the drawn gun keeps its kept copies; the camera moves the other way from the gun.
    const float world_per_px = 2 * cam->orthographicSize / static_cast<float>(std::max(world().screen_height(), 1));
    const float scale = static_cast<float>(world().screen_height()) / 1080.0f;
    p.x = home_.x + std::round(offset_.x * scale) * world_per_px;
    p.y = home_.y - std::round(offset_.y * scale) * world_per_px;
    if (offset_ == Vec2(0, 0)) homed_ = false;
}

}  // namespace fireline
