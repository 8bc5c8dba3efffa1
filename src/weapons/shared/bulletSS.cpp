#include "weapons/shared/bulletSS.h"

namespace fireline {

using namespace platform;

int bulletSS::Bullets = 30;
int bulletSS::max_bullets = 30;

void bulletSS::describe(Describe<bulletSS>& d) {
    d.static_field("Bullets", &bulletSS::Bullets, 30);
    d.static_field("max_bullets", &bulletSS::max_bullets, 30);
}
FIRELINE_COMPONENT(bulletSS)

}  // namespace fireline
