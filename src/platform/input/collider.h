#pragma once
// A rectangle that receives pointer events for its object. By default it takes its sprite's bounds.

#include <optional>

#include "platform/component.h"
#include "platform/math.h"

namespace platform {

template <class T>
class Describe;
class Camera;

class BoxCollider : public Component {
public:
    bool useSpriteBounds = true;
    Vec2 size{1, 1};
    Vec2 offset{0, 0};

    static void describe(Describe<BoxCollider>& d);

    // Local-space rectangle.
    void local_rect(Vec2& min, Vec2& max) const;
    // Whether a screen point falls inside, seen through the camera (rotation and mirror included).
    bool hit(const Camera& cam, Vec2 screen) const;
    // The same through the camera's world-to-screen matrix, worked out once for a whole pass over the colliders.
    bool hit(const Mat4& world_to_screen, Vec2 screen) const;
    // Centre of the rectangle on screen.
    Vec2 screen_center(const Camera& cam) const;
};

}  // namespace platform
