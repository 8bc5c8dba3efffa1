#pragma once
// What the M60's trigger, handle and box share: the belt-box counter they all change, found on "gui_bullets".

#include "platform/world.h"
#include "weapons/shared/bullets_m60.h"

namespace fireline::m60 {

inline bullets_m60* counter(platform::World& w) {
    platform::GameObject* gui = w.find("gui_bullets");
    auto* c = gui ? gui->get<bullets_m60>() : nullptr;
    if (!c) w.log().warning("M60: no counter bullets_m60 on gui_bullets");
    return c;
}

}  // namespace fireline::m60
