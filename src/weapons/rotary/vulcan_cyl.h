#pragma once
// The rotary gun's barrel cluster: it eases towards the step count times one seventh of a turn about the world's
// x axis, and clicks once each frame the count has moved on. Its motor hum (a looping `hum` source, when the
// template gives one) follows how fast the cluster really turns: it winds up with the spin, louder and higher,
// winds down as the cluster coasts to a stop, and stops when it does.

#include "platform/audio/audio_source.h"
#include "platform/registry.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

class vulcan_cyl : public platform::Component, public state::vulcan_cyl {
public:
    static constexpr float kStep = 51.42f;  // degrees: seven barrels, one step each

    float circle = 0;                          // target angle, degrees
    int test1 = 0;                             // the last step count seen
    platform::Ref<platform::AudioSource> hum;  // the motor, a looping clip
    float humFullSpeed = 1000;                 // degrees a second at which the hum is at its loudest and highest

    static void describe(platform::Describe<vulcan_cyl>& d);

    void start() override;
    void update() override;
    void test();

    // The hum's level, 0..1: the cluster's eased turning speed against humFullSpeed.
    float hum_level() const { return spin_ / humFullSpeed; }

private:
    void drive_hum(float turned_degrees);

    float spin_ = 0;  // degrees a second, eased
};

}  // namespace fireline
