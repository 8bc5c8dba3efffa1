#pragma once
// The orthographic camera: its size is half the visible height in world units.

#include <functional>

#include "platform/component.h"
#include "platform/math.h"

namespace platform {

template <class T>
class Describe;

class Camera : public Component {
public:
    float orthographicSize = 5;
    Color backgroundColor{0.1f, 0.1f, 0.12f, 1};
    // The projection's x scale: -1 mirrors the whole frame (the mirrored-view setting writes it every frame).
    float projectionScaleX = 1;
    // Mirrored projections flip triangle winding; the renderer reads this to keep faces visible.
    bool invertCulling = false;
    float depth = 0;

    static void describe(Describe<Camera>& d);
    void snapshot(nlohmann::json& out) const override;

    bool mirrored() const { return projectionScaleX < 0; }
    float half_height() const { return orthographicSize; }
    float half_width() const;
    // Screen pixels: origin at the bottom left, y up.
    Vec2 world_to_screen(const Vec3& p) const;
    // The same mapping as one matrix (x and y of the product), for many points at once.
    Mat4 world_to_screen_matrix() const;
    Vec3 screen_to_world(const Vec2& s) const;
    // World to normalized device x/y in -1..1 (mirror applied).
    Vec2 world_to_ndc(const Vec3& p) const;
};

}  // namespace platform
