#include "controls/tool_button_rule.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/ui/rect_transform.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

const std::vector<ToolButtonControl>& tool_button_controls() {
    static const std::vector<ToolButtonControl> table = {
        {"space", 1, false, "Space"}, {"1", 1, false, "1"}, {"2", 2, false, "2"}, {"3", 3, false, "3"},
        {"4", 4, false, "4"},         {"5", 5, false, "5"}, {"6", 6, false, "6"}, {"7", 7, false, "7"},
        {"8", 8, false, "8"},         {"9", 9, false, "9"},
        {"pad_a", 1, true, "A"},      {"pad_rt", 1, true, "right trigger"}, {"pad_x", 2, true, "X"},
        {"pad_y", 3, true, "Y"},      {"pad_lb", 4, true, "left shoulder"}, {"pad_rb", 5, true, "right shoulder"},
        {"pad_down", 6, true, "d-pad down"}, {"pad_lt", 7, true, "left trigger"}, {"pad_up", 8, true, "d-pad up"},
        {"pad_left", 9, true, "d-pad left"},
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

bool finger_held(World& w) {
    const Input& in = w.input();
    const bool other_finger = std::any_of(in.touches().begin(), in.touches().end(), [](const Touch& t) {
        return t.id != 0 && t.phase != TouchPhase::ended && t.phase != TouchPhase::cancelled;
    });
    if (in.pointer_held() || other_finger) return true;
    for (int b = 1; b <= 9; ++b)
        if (tool_button_input(w, b).held) return true;
    return false;
}

bool gun_view_has_pad(World& w) {
    ToolButtonState& st = tool_button_state(w);
    if (st.pad_frame != w.time().frame) {
        st.pad_frame = w.time().frame;
        st.has_pad = gun_view_free(w);
    }
    return st.has_pad;
}

}  // namespace fireline
