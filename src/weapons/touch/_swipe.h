#pragma once
// Measures the first finger's last swipe; the weapon carousel reads the signed length to tell a swipe from a tap.

#include "platform/registry.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

class _swipe : public platform::Component, public state::_swipe {
public:
    // Screen pixels; negative when the finger ended left of where it began. 0 from every touch start until a
    // swipe is counted.

    bool SW = false;
    platform::Vec3 startpos{0, 0, 0};
    platform::Vec3 endpos{0, 0, 0};
    platform::Vec3 final{0, 0, 0};

    static void describe(platform::Describe<_swipe>& d);
    void update() override;
};

}  // namespace fireline
