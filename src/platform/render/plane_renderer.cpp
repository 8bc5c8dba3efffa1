/*
 * Computes a textured plane's world-space box and decides whether it has something to show; the
 * snapshot reports both. The box is worked out from the object's transform on each call, so it
 * follows movement without an update step.
 */
#include "platform/render/plane_renderer.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/camera/camera_service.h"
#include "platform/object.h"
#include "platform/registry.h"

namespace platform {

// The material is not registered here, so these content fields cannot set it.
void PlaneRenderer::describe(Describe<PlaneRenderer>& d) {
    d.field("size", &PlaneRenderer::size);
    d.field("sortingOrder", &PlaneRenderer::sortingOrder);
}
FIRELINE_COMPONENT(PlaneRenderer)

PlaneRenderer::Bounds PlaneRenderer::bounds() const {
    const Mat4 m = object().world_matrix();
    Bounds b;
    bool first = true;
    for (float x : {-0.5f, 0.5f})
        for (float y : {-0.5f, 0.5f}) {
            const Vec3 p = Vec3(m * glm::vec4(x * size.x, y * size.y, 0, 1));
            // The first corner seeds both ends; starting from the zero box would pull the world
            // origin into the bounds. A 10 by 10 plane turned 45 degrees about z gets a box about
            // 14.14 wide.
            b.min = first ? p : glm::min(b.min, p);
            b.max = first ? p : glm::max(b.max, p);
            first = false;
        }
    return b;
}

bool PlaneRenderer::drawn() const {
    return is_active_and_enabled() && material.mainTexture && material.mainTexture->picture() && material.color.a > 0;
}

void PlaneRenderer::snapshot(nlohmann::json& out) const {
    const Bounds b = bounds();
    out["plane"] = {{"enabled", is_active_and_enabled()},
                    {"drawn", drawn()},
                    {"boundsMin", {b.min.x, b.min.y}},
                    {"boundsMax", {b.max.x, b.max.y}},
                    {"textureScale", {material.mainTextureScale.x, material.mainTextureScale.y}},
                    {"hasTexture", material.mainTexture != nullptr}};
}

}  // namespace platform
