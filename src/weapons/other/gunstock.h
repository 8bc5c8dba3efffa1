#pragma once

#include "platform/registry.h"

namespace fireline {

class gunstock : public platform::Component {
public:
    // Class-wide state other parts read and write directly.
    static bool drska;

    static void describe(platform::Describe<gunstock>& d);
};

}  // namespace fireline
