/*
 * Keeps the rotary gun's class-wide round count and shows it each frame. An empty count changes no
 * other state here; the trigger reads the zero itself and refuses to fire.
 */
#include "weapons/shared/bullets_vul.h"

#include "platform/world.h"
#include "scene/main_init.h"
#include "weapons/shared/mg_bulletsNo.h"

namespace fireline {

using namespace platform;

int bullets_vul::Bullets = 50;
int bullets_vul::max_bullets = 50;

void bullets_vul::describe(Describe<bullets_vul>& d) {
    d.static_field("Bullets", &bullets_vul::Bullets, 50);
    d.static_field("max_bullets", &bullets_vul::max_bullets, 50);
    d.method("dec_bulets", &bullets_vul::dec_bulets);
    d.method("set_bulets", &bullets_vul::set_bulets);
    d.method("inc_bulets", &bullets_vul::inc);
}
FIRELINE_COMPONENT(bullets_vul)

void bullets_vul::start() {
    mg_bulletsNo::check_label(world());
    // Replaces the registered 50, so the label starts at 0/50 until a count is set.
    Bullets = 0;
}

void bullets_vul::update() {
    // The scene is expected to have the label; without one the count just goes unseen.
    mg_bulletsNo::show_count(world(), Bullets, max_bullets);
}

void bullets_vul::dec_bulets() {
    // With unlimited ammunition the count stays put, but a gun at 0 still cannot fire.
    if (main_init::_unlimitAmmo) return;
    if (--Bullets < 0) Bullets = 0;
}

void bullets_vul::set_bulets(int i) {
    Bullets = i;
}

void bullets_vul::inc_bulets() { ++Bullets; }

}  // namespace fireline
