#include "controls/tool_button_rule.h"

#include "controls/part_actions.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/ui/rect_transform.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

const std::vector<ToolButtonControl>& tool_button_controls() {
    static const std::vector<ToolButtonControl> table = {
        {"1", 1, false, "1"}, {"2", 2, false, "2"}, {"3", 3, false, "3"}, {"4", 4, false, "4"}, {"5", 5, false, "5"},
        {"6", 6, false, "6"}, {"7", 7, false, "7"}, {"8", 8, false, "8"}, {"9", 9, false, "9"}, {"pad_a", 1, true, "A"},
    };
    return table;
}

ToolButtonState& tool_button_state(World& w) { return w.service<ToolButtonState>(); }

namespace {

bool gun_view_free(World& w) {
    const GameObject* view = w.find("InitMenuMain");
    if (!view || !view->active_in_hierarchy()) return false;
    // A panel over the gun view takes the controller, as any menu does.
    for (const char* panel : {"PanelSettings", "PanelMediaMenu"})
        if (const GameObject* p = w.find(panel); p && p->active_in_hierarchy()) return false;
    return true;
}

ToolButtonInput raw(World& w, int button) {
    const Input& in = w.input();
    ToolButtonInput r;
    if (in.keys_idle()) return r;  // asked by every tool button every frame: most frames no key is touched
    const bool pads = gun_view_has_pad(w);
    for (const ToolButtonControl& c : tool_button_controls()) {
        if (c.button != button || (c.pad && !pads)) continue;
        r.pressed |= in.key_pressed(c.control);
        r.held |= in.key(c.control);
        r.released |= in.key_released(c.control);
    }
    if (button == 1) {
        // The fire action's own key and button, as the player bound them.
        const Binding& fire = binding(w, "fire");
        for (const std::string* c : {&fire.key, pads ? &fire.pad : nullptr}) {
            if (!c || c->empty()) continue;
            r.pressed |= in.key_pressed(*c);
            r.held |= in.key(*c);
            r.released |= in.key_released(*c);
        }
    }
    return r;
}

// Once a frame: a tap flips the latch; the player looking away or a controller unplugged lets go of it, and so
// does a frame in which nothing asked (the gun view was not up), so a new gun never starts firing by itself.
void update_latch(World& w, ToolButtonState& st) {
    const std::uint64_t now = w.time().frame;
    if (st.frame == now) return;
    const bool asked_last_frame = st.frame + 1 == now;
    st.frame = now;
    st.was_latched = st.latched;
    if (!st.fire_toggle || w.input().interrupted() || !asked_last_frame) st.latched = false;
    else if (raw(w, 1).pressed) st.latched = !st.latched;
}

}  // namespace

ToolButtonInput tool_button_input(World& w, int button) {
    ToolButtonState& st = tool_button_state(w);
    if (button != 1 || !st.fire_toggle) return raw(w, button);
    update_latch(w, st);
    return {st.latched && !st.was_latched, st.latched, !st.latched && st.was_latched};
}

ToolButtonInput extra_fingers_on(const Input& in, const RectTransform& button) {
    ToolButtonInput r;
    for (const Touch& t : in.touches()) {
        // Touch 0 is the primary pointer, which the interface already gives its button.
        if (t.id == 0 || !button.contains(t.position)) continue;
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

bool trigger_held(World& w, const GameObject& trigger) {
    if (tool_button_input(w, 1).held) return true;
    if (tool_button_state(w).fire_button_touched == w.time().frame) return true;
    return w.input().pointer_held() && w.pointer_pressed_object() == &trigger;
}

void fire_button_touched(World& w) { tool_button_state(w).fire_button_touched = w.time().frame; }

bool gun_view_has_pad(World& w) {
    ToolButtonState& st = tool_button_state(w);
    if (st.pad_frame != w.time().frame) {
        st.pad_frame = w.time().frame;
        st.has_pad = gun_view_free(w);
    }
    return st.has_pad;
}

}  // namespace fireline
