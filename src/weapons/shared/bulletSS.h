#pragma once

#include "platform/registry.h"

namespace fireline {

class bulletSS : public platform::Component {
public:
    // Class-wide state other parts read and write directly.
    static int Bullets;
    static int max_bullets;

    static void describe(platform::Describe<bulletSS>& d);
};

}  // namespace fireline
