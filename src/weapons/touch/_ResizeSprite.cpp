/*
 * Enlarges a sprite evenly until it covers the camera's view, with some margin.
 */
#include "weapons/touch/_ResizeSprite.h"

#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

void _ResizeSprite::describe(Describe<_ResizeSprite>& d) { d.method("Resize", &_ResizeSprite::Resize); }
FIRELINE_COMPONENT(_ResizeSprite)

void _ResizeSprite::Resize() {
    auto* sr = object().get<SpriteRenderer>();
    if (!sr) return;
    // Reset first, so the size is measured without the scale of an earlier call.
    transform().local_scale = {1, 1, 1};
    const Vec3 s3 = object().lossy_scale();
    const Vec2 size = sr->local_max() - sr->local_min();
    const float w = size.x * s3.x, h = size.y * s3.y;
    Camera* cam = world().main_camera();
    if (!cam || w <= 0 || h <= 0 || world().screen_height() <= 0) return;
    const float view_h = 2 * cam->orthographicSize;
    const float view_w =
        view_h / static_cast<float>(world().screen_height()) * static_cast<float>(world().screen_width());
    const float a = view_w / w;
    // Only a sprite narrower than the screen's shape is blown up; a wide one stays as it is.
    if (a * 1.15f > view_h / h) transform().local_scale = {a * 1.2f, a * 1.2f, 1.2f};
}

}  // namespace fireline
