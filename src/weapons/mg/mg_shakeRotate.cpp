#include "weapons/mg/mg_shakeRotate.h"

namespace fireline {

using namespace platform;

float mg_shakeRotate::rotate = 0;
float mg_shakeRotate::rotateFloat = 0.5f;

void mg_shakeRotate::describe(Describe<mg_shakeRotate>& d) {
    d.static_field("rotate", &mg_shakeRotate::rotate, 0);
    d.static_field("rotateFloat", &mg_shakeRotate::rotateFloat, 0.5f);
}
FIRELINE_COMPONENT(mg_shakeRotate)

}  // namespace fireline
