/*
 * Registers the sprite's content fields, reports its state and derives its local rectangle from
 * pivot and size.
 */
#include "platform/render/sprite_renderer.h"

#include "platform/registry.h"

namespace platform {

void SpriteRenderer::describe(Describe<SpriteRenderer>& d) {
    d.field("sprite", &SpriteRenderer::sprite);
    d.field("color", &SpriteRenderer::color);
    d.field("sortingOrder", &SpriteRenderer::sortingOrder);
    d.field("flipX", &SpriteRenderer::flipX);
    d.field("flipY", &SpriteRenderer::flipY);
}
FIRELINE_COMPONENT(SpriteRenderer)

void SpriteRenderer::snapshot(nlohmann::json& out) const {
    out["sprite"] = sprite ? nlohmann::json(sprite->path) : nlohmann::json(nullptr);
    out["spriteVisible"] = sprite && is_active_and_enabled() && color.a > 0;
}

// With local_max() this spans the sprite: 200 by 100 pixels at 100 per unit and a centred pivot
// give (-1, -0.5) to (1, 0.5). The flips are not applied.
Vec2 SpriteRenderer::local_min() const {
    if (!sprite) return {0, 0};
    return -sprite->pivot * sprite->size();
}

Vec2 SpriteRenderer::local_max() const {
    if (!sprite) return {0, 0};
    return (Vec2(1, 1) - sprite->pivot) * sprite->size();
}

}  // namespace platform
