#pragma once
// Which controls hold which tool button. Key k holds button k and Space holds button 1 (fire); a game controller's
// buttons hold the ones in the same table. A held control is a finger resting on its button, so the mouse stays
// free for the magazine while a key fires. Keys and pads go through this one rule, so a trigger and its button
// always agree on whether a finger is down.

#include <string>
#include <vector>

namespace platform {
class Input;
class RectTransform;
class World;
}  // namespace platform

namespace fireline {

struct ToolButtonControl {
    const char* control;  // the input's name for it ("1", "space", ...)
    int button;           // 1..9
};
// Every control that holds a tool button, in the order they are shown to the player.
const std::vector<ToolButtonControl>& tool_button_controls();

struct ToolButtonInput {
    bool pressed = false, held = false, released = false;
};
// This frame's presses, holds and releases of tool button 1..9 through any of its controls.
ToolButtonInput tool_button_input(const platform::Input& in, int button);
// This frame's presses, holds and releases of a tool button by fingers other than the first: on a touch screen
// one thumb rests on the fire button while the other works the gun, as a held key does on a keyboard.
ToolButtonInput extra_fingers_on(const platform::Input& in, const platform::RectTransform& button);
// Some control holds some tool button.
bool tool_button_held(const platform::Input& in);
// A finger is down for the triggers: the pointer, or a control holding a tool button.
bool finger_held(platform::World& w);

}  // namespace fireline
