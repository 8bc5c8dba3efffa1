#include "weapons/rotary/vulcan_cyl.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

void vulcan_cyl::describe(Describe<vulcan_cyl>& d) {
    d.field("circle", &vulcan_cyl::circle);
    d.field("test1", &vulcan_cyl::test1);
    d.field("hum", &vulcan_cyl::hum);
    d.field("humFullSpeed", &vulcan_cyl::humFullSpeed);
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
    const Quat before = object().rotation();
    object().set_rotation(glm::slerp(before, target, std::clamp(rotateFloat, 0.0f, 1.0f)));
    const float cosine = std::min(1.0f, std::abs(glm::dot(before, object().rotation())));
    drive_hum(glm::degrees(2 * std::acos(cosine)));
}

void vulcan_cyl::drive_hum(float turned) {
    const double dt = world().time().delta;
    if (dt <= 0) return;  // paused: the hum holds where it is
    // Eased over about a tenth of a second, so the steps of the turn run into one rising motor.
    const float speed = static_cast<float>(turned / dt);
    spin_ += (speed - spin_) * static_cast<float>(std::min(1.0, dt / 0.1));
    AudioSource* h = hum.get();
    if (!h) return;
    const float level = std::clamp(hum_level(), 0.0f, 1.0f);
    if (level < 0.03f) {
        if (h->is_playing()) h->stop();
        return;
    }
    h->set_volume(level);
    // The game's slow motion lowers every source's pitch; the motor's own pitch rides on top of it.
    h->set_pitch(std::max(0.5f, static_cast<float>(world().time().time_scale)) * (0.6f + 0.4f * level));
    if (!h->is_playing()) {
        h->loop = true;
        h->play();
    }
}

void vulcan_cyl::test() {
    GameObject* cyl = world().find("Cylindar");
    if (auto* a = cyl ? cyl->get<AudioSource>() : nullptr) a->play();
}

}  // namespace fireline
