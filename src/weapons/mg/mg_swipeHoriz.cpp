#include "weapons/mg/mg_swipeHoriz.h"

namespace fireline {

using namespace platform;

bool mg_swipeHoriz::locked = false;
bool mg_swipeHoriz::auto_ = false;
bool mg_swipeHoriz::prstDole = false;

void mg_swipeHoriz::describe(Describe<mg_swipeHoriz>& d) {
    d.static_field("locked", &mg_swipeHoriz::locked, false);
    d.static_field("auto", &mg_swipeHoriz::auto_, false);
    d.static_field("prstDole", &mg_swipeHoriz::prstDole, false);
}
FIRELINE_COMPONENT(mg_swipeHoriz)

}  // namespace fireline
