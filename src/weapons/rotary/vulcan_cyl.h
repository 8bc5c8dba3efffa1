#pragma once
// The rotary gun's barrel cluster: it eases towards the step count times one seventh of a turn about the world's
// x axis, and clicks once each frame the count has moved on.

#include "platform/registry.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

class vulcan_cyl : public platform::Component, public state::vulcan_cyl {
public:
    static constexpr float kStep = 51.42f;  // degrees: seven barrels, one step each

    float circle = 0;  // target angle, degrees
    int test1 = 0;     // the last step count seen

    static void describe(platform::Describe<vulcan_cyl>& d);

    void start() override;
    void update() override;
    void test();
};

}  // namespace fireline
