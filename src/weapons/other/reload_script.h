#pragma once

#include "platform/registry.h"

namespace fireline {

class reload_script : public platform::Component {
public:
    // Class-wide state other parts read and write directly.
    static bool reloaded;
    static bool OnceReloaded;
    static bool prstDole;

    static void describe(platform::Describe<reload_script>& d);
};

}  // namespace fireline
