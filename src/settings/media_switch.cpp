/*
 * Shows one entry of the shared switch list every frame and flips it by turning the settings
 * panel's own toggle. The new value comes back through checkKontrole_b and is not set here.
 */
#include "settings/media_switch.h"

#include "platform/world.h"
#include "settings/save_load_GlobalSettings.h"

namespace fireline {

using namespace platform;

void media_switch::describe(Describe<media_switch>& d) {
    d.field("index", &media_switch::index);
    d.field("settings", &media_switch::settings);
    d.field("on", &media_switch::on);
    d.method("flip", &media_switch::flip);
}
FIRELINE_COMPONENT(media_switch)

void media_switch::update() {
    const auto& b = save_load_GlobalSettings::checkKontrole_b;
    // The shared list starts empty, so an index outside it, negative ones included, reads as off.
    const bool state = index >= 0 && static_cast<std::size_t>(index) < b.size() && b[static_cast<std::size_t>(index)];
    if (on && on->active_self() != state) on->set_active(state);
}

void media_switch::flip() {
    if (!settings) return;
    auto* panel = settings->get<save_load_GlobalSettings>();
    if (!panel || index < 0 || static_cast<std::size_t>(index) >= panel->checkKontrole.size()) {
        world().log().warning("media switch: the settings panel has no switch " + std::to_string(index));
        return;
    }
    const bool was_open = settings->active_self();
    if (!was_open) settings->set_active(true);  // loads the stored switches into the panel
    // This must come after the panel is active: its on_enable sets the toggles from the store and
    // would undo an earlier turn.
    if (Toggle* t = panel->checkKontrole[static_cast<std::size_t>(index)].get()) t->set_is_on(!t->isOn);
    if (!was_open) settings->set_active(false);  // saves them and applies them to the view that is up
}

}  // namespace fireline
