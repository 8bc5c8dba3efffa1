/*
 * Defines the class-wide drska, initially false, and registers it with the same default.
 */
#include "weapons/other/gunstock.h"

namespace fireline {

using namespace platform;

bool gunstock::drska = false;

void gunstock::describe(Describe<gunstock>& d) {
    d.static_field("drska", &gunstock::drska, false);
}
FIRELINE_COMPONENT(gunstock)

}  // namespace fireline
