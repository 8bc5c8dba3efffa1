#pragma once
// Which controls hold which tool button. Key k holds button k; the fire action's key and button (Space and the
// right trigger unless rebound, controls/part_actions.h) and a controller's A hold button 1 (fire), the pad's
// only while the gun view has the controller (in menus it moves the focus ring instead). A held control is a finger
// resting on its button, so the mouse stays free for the magazine while a key fires. Keys and pads go through this one
// rule, so a trigger and its button always agree on whether a finger is down.
//
// Fire by toggle (a comfort option): a tap of a control of button 1 starts fire and the next tap stops it; in
// between button 1 reads as held, exactly as if the control were held down.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class GameObject;
class Input;
class RectTransform;
class World;
}  // namespace platform

namespace fireline {

struct ToolButtonControl {
    const char* control;  // the input's name for it ("1", "space", "pad_a", ...)
    int button;           // 1..9
    bool pad;             // a game controller's: only while the gun view has the controller
    const char* shown;    // what the player reads ("Space", "right trigger", ...)
};
// The fixed controls that hold a tool button (keys 1-9, a controller's A), keys first; the fire action's binding
// comes on top.
const std::vector<ToolButtonControl>& tool_button_controls();

// Per world: the comfort option and the latch it keeps.
struct ToolButtonState {
    bool fire_toggle = false;
    bool column_left = false;  // the comfort option of the desktop's: the column on the left (what texts say)
    bool latched = false;      // fire by toggle: started and not stopped yet
    bool was_latched = false;
    std::uint64_t frame = ~std::uint64_t{0};
    bool has_pad = false;                                   // gun_view_has_pad, worked out once a frame
    std::uint64_t fire_button_touched = ~std::uint64_t{0};  // the frame a pointer or finger held the fire button
    std::uint64_t pad_frame = ~std::uint64_t{0};
};
ToolButtonState& tool_button_state(platform::World& w);

struct ToolButtonInput {
    bool pressed = false, held = false, released = false;
};
// This frame's presses, holds and releases of tool button 1..9 through any of its controls.
ToolButtonInput tool_button_input(platform::World& w, int button);
// This frame's presses, holds and releases of a tool button by fingers other than the first: on a touch screen
// one thumb rests on the fire button while the other works the gun, as a held key does on a keyboard.
ToolButtonInput extra_fingers_on(const platform::Input& in, const platform::RectTransform& button);
// Who holds a trigger: the pointer that went down on the trigger itself, a pointer or finger on the fire button
// (which it notes with fire_button_touched), or a control of the fire button. Never another button's key.
bool trigger_held(platform::World& w, const platform::GameObject& trigger);
void fire_button_touched(platform::World& w);
// The gun view is up with nothing over it: a controller works the tool buttons, not a menu.
bool gun_view_has_pad(platform::World& w);

}  // namespace fireline
