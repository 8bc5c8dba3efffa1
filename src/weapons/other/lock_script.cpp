/*
 * Defines the rifle selector's two class-wide flags, starting on safe with automatic off, and
 * registers them with matching defaults.
 */
#include "weapons/other/lock_script.h"

namespace fireline {

using namespace platform;

bool lock_script::lock_locked = true;
bool lock_script::lock_auto = false;

void lock_script::describe(Describe<lock_script>& d) {
    d.static_field("lock_locked", &lock_script::lock_locked, true);
    d.static_field("lock_auto", &lock_script::lock_auto, false);
}
FIRELINE_COMPONENT(lock_script)

}  // namespace fireline
