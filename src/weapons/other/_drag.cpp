/*
 * Defines the class-wide prstDole, initially false, and registers it by name.
 */
#include "weapons/other/_drag.h"

namespace fireline {

using namespace platform;

bool _drag::prstDole = false;

void _drag::describe(Describe<_drag>& d) {
    d.static_field("prstDole", &_drag::prstDole, false);
}
FIRELINE_COMPONENT(_drag)

}  // namespace fireline
