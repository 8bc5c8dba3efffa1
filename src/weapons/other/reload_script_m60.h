/*
 * Gives the M60's shared reload state a component through which it is registered.
 */
#pragma once

#include "platform/registry.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

class reload_script_m60 : public platform::Component, public state::reload_script_m60 {
public:
    static void describe(platform::Describe<reload_script_m60>& d);
};

}  // namespace fireline
