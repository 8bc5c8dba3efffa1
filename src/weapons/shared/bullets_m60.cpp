/*
 * Keeps the M60's class-wide round count, shows it each frame and withdraws the handle's chamber
 * flag when no rounds are left. The trigger needs both the flag and a count above zero.
 */
#include "weapons/shared/bullets_m60.h"

#include "platform/world.h"
#include "scene/main_init.h"
#include "weapons/other/reload_script_m60.h"
#include "weapons/shared/mg_bulletsNo.h"

namespace fireline {

using namespace platform;

int bullets_m60::Bullets = 100;
int bullets_m60::max_bullets = 100;

void bullets_m60::describe(Describe<bullets_m60>& d) {
    d.static_field("Bullets", &bullets_m60::Bullets, 100);
    d.static_field("max_bullets", &bullets_m60::max_bullets, 100);
    d.method("dec_bulets", &bullets_m60::dec_bulets);
    d.method("set_bulets", &bullets_m60::set_bulets);
    d.method("inc_bulets", &bullets_m60::inc);
}
FIRELINE_COMPONENT(bullets_m60)

void bullets_m60::start() {
    mg_bulletsNo::check_label(world());
    Bullets = 0;
}

void bullets_m60::update() {
    // The scene is expected to have the label; without one the count just goes unseen.
    mg_bulletsNo::show_count(world(), Bullets, max_bullets);
    // Repeated every frame, so cocking an empty gun lasts only until the next update.
    if (Bullets == 0) reload_script_m60::OnceReloaded = false;
}

void bullets_m60::dec_bulets() {
    if (main_init::_unlimitAmmo) return;
    if (--Bullets < 0) Bullets = 0;
}

void bullets_m60::set_bulets(int i) {
    Bullets = i;
    // Only a direct set tests for 100; reaching it from 99 through inc_bulets leaves the chamber
    // as it is.
    if (Bullets == 100) reload_script_m60::OnceReloaded = false;
}

void bullets_m60::inc_bulets() { ++Bullets; }

}  // namespace fireline
