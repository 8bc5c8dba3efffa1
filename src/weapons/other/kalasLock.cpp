/*
 * Defines five class-wide selector flags, all initially false, and registers them by name.
 */
#include "weapons/other/kalasLock.h"

namespace fireline {

using namespace platform;

bool kalasLock::locked = false;
bool kalasLock::semi = false;
bool kalasLock::auto_ = false;
bool kalasLock::down = false;
bool kalasLock::prstDole = false;

void kalasLock::describe(Describe<kalasLock>& d) {
    d.static_field("locked", &kalasLock::locked, false);
    d.static_field("semi", &kalasLock::semi, false);
    // Registered without the underscore, which the member needs because auto is a C++ keyword.
    d.static_field("auto", &kalasLock::auto_, false);
    d.static_field("down", &kalasLock::down, false);
    d.static_field("prstDole", &kalasLock::prstDole, false);
}
FIRELINE_COMPONENT(kalasLock)

}  // namespace fireline
