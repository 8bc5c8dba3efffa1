#pragma once
// Tilts the weapon towards the angle the handle and the magazine ask for, a fixed share of the way each frame.

#include "platform/registry.h"

namespace fireline {

class mg_shakeRotate : public platform::Component {
public:
    platform::Ref<platform::GameObject> initGO;

    // Class-wide state other parts read and write directly.
    static float rotate;
    static float rotateFloat;

    static void describe(platform::Describe<mg_shakeRotate>& d);

    void on_enable() override;
    void update() override;
};

}  // namespace fireline
