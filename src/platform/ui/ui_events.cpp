#include "platform/ui/ui_events.h"

#include <string_view>

#include "platform/registry.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_draw.h"
#include "platform/world.h"

namespace platform {

// Per-world pointer state of the UI. Each event has its own receiver: the nearest object, from the element hit
// upwards, with a component that takes that event.
struct UiPointerState {
    Ref<GameObject> entered;  // who got OnPointerEnter for what is under the pointer
    Ref<GameObject> exit_to;  // who gets OnPointerExit when the pointer leaves it
    bool pressing = false;
    Ref<GameObject> up_to, click_to, drag_to;
};

namespace {

bool takes(const GameObject& o, std::string_view method) {
    for (const auto& c : o.components())
        if (c->info() && c->info()->method(method)) return true;
    return false;
}

GameObject* receiver(GameObject* hit, std::string_view method) {
    for (GameObject* o = hit; o; o = o->parent())
        if (takes(*o, method)) return o;
    return nullptr;
}

void deliver(const Ref<GameObject>& to, const char* method) {
    if (GameObject* o = to.get(); o && o->active_in_hierarchy()) o->send(method, {}, false);
}

}  // namespace

bool ui_pointer_idle(World& w) {
    const UiPointerState& st = w.service<UiPointerState>();
    return !st.pressing && !st.entered.get() && !st.exit_to.get();
}

bool ui_dispatch_pointer(World& w) {
    UiPointerState& st = w.service<UiPointerState>();
    Input& in = w.input();
    Graphic* g = ui_raycast(w, in.pointer_position());
    GameObject* hit = g ? &g->object() : nullptr;

    // Moving between two parts of one button is not leaving it: exit and enter only when the receiver changes.
    GameObject* exit_to = receiver(hit, "OnPointerExit");
    if (st.exit_to.get() != exit_to) {
        deliver(st.exit_to, "OnPointerExit");
        st.exit_to = exit_to;
    }
    GameObject* enter_to = receiver(hit, "OnPointerEnter");
    if (st.entered.get() != enter_to) {
        st.entered = enter_to;
        deliver(st.entered, "OnPointerEnter");
    }

    const bool was_pressing = st.pressing;
    if (in.pointer_pressed() && hit) {
        st.pressing = true;
        st.up_to = receiver(hit, "OnPointerUp");
        st.click_to = receiver(hit, "OnPointerClick");
        st.drag_to = receiver(hit, "OnDrag");
        deliver(Ref<GameObject>(receiver(hit, "OnPointerDown")), "OnPointerDown");
    } else if (st.pressing && in.pointer_held()) {
        deliver(st.drag_to, "OnDrag");
    } else if (st.pressing) {
        // Released (or the hold was lost): the pressed element hears of it wherever the pointer is now.
        const Ref<GameObject> up_to = st.up_to, click_to = st.click_to;
        st.pressing = false;
        st.up_to = st.click_to = st.drag_to = nullptr;
        deliver(up_to, "OnPointerUp");
        if (click_to && receiver(hit, "OnPointerClick") == click_to.get()) deliver(click_to, "OnPointerClick");
    }
    return hit != nullptr || was_pressing || st.pressing;
}

}  // namespace platform
