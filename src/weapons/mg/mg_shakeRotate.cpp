/*
 * Eases the object's rotation about z towards the shared angle that other weapon parts write, and
 * does nothing while no "_init" object was found.
 */
#include "weapons/mg/mg_shakeRotate.h"

#include <algorithm>

#include "platform/world.h"

namespace fireline {

using namespace platform;

void mg_shakeRotate::describe(Describe<mg_shakeRotate>& d) {
    d.static_field("rotate", &mg_shakeRotate::rotate, 0);
    d.static_field("rotateFloat", &mg_shakeRotate::rotateFloat, 0.5f);
}
FIRELINE_COMPONENT(mg_shakeRotate)

void mg_shakeRotate::on_enable() { initGO = world().find("_init"); }

void mg_shakeRotate::update() {
    if (!initGO) return;
    const Quat target = quat_from_euler({0, 0, rotate});
    // The share applies to the remaining gap: at 0.05, about 36% is left after 20 frames, so the
    // pace depends on the frame rate.
    object().set_rotation(glm::slerp(object().rotation(), target, std::clamp(rotateFloat, 0.0f, 1.0f)));
}

}  // namespace fireline
