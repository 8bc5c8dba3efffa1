/*
 * Gives an object a rectangle and tests screen points against it. local_rect() supplies the
 * rectangle to both hit() and screen_center(), so the two agree on its place.
 */
#include "platform/input/collider.h"

#include "platform/registry.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"

namespace platform {

void BoxCollider::describe(Describe<BoxCollider>& d) {
    d.field("useSpriteBounds", &BoxCollider::useSpriteBounds);
    d.field("size", &BoxCollider::size);
    d.field("offset", &BoxCollider::offset);
}
FIRELINE_COMPONENT(BoxCollider)

void BoxCollider::local_rect(Vec2& min, Vec2& max) const {
    // Without a renderer or a sprite this falls through to size and offset.
    if (useSpriteBounds) {
        if (auto* sr = object().get<SpriteRenderer>(); sr && sr->sprite) {
            min = sr->local_min();
            max = sr->local_max();
            return;
        }
    }
    // offset is the centre and size the full extent: size (2, 1) at offset (1, 0) spans (0, -0.5)
    // to (2, 0.5).
    min = offset - size * 0.5f;
    max = offset + size * 0.5f;
}

bool BoxCollider::hit(const Camera& cam, Vec2 screen) const { return hit(cam.world_to_screen_matrix(), screen); }

bool BoxCollider::hit(const Mat4& world_to_screen, Vec2 screen) const {
    // Project the four corners to screen and test the point against the (possibly rotated) quad.
    Vec2 mn, mx;
    local_rect(mn, mx);
    const Mat4 m = world_to_screen * object().world_matrix();
    Vec2 q[4];
    // Listed around the outline, since the loop below joins neighbours into edges.
    const Vec2 corners[4] = {{mn.x, mn.y}, {mx.x, mn.y}, {mx.x, mx.y}, {mn.x, mx.y}};
    for (int i = 0; i < 4; ++i) q[i] = Vec2(m * glm::vec4(corners[i], 0, 1));
    // Inside a convex quad: the point is on the same side of every edge.
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const Vec2 a = q[i], b = q[(i + 1) % 4];
        const float cross = (b.x - a.x) * (screen.y - a.y) - (b.y - a.y) * (screen.x - a.x);
        const int s = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
        // A point on an edge's line takes neither side, so the border counts as inside.
        if (s == 0) continue;
        // The first side found sets the rule because mirroring reverses the winding.
        if (sign == 0) sign = s;
        else if (s != sign) return false;
    }
    // Still zero when the quad has collapsed to a point, which cannot be hit.
    return sign != 0;
}

Vec2 BoxCollider::screen_center(const Camera& cam) const {
    Vec2 mn, mx;
    local_rect(mn, mx);
    const Vec2 c = (mn + mx) * 0.5f;
    return cam.world_to_screen(Vec3(object().world_matrix() * glm::vec4(c, 0, 1)));
}

}  // namespace platform
