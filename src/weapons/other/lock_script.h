#pragma once

#include "platform/registry.h"

namespace fireline {

class lock_script : public platform::Component {
public:
    // Class-wide state other parts read and write directly.
    static bool lock_locked;
    static bool lock_auto;

    static void describe(platform::Describe<lock_script>& d);
};

}  // namespace fireline
