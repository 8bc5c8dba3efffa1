/*
 * Eases a part towards a set angle frame by frame: with rotateFloat at 0.5, 90 degrees of
 * remaining turn become 45, then 22.5.
 */
#include "weapons/rotary/cev.h"

#include <algorithm>

#include "platform/world.h"

namespace fireline {

using namespace platform;

void cev::describe(Describe<cev>& d) {
    d.field("circle", &cev::circle);
    d.field("rotateFloat", &cev::rotateFloat);
}
FIRELINE_COMPONENT(cev)

void cev::update() {
    const Quat target = quat_from_euler({circle, 0, 0});
    object().set_rotation(glm::slerp(object().rotation(), target, std::clamp(rotateFloat, 0.0f, 1.0f)));
}

}  // namespace fireline
