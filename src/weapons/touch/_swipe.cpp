/*
 * Each update reads the first touch in the input's list and steps through its phases, with SW
 * carrying the finger's latest state from one frame to the next.
 */
#include "weapons/touch/_swipe.h"

#include <cmath>

#include "platform/world.h"

namespace fireline {

using namespace platform;

void _swipe::describe(Describe<_swipe>& d) {
    d.field("SW", &_swipe::SW);
    d.field("startpos", &_swipe::startpos);
    d.field("endpos", &_swipe::endpos);
    d.field("final", &_swipe::final);
    d.static_field("length", &_swipe::length, 0.0f);
}
FIRELINE_COMPONENT(_swipe)

void _swipe::update() {
    const Input& in = world().input();
    if (in.touch_count() < 1) return;
    const Touch& t = in.touches().front();
    switch (t.phase) {
    case TouchPhase::began:
        world().log().info("swipe began");
        final = {0, 0, 0};
        length = 0;
        SW = false;
        // Screen y goes into z and y stays 0, so the length below is taken from x and z.
        startpos = {t.position.x, 0, t.position.y};
        break;
    case TouchPhase::moved: SW = true; break;
    case TouchPhase::cancelled:
    case TouchPhase::stationary: SW = false; break;
    case TouchPhase::ended: {
        world().log().info("swipe ended");
        // A finger that came to rest before lifting was a tap.
        if (!SW) break;
        endpos = {t.position.x, 0, t.position.y};
        final = endpos - startpos;
        length = std::sqrt(final.x * final.x + final.z * final.z);
        // The sign comes from x alone: from (100, 200) to (40, 280) final is (-60, 0, 80), and the
        // length 100 becomes -100.
        if (startpos.x > endpos.x) length = -length;
        break;
    }
    }
}

}  // namespace fireline
