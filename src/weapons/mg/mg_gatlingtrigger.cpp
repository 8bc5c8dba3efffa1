#include "weapons/mg/mg_gatlingtrigger.h"

namespace fireline {

using namespace platform;

bool mg_gatlingtrigger::pressed = false;
int mg_gatlingtrigger::P = 0;

void mg_gatlingtrigger::describe(Describe<mg_gatlingtrigger>& d) {
    d.static_field("pressed", &mg_gatlingtrigger::pressed, false);
    d.static_field("P", &mg_gatlingtrigger::P, 0);
}
FIRELINE_COMPONENT(mg_gatlingtrigger)

}  // namespace fireline
