#pragma once
// The part actions. Beside the tool-button keys 1 to 9, every part of every gun has an action with a key and a
// controller button that works it as a finger would: the magazine, belt or box in or out, the cover open or shut,
// one full stroke of the handle, one selector step, the stock, the rotary's motor, fire. They work whether or
// not the gun shows a tool button for the part. The bindings in force are a world service; the desktop fills it
// from its controls file, every other world keeps the defaults.

#include <map>
#include <string>
#include <vector>

namespace platform {
class World;
}

namespace fireline {

struct PartAction {
    const char* id;                  // "fire", "magazine", "cover", "handle", "selector", "stock", "motor"
    const char* label;               // what the Controls list calls it
    const char* key;                 // the default key (platform/input/key_names.h)
    const char* pad;                 // the default controller button
    std::vector<std::string> parts;  // the part classes it works
};
// Every action, in the order the lists show them; fire first.
const std::vector<PartAction>& part_actions();
const PartAction* part_action(const std::string& id);
// The action that works a part class; nullptr for none.
const PartAction* action_for_part(const std::string& part_class);

// A tool button passes on a press and a release, which is all a tapped or pressed part needs; a part a finger
// drags or swipes (the dragged handle, the swipe selectors) it cannot work. Its action's key can.
bool tool_button_works(const std::string& part_class);

struct Binding {
    std::string key, pad;
};
struct ControlBindings {
    std::map<std::string, Binding> by_action;
};
// The bindings in force (the defaults until someone sets them).
ControlBindings& control_bindings(platform::World& w);
ControlBindings default_bindings();
const Binding& binding(platform::World& w, const std::string& action);

// Controls no action can take: the tool-button keys, the back key, the window's F11, and the controller's A (it
// presses in menus and fires in the gun view), Start and Back (settings, zoom).
bool fixed_control(const std::string& input);
// Who has `input` in `b` already: an action's label, "the tool buttons", "back" ...; empty when it is free.
std::string holder_of(const ControlBindings& b, const std::string& input);

}  // namespace fireline
