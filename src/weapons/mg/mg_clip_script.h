#pragma once

#include "platform/registry.h"

namespace fireline {

class mg_clip_script : public platform::Component {
public:
    // Class-wide state other parts read and write directly.
    static bool clip;
    static bool prstDole;

    static void describe(platform::Describe<mg_clip_script>& d);
};

}  // namespace fireline
