/*
 * Points the nine tool buttons of the scene's panel at the enabled weapon's own parts and labels,
 * so the buttons themselves need no change per gun.
 */
#include "scene/gun_tool_buttons.h"

#include "platform/world.h"
#include "scene/tool_buttons.h"

namespace fireline {

using namespace platform;

void gun_tool_buttons::describe(Describe<gun_tool_buttons>& d) {
    d.field("parts", &gun_tool_buttons::parts);
    d.field("labels", &gun_tool_buttons::labels);
    d.field("guide", &gun_tool_buttons::guide);
}
FIRELINE_COMPONENT(gun_tool_buttons)

void gun_tool_buttons::on_enable() {
    GameObject* panel = world().find("panel_gun_menu");
    if (!panel) return;
    for (int k = 1; k <= 9; ++k) {
        GameObject* b = panel->child("btn_gun_meny_" + std::to_string(k));
        auto* fwd = b ? b->get<_toolScript_ButtonsReflection>() : nullptr;
        if (!fwd) continue;
        const std::size_t i = static_cast<std::size_t>(k - 1);
        // Entries past the end of a list are cleared, not skipped, so a shorter gun leaves nothing
        // of the last one behind.
        fwd->button = i < parts.size() ? parts[i] : Ref<GameObject>();
        fwd->label = i < labels.size() ? labels[i] : std::string();
    }
}

}  // namespace fireline
