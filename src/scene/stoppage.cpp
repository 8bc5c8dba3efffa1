#include "scene/stoppage.h"

#include "guns/shot_cone.h"
#include "i18n/TextManager.h"
#include "platform/math.h"
#include "platform/world.h"
#include "scene/main_init.h"
#include "weapons/shared/trigger_core.h"

namespace fireline {

using namespace platform;

namespace {

const bool kStoppageChecked = (trigger_core::set_stoppage_check(&stoppage::check), true);

}  // namespace

void stoppage::describe(Describe<stoppage>& d) {
    d.field("stuck", &stoppage::stuck);
    d.field("box", &stoppage::box);
    d.field("caption", &stoppage::caption);
    d.static_field("jammed", &stoppage::jammed, false);
    d.static_field("kind", &stoppage::kind, 0);
    d.static_field("clicked", &stoppage::clicked, false);
    d.static_field("guided", &stoppage::guided, false);
    d.static_field("count", &stoppage::count, 0);
}
FIRELINE_COMPONENT(stoppage)

bool stoppage::jams_on() {
    const auto& b = main_init::checkKontrole_b;
    return kJamsSwitch < b.size() && b[kJamsSwitch];
}

int stoppage::check(World& w) {
    (void)kStoppageChecked;
    if (!jams_on()) return 0;
    const GunRow* gun = main_init::gun_up(w);
    if (!gun) return 0;
    const int kind = stoppage_after(*gun, w.random());
    if (!kind) return 0;
    ++count;
    w.log().info(std::string("stoppage: ") +
                 (kind == 1 ? "failed_to_feed (a round failed to feed)" : "stuck_case (a case stuck in the port)"));
    return kind;
}

std::string stoppage::fix_for(const std::string& family, int kind) {
    // Whole sentences, so a language may order what failed and its fix as it needs.
    if (family == "rotary")
        return kind == 1
                   ? TextManager::GetText("Stoppage: a round failed to feed. Switch the motor off and on to clear it.")
                   : TextManager::GetText(
                         "Stoppage: a case is stuck in the port. Switch the motor off and on to clear it.");
    return kind == 1
               ? TextManager::GetText("Stoppage: a round failed to feed. Work the charging handle to clear it.")
               : TextManager::GetText("Stoppage: a case is stuck in the port. Work the charging handle to clear it.");
}

void stoppage::on_disable() {
    // Leaving the gun view leaves no stoppage behind for the next gun.
    trigger_core::clear_stoppage();
    if (stuck) stuck->set_active(false);
    if (box) box->set_active(false);
}

void stoppage::update() {
    if (stuck && stuck->active_self() != jammed) stuck->set_active(jammed);
    if (jammed && stuck) {
        // In the port: where the gun throws its shells out.
        if (GameObject* port = world().find("Caure")) stuck->set_position(port->position());
        // The shell sprite stands upright: a stuck case stands up out of the port, a round that failed to feed lies in
        // it.
        stuck->transform().local_rotation = quat_from_euler({0, 0, kind == 2 ? 20.0f : 75.0f});
    }
    const bool say = jammed && !guided;
    if (box && box->active_self() != say) {
        box->set_active(say);
        if (say && caption) {
            const GunRow* gun = main_init::gun_up(world());
            caption->set_text(fix_for(gun ? gun->family : "", kind));
        }
    }
    // Named once: the first stoppage cleared, the player knows.
    if (!jammed && count > 0) guided = true;
}

}  // namespace fireline
