#pragma once
// Tilts the weapon towards the angle the handle and the magazine ask for, a fixed share of the way each frame.

#include "platform/registry.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

class mg_shakeRotate : public platform::Component, public state::mg_shakeRotate {
public:
    platform::Ref<platform::GameObject> initGO;

    static void describe(platform::Describe<mg_shakeRotate>& d);

    void on_enable() override;
    void update() override;
};

}  // namespace fireline
