#pragma once

#include "platform/registry.h"

namespace fireline {

class _drag : public platform::Component {
public:
    // Class-wide state other parts read and write directly.
    static bool prstDole;

    static void describe(platform::Describe<_drag>& d);
};

}  // namespace fireline
