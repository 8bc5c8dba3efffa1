/*
 * Keeps the machine guns' class-wide count and capacity, and holds the label code that the rifle,
 * M60 and rotary counters call as well. Each update copies the capacity, writes the label and then
 * drops the chamber flag if the count is zero.
 */
#include "weapons/shared/mg_bulletsNo.h"

#include "platform/ui/graphic.h"
#include "platform/world.h"
#include "scene/main_init.h"
#include "weapons/mg/mg_gizmo.h"

namespace fireline {

using namespace platform;

int mg_bulletsNo::Bullets = 0;
int mg_bulletsNo::max_bullets = 0;

void mg_bulletsNo::describe(Describe<mg_bulletsNo>& d) {
    d.field("brojMetkova", &mg_bulletsNo::brojMetkova);
    d.static_field("Bullets", &mg_bulletsNo::Bullets, 0);
    d.static_field("max_bullets", &mg_bulletsNo::max_bullets, 0);
    d.method("dec_bulets", &mg_bulletsNo::dec_bulets);
    d.method("set_bulets", &mg_bulletsNo::set_bulets);
    d.method("inc_bulets", &mg_bulletsNo::inc);
}
FIRELINE_COMPONENT(mg_bulletsNo)

std::string mg_bulletsNo::count_text(int left, int capacity) {
    return std::to_string(left) + "/" + std::to_string(capacity);
}

// Returns false both when the object is missing and when it has no Text; update ignores the
// result, so counting goes on unseen.
bool mg_bulletsNo::show_count(World& w, int left, int capacity) {
    GameObject* o = w.find("txt_bullets_num");
    Text* t = o ? o->get<Text>() : nullptr;
    if (!t) return false;
    t->set_text(count_text(left, capacity));
    return true;
}

void mg_bulletsNo::check_label(World& w) {
    if (!w.find("txt_bullets_num")) w.log().error("Couldn't find an object with tag 'txt_bullets_num' . ");
}

void mg_bulletsNo::start() {
    check_label(world());
    // Every weapon starts with an empty counter.
    Bullets = 0;
}

void mg_bulletsNo::update() {
    // Has to precede show_count, or the label would show the previous capacity for a frame. A
    // value written to max_bullets elsewhere lasts until the next update.
    max_bullets = brojMetkova;
    show_count(world(), Bullets, max_bullets);
    // An empty gun is never cocked, whatever cocked it in between.
    if (Bullets == 0) mg_gizmo::OnceReloaded = false;
}

void mg_bulletsNo::dec_bulets() {
    if (main_init::_unlimitAmmo) return;
    if (--Bullets < 0) Bullets = 0;
}

void mg_bulletsNo::set_bulets(int i) {
    Bullets = i;
    // The fixed 100, not the capacity: a full 30-round magazine leaves the chamber alone.
    if (Bullets == 100) mg_gizmo::OnceReloaded = false;
}

// Neither the capacity nor the 100 rule is checked: going from 99 to 100 this way keeps the gun
// cocked.
void mg_bulletsNo::inc_bulets() { ++Bullets; }

}  // namespace fireline
