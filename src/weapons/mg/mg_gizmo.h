#pragma once

#include "platform/registry.h"

namespace fireline {

class mg_gizmo : public platform::Component {
public:
    // Class-wide state other parts read and write directly.
    static bool isOn;
    static bool reloaded;
    static bool OnceReloaded;
    static bool prstDole;

    static void describe(platform::Describe<mg_gizmo>& d);
};

}  // namespace fireline
