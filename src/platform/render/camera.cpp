/*
 * Maps points between world space, normalized device coordinates and screen pixels for an
 * orthographic view. The conversions share the object's position and rotation, the half extents
 * and projectionScaleX. The per-point path, its matrix form and the inverse repeat the same steps,
 * so a change to one must be made in the others.
 */
#include "platform/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/registry.h"
#include "platform/world.h"

namespace platform {

void Camera::describe(Describe<Camera>& d) {
    d.field("orthographicSize", &Camera::orthographicSize);
    d.field("backgroundColor", &Camera::backgroundColor);
    d.field("projectionScaleX", &Camera::projectionScaleX);
    d.field("invertCulling", &Camera::invertCulling);
    d.field("depth", &Camera::depth);
}
FIRELINE_COMPONENT(Camera)

void Camera::snapshot(nlohmann::json& out) const {
    out["camera"] = {{"orthographicSize", orthographicSize}, {"mirrored", mirrored()}};
}

// Half the height times the screen's aspect: size 5 on 1920 x 1080 gives about 8.89. A height of 0
// counts as 1 to avoid dividing by zero.
float Camera::half_width() const {
    const World& w = world();
    return orthographicSize * static_cast<float>(w.screen_width()) / static_cast<float>(std::max(1, w.screen_height()));
}

Vec2 Camera::world_to_ndc(const Vec3& p) const {
    const Vec3 c = object().position();
    const Vec3 local = glm::inverse(object().rotation()) * (p - c);
    return {projectionScaleX * local.x / half_width(), local.y / half_height()};
}

Vec2 Camera::world_to_screen(const Vec3& p) const {
    const Vec2 ndc = world_to_ndc(p);
    const World& w = world();
    return {(ndc.x + 1) * 0.5f * static_cast<float>(w.screen_width()),
            (ndc.y + 1) * 0.5f * static_cast<float>(w.screen_height())};
}

Mat4 Camera::world_to_screen_matrix() const {
    const World& w = world();
    const float sw = static_cast<float>(w.screen_width()), sh = static_cast<float>(w.screen_height());
    // Built outermost step first: a point is moved relative to the camera, unrotated, scaled to
    // pixels, then shifted to the screen centre.
    Mat4 m = glm::translate(Mat4(1), Vec3(0.5f * sw, 0.5f * sh, 0));
    m = glm::scale(m, Vec3(0.5f * sw * projectionScaleX / half_width(), 0.5f * sh / half_height(), 1));
    m *= glm::mat4_cast(glm::inverse(object().rotation()));
    return glm::translate(m, -object().position());
}

Vec3 Camera::screen_to_world(const Vec2& s) const {
    const World& w = world();
    const float nx = s.x / static_cast<float>(std::max(1, w.screen_width())) * 2 - 1;
    const float ny = s.y / static_cast<float>(std::max(1, w.screen_height())) * 2 - 1;
    // A zero scale has no inverse, so 1 stands in.
    const float sx = projectionScaleX == 0 ? 1 : projectionScaleX;
    const Vec3 local{nx * half_width() / sx, ny * half_height(), 0};
    Vec3 p = object().position() + object().rotation() * local;
    p.z = 0;
    return p;
}

}  // namespace platform
