#include "weapons/mg/mg_mguntrigger.h"

namespace fireline {

using namespace platform;

bool mg_mguntrigger::pressed = false;
int mg_mguntrigger::P = 0;

void mg_mguntrigger::describe(Describe<mg_mguntrigger>& d) {
    d.static_field("pressed", &mg_mguntrigger::pressed, false);
    d.static_field("P", &mg_mguntrigger::P, 0);
}
FIRELINE_COMPONENT(mg_mguntrigger)

}  // namespace fireline
