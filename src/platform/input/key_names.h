#pragma once
// The names the runtime gives keys and a game controller's buttons. A key is named by its place on the keyboard
// (the name that place has on a US layout, letters lower case), whatever the player's layout prints on it, so a
// binding stays where the fingers are; key_label says what the layout prints. "back" is Escape, Backspace, a
// phone's back key and a controller's B alike.

#include <string>
#include <vector>

namespace platform {

// Every key a player can bind, in the order a list shows them.
const std::vector<std::string>& keyboard_key_names();
// Every controller button, "pad_a" ... (B is "back", never bindable).
const std::vector<std::string>& pad_button_names();
bool is_keyboard_key(const std::string& name);
bool is_pad_button(const std::string& name);
// A name the front ends can deliver: a bindable key, a controller button or "back".
bool is_input_name(const std::string& name);
// What a US keyboard prints on the key, or a controller's usual printed name ("A", "LB", "d-pad up").
std::string default_key_label(const std::string& name);

}  // namespace platform
