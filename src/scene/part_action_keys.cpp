/*
 * Turns key and controller presses into calls on the parts of the gun under "MasterParent", and
 * words those keys for the tool buttons. Each frame work_part_actions compares the bindings with a
 * per-action record of what is held: a press looks the part up and sends it a down call, and the
 * release goes to that same part and class. The record lives in a world service, which carries it
 * from one frame to the next.
 */
#include "scene/part_action_keys.h"

#include <map>

#include "controls/tool_button_rule.h"
#include "i18n/TextManager.h"
#include "platform/input/input.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

namespace {

struct Held {
    bool down = false;
    Ref<GameObject> part;
    std::string part_class;
};
struct PartActionState {
    std::map<std::string, Held> held;
};

// Depth first, an object before its children, so the first match in child order wins; with
// `showing` set, a match must also be active in the hierarchy.
GameObject* find_part(GameObject& o, const std::string& cls, bool showing) {
    if (o.get(cls) && (!showing || o.active_in_hierarchy())) return &o;
    for (std::size_t i = 0; i < o.child_count(); ++i)
        if (GameObject* found = find_part(*o.child_at(i), cls, showing)) return found;
    return nullptr;
}

void send(GameObject* part, const std::string& cls, const char* own, const char* finger) {
    Component* c = part ? part->get(cls) : nullptr;
    if (c && !c->call(own)) c->call(finger);
}

}  // namespace

GameObject* part_for_action(World& w, const PartAction& action, std::string* part_class) {
    GameObject* mp = w.find("MasterParent");
    GameObject* gun = mp && mp->child_count() > 0 ? mp->child_at(0) : nullptr;
    if (!gun) return nullptr;
    // The whole class list is tried on active parts before hidden ones count, so an active part of
    // a later class beats a hidden part of an earlier one.
    for (bool showing : {true, false})
        for (const std::string& cls : action.parts)
            if (GameObject* p = find_part(*gun, cls, showing)) {
                if (part_class) *part_class = cls;
                return p;
            }
    return nullptr;
}

const PartAction* action_of(GameObject& part, std::string* part_class) {
    for (const PartAction& a : part_actions())
        for (const std::string& cls : a.parts)
            if (part.get(cls)) {
                if (part_class) *part_class = cls;
                return &a;
            }
    return nullptr;
}

std::string keys_for_tool_button(World& w, GameObject* part, int button) {
    std::string cls;
    const PartAction* a = part ? action_of(*part, &cls) : nullptr;
    const std::string own = a ? binding(w, a->id).key : std::string();
    // Button 4 with action key R gives "4 or R"; where the tool button cannot work this class,
    // only R is left.
    const bool button_key_works = !a || tool_button_works(cls);
    std::string keys = button_key_works ? std::to_string(button) : std::string();
    if (!own.empty() && own != keys) {
        const std::string label = TextManager::GetText(w.key_label(own));
        keys = keys.empty() ? label : TextManager::Fill("{0} or {1}", {keys, label});
    }
    return keys.empty() ? std::string() : TextManager::Fill("key {0}", {keys});
}

void work_part_actions(World& w) {
    PartActionState& st = w.service<PartActionState>();
    const Input& in = w.input();
    const bool free = gun_view_has_pad(w) && !in.interrupted();
    for (const PartAction& a : part_actions()) {
        if (std::string(a.id) == "fire") continue;  // fire holds tool button 1 (controls/tool_button_rule)
        const Binding& b = binding(w, a.id);
        Held& h = st.held[a.id];
        bool pressed = false, held = false;
        for (const std::string* c : {&b.key, &b.pad}) {
            if (c->empty()) continue;
            pressed |= in.key_pressed(*c);
            held |= in.key(*c);
        }
        if (free && pressed && !h.down) {
            h.down = true;
            h.part = part_for_action(w, a, &h.part_class);
            send(h.part.get(), h.part_class, "ActionDown", "OnMouseDown");
        }
        // Losing the pad or an interruption counts as a release, so no part stays pressed. A tap
        // shorter than a frame gets its down and up calls in the same pass.
        if (h.down && (!held || !free)) {
            h.down = false;
            send(h.part.get(), h.part_class, "ActionUp", "OnMouseUp");
            h.part = nullptr;
        }
    }
}

}  // namespace fireline
