#pragma once

#include "platform/registry.h"

namespace fireline {

class mg_shakeRotate : public platform::Component {
public:
    // Class-wide state other parts read and write directly.
    static float rotate;
    static float rotateFloat;

    static void describe(platform::Describe<mg_shakeRotate>& d);
};

}  // namespace fireline
