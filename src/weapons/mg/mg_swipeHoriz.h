#pragma once

#include "platform/registry.h"

namespace fireline {

class mg_swipeHoriz : public platform::Component {
public:
    // Class-wide state other parts read and write directly.
    static bool locked;
    static bool auto_;  // "auto" in content and the dump
    static bool prstDole;

    static void describe(platform::Describe<mg_swipeHoriz>& d);
};

}  // namespace fireline
