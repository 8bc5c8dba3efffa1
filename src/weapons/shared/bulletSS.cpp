/*
 * Keeps the rifle's class-wide round count and shows it each frame through the label code of
 * mg_bulletsNo. The trigger reads the same count before a shot, and a zero here takes the handle's
 * chamber flag away.
 */
#include "weapons/shared/bulletSS.h"

#include "platform/world.h"
#include "scene/main_init.h"
#include "weapons/other/reload_script.h"
#include "weapons/shared/mg_bulletsNo.h"

namespace fireline {

using namespace platform;

int bulletSS::Bullets = 30;
int bulletSS::max_bullets = 30;

void bulletSS::describe(Describe<bulletSS>& d) {
    d.static_field("Bullets", &bulletSS::Bullets, 30);
    d.static_field("max_bullets", &bulletSS::max_bullets, 30);
    d.method("dec_bulets", &bulletSS::dec_bulets);
    d.method("set_bulets", &bulletSS::set_bulets);
    d.method("inc_bulets", &bulletSS::inc);
}
FIRELINE_COMPONENT(bulletSS)

void bulletSS::start() {
    mg_bulletsNo::check_label(world());
    Bullets = 0;
}

void bulletSS::update() {
    // The scene is expected to have the label; without one the count just goes unseen.
    mg_bulletsNo::show_count(world(), Bullets, max_bullets);
    if (Bullets == 0) reload_script::OnceReloaded = false;
}

void bulletSS::dec_bulets() {
    if (main_init::_unlimitAmmo) return;
    // At 0 the decrement gives -1 and is put back to 0.
    if (--Bullets < 0) Bullets = 0;
}

void bulletSS::set_bulets(int i) {
    Bullets = i;
    if (Bullets == 30) reload_script::OnceReloaded = false;
}

// No upper limit: 30 becomes 31 and the label reads 31/30.
void bulletSS::inc_bulets() { ++Bullets; }

}  // namespace fireline
