#include "scene/tool_button_rule.h"

#include "platform/input/input.h"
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
        r.pressed |= in.key_pressed(c.control);
        r.held |= in.key(c.control);
        r.released |= in.key_released(c.control);
    }
    return r;
}

bool tool_button_held(const Input& in) {
    for (const ToolButtonControl& c : tool_button_controls())
        if (in.key(c.control)) return true;
    return false;
}

bool finger_held(World& w) { return w.input().pointer_held() || tool_button_held(w.input()); }

}  // namespace fireline
