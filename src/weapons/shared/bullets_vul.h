#pragma once
// The rotary family's counter: a fixed 50-round capacity and no chamber flag.

#include "weapons/shared/ammo_counter.h"

namespace fireline {

class bullets_vul : public ammo_counter<state::bullets_vul, void, -1> {
public:
    static void describe(platform::Describe<bullets_vul>& d);
};

}  // namespace fireline
