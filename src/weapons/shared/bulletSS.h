#pragma once
// The rifle ammunition counter: a fixed 30-round capacity; a full 30 or an empty count clears the pressed
// handle's chamber. Only `set_bulets` and `inc_bulets` raise it (the rifle's magazine calls `set_bulets`).

#include "weapons/shared/ammo_counter.h"

namespace fireline {

class bulletSS : public ammo_counter<state::bulletSS, state::reload_script, 30> {
public:
    static void describe(platform::Describe<bulletSS>& d);
};

}  // namespace fireline
