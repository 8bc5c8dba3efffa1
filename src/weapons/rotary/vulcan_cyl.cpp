#include "weapons/rotary/vulcan_cyl.h"

#include <algorithm>

#include "platform/audio/audio_source.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

void vulcan_cyl::describe(Describe<vulcan_cyl>& d) {
    d.field("circle", &vulcan_cyl::circle);
    d.field("test1", &vulcan_cyl::test1);
    d.static_field("pozicija", &vulcan_cyl::pozicija, 0);
    d.static_field("rotateFloat", &vulcan_cyl::rotateFloat, 0.0f);
    d.method("test", &vulcan_cyl::test);
}
FIRELINE_COMPONENT(vulcan_cyl)

void vulcan_cyl::start() {
    rotateFloat = 0.3f;
    pozicija = 1;
    test1 = 1;
}

void vulcan_cyl::update() {
    // Several steps inside one frame give one click.
    if (test1 != pozicija) {
        test1 = pozicija;
        test();
    }
    circle = static_cast<float>(pozicija) * kStep;
    // Per frame, so the easing follows the frame rate.
    const Quat target = quat_from_euler({circle, 0, 0});
    object().set_rotation(glm::slerp(object().rotation(), target, std::clamp(rotateFloat, 0.0f, 1.0f)));
}

void vulcan_cyl::test() {
    GameObject* cyl = world().find("Cylindar");
    if (auto* a = cyl ? cyl->get<AudioSource>() : nullptr) a->play();
}

}  // namespace fireline
