#pragma once

#include "platform/registry.h"

namespace fireline {

class mg_mguntrigger : public platform::Component {
public:
    // Class-wide state other parts read and write directly.
    static bool pressed;
    static int P;

    static void describe(platform::Describe<mg_mguntrigger>& d);
};

}  // namespace fireline
