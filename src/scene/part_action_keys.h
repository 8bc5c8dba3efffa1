#pragma once
// Works the part actions (controls/part_actions.h) in the gun view: a press of an action's key or controller
// button gives the gun's part what a finger's press gives it and the release what the finger's lift gives. A part
// a finger drags or swipes (the dragged handle, the swipe selectors) and the pressed handle, which a finger works
// with two presses, answer "ActionDown" and "ActionUp" of their own instead: one full stroke, or one step.

#include <string>

#include "controls/part_actions.h"

namespace platform {
class GameObject;
class World;
}  // namespace platform

namespace fireline {

// Once a frame, from the tool-button column.
void work_part_actions(platform::World& w);
// The part of the gun in view that `action` works (the first one showing), with its class; nullptr for none.
platform::GameObject* part_for_action(platform::World& w, const PartAction& action, std::string* part_class = nullptr);

// The action that works `part` (an object of a gun), with the part's class; nullptr for none.
const PartAction* action_of(platform::GameObject& part, std::string* part_class = nullptr);
// What works a tool button's part from the keyboard: its key, and the action's key where that is another one
// or where the tool button cannot work the part ("key 4 or R", "key C").
std::string keys_for_tool_button(platform::World& w, platform::GameObject* part, int button);

}  // namespace fireline
