#pragma once
// The M60 family's counter: a fixed 100-round capacity; a full 100 or an empty count clears the M60 handle's
// chamber.

#include "weapons/shared/ammo_counter.h"

namespace fireline {

class bullets_m60 : public ammo_counter<state::bullets_m60, state::reload_script_m60, 100> {
public:
    static void describe(platform::Describe<bullets_m60>& d);
};

}  // namespace fireline
