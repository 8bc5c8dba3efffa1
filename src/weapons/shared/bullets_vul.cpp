#include "weapons/shared/bullets_vul.h"

namespace fireline {

using namespace platform;

int bullets_vul::Bullets = 50;
int bullets_vul::max_bullets = 50;

void bullets_vul::describe(Describe<bullets_vul>& d) {
    d.static_field("Bullets", &bullets_vul::Bullets, 50);
    d.static_field("max_bullets", &bullets_vul::max_bullets, 50);
}
FIRELINE_COMPONENT(bullets_vul)

}  // namespace fireline
