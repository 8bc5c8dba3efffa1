#pragma once
// Draws one sprite at its object's transform, in sorting order.

#include "platform/component.h"
#include "platform/math.h"
#include "platform/res/assets.h"

namespace platform {

template <class T>
class Describe;

class SpriteRenderer : public Component {
public:
    SpriteRef sprite;
    Color color;
    int sortingOrder = 0;
    bool flipX = false;
    bool flipY = false;

    static void describe(Describe<SpriteRenderer>& d);
    void snapshot(nlohmann::json& out) const override;

    // Local-space rectangle of the sprite (pivot at the object's origin); zero when no sprite.
    Vec2 local_min() const;
    Vec2 local_max() const;
};

}  // namespace platform
