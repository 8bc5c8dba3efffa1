#pragma once

#include "platform/registry.h"

namespace fireline {

class reload_script_m60 : public platform::Component {
public:
    // Class-wide state other parts read and write directly.
    static bool reloaded;
    static bool OnceReloaded;

    static void describe(platform::Describe<reload_script_m60>& d);
};

}  // namespace fireline
