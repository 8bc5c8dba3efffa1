#include "weapons/shared/mg_bulletsNo.h"

namespace fireline {

using namespace platform;

int mg_bulletsNo::Bullets = 0;
int mg_bulletsNo::max_bullets = 0;

void mg_bulletsNo::describe(Describe<mg_bulletsNo>& d) {
    d.static_field("Bullets", &mg_bulletsNo::Bullets, 0);
    d.static_field("max_bullets", &mg_bulletsNo::max_bullets, 0);
}
FIRELINE_COMPONENT(mg_bulletsNo)

}  // namespace fireline
