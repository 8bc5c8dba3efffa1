/*
 * Registers the M60's two reload flags, which are inherited from the shared state and so not
 * defined here.
 */
#include "weapons/other/reload_script_m60.h"

namespace fireline {

using namespace platform;

void reload_script_m60::describe(Describe<reload_script_m60>& d) {
    d.static_field("reloaded", &reload_script_m60::reloaded, false);
    d.static_field("OnceReloaded", &reload_script_m60::OnceReloaded, false);
}
FIRELINE_COMPONENT(reload_script_m60)

}  // namespace fireline
