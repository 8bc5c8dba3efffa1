#include "effects/mirror.h"

namespace fireline {

using namespace platform;

void mirror::describe(Describe<mirror>& d) {
    d.field("camera", &mirror::camera);
    d.field("mir", &mirror::mir);
    d.static_field("mirorBool", &mirror::mirorBool, false);
}
FIRELINE_COMPONENT(mirror)

void mirror::start() { camera = object().get<Camera>(); }

void mirror::on_pre_render() {
    mir = mirorBool ? -1 : 1;
    if (!camera) return;
    camera->projectionScaleX = static_cast<float>(mir);
    // A flipped projection turns faces around; culling is inverted for every frame, as the renderer expects.
    camera->invertCulling = true;
}

}  // namespace fireline
