/*
 * Turns keys and touches into press, hold and release flags for a numbered tool button. One table
 * pairs control names with button numbers and both key queries walk it, so a new row reaches them
 * together. Nothing is kept between calls: the answers come from the input's state at that moment.
 */
#include "scene/tool_button_rule.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/ui/rect_transform.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

const std::vector<ToolButtonControl>& tool_button_controls() {
    static const std::vector<ToolButtonControl> table = {
        {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}, {"7", 7}, {"8", 8}, {"9", 9}, {"space", 1},
    };
    return table;
}

ToolButtonInput tool_button_input(const Input& in, int button) {
    ToolButtonInput r;
    for (const ToolButtonControl& c : tool_button_controls()) {
        if (c.button != button) continue;
        // Several rows may name one button, so the flags add up: with key 1 resting and Space just
        // going down, button 1 reads both pressed and held.
        r.pressed |= in.key_pressed(c.control);
        r.held |= in.key(c.control);
        r.released |= in.key_released(c.control);
    }
    return r;
}

ToolButtonInput extra_fingers_on(const Input& in, const RectTransform& button) {
    ToolButtonInput r;
    for (const Touch& t : in.touches()) {
        // Touch 0 is the primary pointer, which the interface already gives its button.
        if (t.id == 0 || !button.contains(t.position)) continue;
        // One finger lifting while another rests on the button gives released and held together.
        switch (t.phase) {
        case TouchPhase::began: r.pressed = r.held = true; break;
        case TouchPhase::moved:
        case TouchPhase::stationary: r.held = true; break;
        case TouchPhase::ended:
        case TouchPhase::cancelled: r.released = true; break;
        }
    }
    return r;
}

bool tool_button_held(const Input& in) {
    for (const ToolButtonControl& c : tool_button_controls())
        if (in.key(c.control)) return true;
    return false;
}

bool finger_held(World& w) {
    const Input& in = w.input();
    // Touch 0 is left to pointer_held(), and a touch in its ended or cancelled phase no longer
    // counts as down.
    const bool other_finger = std::any_of(in.touches().begin(), in.touches().end(), [](const Touch& t) {
        return t.id != 0 && t.phase != TouchPhase::ended && t.phase != TouchPhase::cancelled;
    });
    return in.pointer_held() || tool_button_held(in) || other_finger;
}

}  // namespace fireline
