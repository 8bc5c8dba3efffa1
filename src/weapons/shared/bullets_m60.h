#pragma once

#include "platform/registry.h"

namespace fireline {

class bullets_m60 : public platform::Component {
public:
    // Class-wide state other parts read and write directly.
    static int Bullets;
    static int max_bullets;

    static void describe(platform::Describe<bullets_m60>& d);
};

}  // namespace fireline
