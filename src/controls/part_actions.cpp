/*
 * Holds the fixed table of part actions and the key and button bindings built from it. Lookups by
 * action id or part class search the table, while the bindings in force sit in a world service,
 * are filled from the defaults on first use and can then be changed by callers. Controls outside
 * the table are reserved by name and take precedence when looking for who holds an input.
 */
#include "controls/part_actions.h"

#include <algorithm>

#include "platform/input/key_names.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

// The table is built once and lives as long as the program, so the pointers handed out by
// part_action and action_for_part stay valid.
const std::vector<PartAction>& part_actions() {
    // Fire stays on Space, A and the right trigger; R reloads, as a desktop player expects.
    static const std::vector<PartAction> table = {
        {"fire",
         "Fire",
         "space",
         "pad_rt",
         {"mg_mguntrigger", "mg_gatlingtrigger", "trigger_script", "trigger_script_m60", "trigger_script_vul"}},
        {"magazine", "Load or unload", "r", "pad_x", {"mg_clip_script", "clip_script_m60", "clip_script_vul"}},
        {"handle", "Charging handle", "c", "pad_y", {"mg_gizmo", "reload_script", "reload_script_m60"}},
        {"selector", "Selector", "f", "pad_rb", {"mg_swipeHoriz", "kalasLock", "lock_script"}},
        {"cover", "Feed cover", "t", "pad_lb", {"PanelUp"}},
        {"stock", "Stock", "g", "pad_down", {"gunstock"}},
        {"motor", "Motor switch", "m", "pad_lt", {"lock_script_vul"}},
    };
    return table;
}

const PartAction* part_action(const std::string& id) {
    for (const PartAction& a : part_actions())
        if (id == a.id) return &a;
    return nullptr;
}

const PartAction* action_for_part(const std::string& part_class) {
    // The first match wins, so a part class should stand under one action only.
    for (const PartAction& a : part_actions())
        if (std::find(a.parts.begin(), a.parts.end(), part_class) != a.parts.end()) return &a;
    return nullptr;
}

// The answer depends on the part, not its action: "mg_gizmo" gives false, yet "reload_script",
// under the same "handle" action, gives true. A class not named here gives true as well.
bool tool_button_works(const std::string& part_class) {
    return part_class != "mg_gizmo" && part_class != "mg_swipeHoriz" && part_class != "kalasLock";
}

ControlBindings default_bindings() {
    ControlBindings b;
    for (const PartAction& a : part_actions()) b.by_action[a.id] = {a.key, a.pad};
    return b;
}

namespace {
struct BindingsService {
    bool filled = false;
    ControlBindings bindings;
};
}  // namespace

ControlBindings& control_bindings(World& w) {
    BindingsService& s = w.service<BindingsService>();
    // A flag, not a test for an empty map, marks the first use, so bindings that a caller has
    // cleared are not filled again.
    if (!s.filled) {
        s.bindings = default_bindings();
        s.filled = true;
    }
    return s.bindings;
}

const Binding& binding(World& w, const std::string& action) {
    // Static because a reference to it is returned; an unknown action gets this blank binding, and
    // the map gains no entry.
    static const Binding none;
    ControlBindings& b = control_bindings(w);
    auto it = b.by_action.find(action);
    return it == b.by_action.end() ? none : it->second;
}

// Must name the same controls as the fixed cases in holder_of. The length test comes first, so
// "10" is not taken for a tool-button key, and "0" is left free.
bool fixed_control(const std::string& input) {
    if (input.size() == 1 && input[0] >= '1' && input[0] <= '9') return true;
    return input == "back" || input == "f11" || input == "pad_a" || input == "pad_start" || input == "pad_select";
}

std::string holder_of(const ControlBindings& b, const std::string& input) {
    if (input.size() == 1 && input[0] >= '1' && input[0] <= '9') return "tool button " + input;
    if (input == "back") return "Back";
    if (input == "f11") return "full screen";
    if (input == "pad_a") return "Fire and menus";
    if (input == "pad_start") return "Settings";
    if (input == "pad_select") return "Zoom";
    // Reached only for inputs that are not fixed. With the default bindings, "r" and "pad_x" both
    // give "Load or unload"; if two actions share an input, the earlier one in the table is named.
    for (const PartAction& a : part_actions()) {
        auto it = b.by_action.find(a.id);
        if (it != b.by_action.end() && (it->second.key == input || it->second.pad == input)) return a.label;
    }
    return {};
}

}  // namespace fireline
