#pragma once
// A flat textured rectangle in its object's local x/y plane, centred on the object: the camera background.
// Its material holds the texture and how it tiles; disabling the component hides it.

#include <memory>

#include "platform/component.h"
#include "platform/math.h"

namespace platform {

template <class T>
class Describe;
class Texture;

struct Material {
    std::shared_ptr<Texture> mainTexture;
    // The part of the texture shown: u from offset.x to offset.x + scale.x (1, 1 and 0, 0 show it whole).
    Vec2 mainTextureScale{1, 1};
    Vec2 mainTextureOffset{0, 0};
    Color color{1, 1, 1, 1};
};

class PlaneRenderer : public Component {
public:
    Vec2 size{10, 10};  // local width and height in world units
    int sortingOrder = 0;
    Material material;

    static void describe(Describe<PlaneRenderer>& d);
    void snapshot(nlohmann::json& out) const override;

    // The world-space box around the plane (its corners through the object's transform).
    struct Bounds {
        Vec3 min{0}, max{0};
        Vec3 size() const { return max - min; }
    };
    Bounds bounds() const;
    // Shown: enabled, active and with a picture to show.
    bool drawn() const;
};

}  // namespace platform
