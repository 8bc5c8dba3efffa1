#pragma once
// The machine-gun and belt-fed counter: the capacity comes from the template (`brojMetkova`, copied every
// frame); an empty count, or one set to the fixed 100 (not the capacity), clears the dragged handle's chamber.

#include "weapons/shared/ammo_counter.h"

namespace fireline {

class mg_bulletsNo : public ammo_counter<state::mg_bulletsNo, state::mg_gizmo, 100> {
public:
    int brojMetkova = 0;  // this gun's capacity, from the template

    static void describe(platform::Describe<mg_bulletsNo>& d);
    void update() override;
};

}  // namespace fireline
