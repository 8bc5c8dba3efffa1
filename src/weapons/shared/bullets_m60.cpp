#include "weapons/shared/bullets_m60.h"

namespace fireline {

using namespace platform;

int bullets_m60::Bullets = 100;
int bullets_m60::max_bullets = 100;

void bullets_m60::describe(Describe<bullets_m60>& d) {
    d.static_field("Bullets", &bullets_m60::Bullets, 100);
    d.static_field("max_bullets", &bullets_m60::max_bullets, 100);
}
FIRELINE_COMPONENT(bullets_m60)

}  // namespace fireline
