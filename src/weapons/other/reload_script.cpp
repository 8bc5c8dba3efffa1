/*
 * Defines three class-wide reload flags, all initially false, and registers them with matching
 * defaults; being static, they are shared by all instances.
 */
#include "weapons/other/reload_script.h"

namespace fireline {

using namespace platform;

bool reload_script::reloaded = false;
bool reload_script::OnceReloaded = false;
bool reload_script::prstDole = false;

void reload_script::describe(Describe<reload_script>& d) {
    d.static_field("reloaded", &reload_script::reloaded, false);
    d.static_field("OnceReloaded", &reload_script::OnceReloaded, false);
    d.static_field("prstDole", &reload_script::prstDole, false);
}
FIRELINE_COMPONENT(reload_script)

}  // namespace fireline
