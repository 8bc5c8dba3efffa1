#pragma once

#include "platform/registry.h"

namespace fireline {

class kalasLock : public platform::Component {
public:
    // Class-wide state other parts read and write directly.
    static bool locked;
    static bool semi;
    static bool auto_;  // "auto" in content and the dump
    static bool down;
    static bool prstDole;

    static void describe(platform::Describe<kalasLock>& d);
};

}  // namespace fireline
