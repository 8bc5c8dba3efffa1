/*
 * Works out how many screen pixels one canvas unit covers and the root rectangle that follows from
 * it. scale_for is pure arithmetic; scale_factor feeds it the world's screen size and the
 * component's fields and keeps the last result, and root_frame builds on that. Enabling only
 * reports unusable fields and leaves them as they are, since scale_for substitutes its own values
 * at each computation.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/registry.h"
#include "platform/world.h"

namespace platform {

void Canvas::describe(Describe<Canvas>& d) {
    d.field("referenceResolution", &Canvas::referenceResolution);
    d.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    d.field("expand", &Canvas::expand);
    d.field("sortingOrder", &Canvas::sortingOrder);
}
FIRELINE_COMPONENT(Canvas)

namespace {
bool good_reference(Vec2 r) { return std::isfinite(r.x) && std::isfinite(r.y) && r.x > 0 && r.y > 0; }
}  // namespace

void Canvas::on_enable() {
    shown_ = true;
    if (!good_reference(referenceResolution))
        world().log().error(object().path() +
                            ": Canvas referenceResolution must be two positive numbers; using 1920 x 1080");
    // The negated range test is also true for NaN, which fails both comparisons.
    if (!(matchWidthOrHeight >= 0 && matchWidthOrHeight <= 1))
        world().log().warning(object().path() + ": Canvas matchWidthOrHeight outside 0..1 is clamped");
}

void Canvas::on_disable() { shown_ = false; }

float Canvas::scale_for(Vec2 screen, Vec2 reference, float match, bool expand) {
    if (!good_reference(reference)) reference = {1920, 1080};
    if (expand) return std::min(std::max(1.0f, screen.x) / reference.x, std::max(1.0f, screen.y) / reference.y);
    const float m = std::isfinite(match) ? std::clamp(match, 0.0f, 1.0f) : 0.5f;
    // Averaging logarithms gives the geometric mean: 3840 x 1080 against 1920 x 1080 has ratios 2
    // and 1, so a match of 0.5 yields about 1.414. Raising the screen size to at least 1 keeps the
    // logarithm finite for an empty window.
    const double lw = std::log(std::max(1.0f, screen.x) / reference.x);
    const double lh = std::log(std::max(1.0f, screen.y) / reference.y);
    return static_cast<float>(std::exp(lw + (lh - lw) * m));
}

float Canvas::scale_factor() const {
    const World& w = world();
    const ScaleKey key{static_cast<float>(w.screen_width()),
                       static_cast<float>(w.screen_height()),
                       referenceResolution.x,
                       referenceResolution.y,
                       matchWidthOrHeight,
                       expand ? 1 : 0};
    static_assert(sizeof(ScaleKey) == 6 * 4, "compared bit for bit: no padding");
    // Comparing bits lets a NaN field match itself, so the kept scale is still reused.
    if (scale_kept_ && std::memcmp(&key, &scale_made_from_, sizeof key) == 0) return kept_scale_;
    scale_made_from_ = key;
    kept_scale_ = scale_for({key.screen_w, key.screen_h}, referenceResolution, matchWidthOrHeight, expand);
    scale_kept_ = true;
    return kept_scale_;
}

UiFrame Canvas::root_frame() const {
    const float s = scale_factor();
    const World& w = world();
    UiFrame f;
    f.to_screen = glm::scale(Mat4(1.0f), Vec3(s, s, 1));
    f.rect.min = {0, 0};
    // 1280 x 720 at scale 2/3 gives a 1920 x 1080 rectangle.
    f.rect.max = {static_cast<float>(std::max(1, w.screen_width())) / s,
                  static_cast<float>(std::max(1, w.screen_height())) / s};
    return f;
}

}  // namespace platform
