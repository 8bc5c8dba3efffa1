/*
 * Works out where UI elements sit, on demand. ui_frame_of finds the outermost canvas, starts from
 * its root frame and applies ui_child_frame once per level down to the object; the RectTransform
 * queries all go through it. Each RectTransform keeps its last frame with the inputs it came from,
 * so changing a field or moving an ancestor needs no invalidation call. Const queries write that
 * cache, so sharing them between threads needs outside locking.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/registry.h"
#include "platform/ui/canvas.h"

namespace platform {

void RectTransform::describe(Describe<RectTransform>& d) {
    d.field("anchorMin", &RectTransform::anchorMin);
    d.field("anchorMax", &RectTransform::anchorMax);
    d.field("pivot", &RectTransform::pivot);
    d.field("anchoredPosition", &RectTransform::anchoredPosition);
    d.field("sizeDelta", &RectTransform::sizeDelta);
}
FIRELINE_COMPONENT(RectTransform)

void RectTransform::snapshot(nlohmann::json& out) const {
    out["anchoredPosition"] = FieldCodec<Vec2>::write(anchoredPosition);
}

// ---------------------------------------------------------------- frames

Vec2 UiFrame::screen_point(Vec2 local) const {
    const glm::vec4 p = to_screen * glm::vec4(local, 0, 1);
    return {p.x, p.y};
}

// Solves the 2x2 system of the matrix's x and y columns by Cramer's rule. With scale 2 and offset
// (10, 20), screen (30, 40) gives d = (20, 20), det = 4 and local (10, 10).
std::optional<Vec2> UiFrame::local_point(Vec2 screen) const {
    // Only x and y matter: local points all lie at z = 0.
    const Vec2 a{to_screen[0].x, to_screen[0].y};
    const Vec2 b{to_screen[1].x, to_screen[1].y};
    const Vec2 d = screen - Vec2(to_screen[3].x, to_screen[3].y);
    const float det = a.x * b.y - b.x * a.y;
    if (!std::isfinite(det) || std::abs(det) < 1e-12f) return std::nullopt;
    return Vec2{(d.x * b.y - b.x * d.y) / det, (a.x * d.y - d.x * a.y) / det};
}

std::array<Vec2, 4> UiFrame::corners_of(const UiRect& r) const {
    return {screen_point(r.min), screen_point({r.max.x, r.min.y}), screen_point(r.max),
            screen_point({r.min.x, r.max.y})};
}

UiRect UiFrame::screen_rect() const {
    const auto c = corners();
    // Starts from a real corner, not from zero, so the box doesn't stretch to the screen origin.
    UiRect out{c[0], c[0]};
    for (const Vec2& p : c) {
        out.min = glm::min(out.min, p);
        out.max = glm::max(out.max, p);
    }
    return out;
}

bool UiFrame::contains(Vec2 screen) const {
    // Written as a negated test so that NaN sizes are turned away along with empty and inverted
    // ones.
    if (!(rect.width() > 0 && rect.height() > 0)) return false;
    const auto l = local_point(screen);
    if (!l) return false;
    // A hair of slack so a point on a shared edge is not lost to rounding through the scale.
    constexpr float eps = 1e-4f;
    return l->x >= rect.min.x - eps && l->x <= rect.max.x + eps && l->y >= rect.min.y - eps && l->y <= rect.max.y + eps;
}

// The length of the y column, so turning the element in the plane leaves it unchanged and a
// mirrored scale still gives a positive size.
float UiFrame::y_scale() const { return glm::length(Vec2(to_screen[1].x, to_screen[1].y)); }

Canvas* ui_canvas_of(const GameObject& o) {
    Canvas* found = nullptr;
    // Doesn't stop at the first hit: with nested canvases the last one found, the outermost, wins.
    for (const GameObject* p = &o; p; p = p->parent())
        if (auto* c = p->get<Canvas>()) found = c;
    return found;
}

namespace {

UiFrame child_frame_made(const UiFrame& parent, const GameObject& child, const RectTransform& rt) {
    const Vec2 psize = parent.rect.size();
    const Vec2 amin = parent.rect.min + rt.anchorMin * psize;
    const Vec2 amax = parent.rect.min + rt.anchorMax * psize;
    // Anchors are fractions of the parent and sizeDelta is added to their span. In a parent 200
    // wide, anchors 0 and 1 with sizeDelta -20 give 180; equal anchors give sizeDelta itself.
    const Vec2 size = (amax - amin) + rt.sizeDelta;
    const Vec2 origin = amin + (amax - amin) * rt.pivot + rt.anchoredPosition;

    const Transform& t = child.transform();
    // The pivot is the local origin, so rotation and scale act around it. Position comes from the
    // anchors alone; the Transform contributes just its rotation and scale.
    Mat4 local = glm::translate(Mat4(1.0f), Vec3(origin, 0));
    local = local * glm::mat4_cast(t.local_rotation);
    local = glm::scale(local, t.local_scale);

    UiFrame f;
    f.to_screen = parent.to_screen * local;
    f.rect.min = -rt.pivot * size;
    f.rect.max = (Vec2(1, 1) - rt.pivot) * size;
    return f;
}

}  // namespace

UiFrame ui_child_frame(const UiFrame& parent, const GameObject& child) {
    const RectTransform* rt = child.get<RectTransform>();
    // An object without a RectTransform adds nothing, not even its own rotation or scale.
    if (!rt) return parent;
    // Padding bytes could differ between equal keys and defeat memcmp. The 10 floats are the five
    // Vec2 fields; a new layout input must join the key, or stale frames would be returned.
    static_assert(sizeof(RectTransform::FrameKey) == sizeof(UiFrame) + sizeof(Transform) + 10 * sizeof(float),
                  "compared bit for bit: no padding");
    RectTransform::FrameKey key{parent,    child.transform(),    rt->anchorMin, rt->anchorMax,
                                rt->pivot, rt->anchoredPosition, rt->sizeDelta};
    // The parent frame is part of the key, so a change higher up reaches every level below.
    // Comparing bits lets an unchanged NaN match, and 0 against -0 merely costs a recalculation.
    if (rt->kept_valid_ && std::memcmp(&key, &rt->made_from_, sizeof key) == 0) return rt->kept_;
    rt->made_from_ = key;
    rt->kept_ = child_frame_made(parent, child, *rt);
    rt->kept_valid_ = true;
    return rt->kept_;
}

bool ui_frame_of(const GameObject& o, UiFrame& out) {
    out = UiFrame{};
    Canvas* canvas = ui_canvas_of(o);
    if (!canvas) return false;
    std::vector<const GameObject*> chain;
    // Stops short of the canvas object, whose frame is root_frame(). The list runs upward from the
    // object, hence the reverse walk below.
    for (const GameObject* p = &o; p && p != &canvas->object(); p = p->parent()) chain.push_back(p);
    out = canvas->root_frame();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) out = ui_child_frame(out, **it);
    return true;
}

// ---------------------------------------------------------------- RectTransform

Canvas* RectTransform::canvas() const { return ui_canvas_of(object()); }

UiFrame RectTransform::frame() const {
    UiFrame f;
    // The result can be ignored: off a canvas f is left as the default frame, with an empty rect.
    ui_frame_of(object(), f);
    return f;
}

UiRect RectTransform::rect() const { return frame().rect; }
UiRect RectTransform::screen_rect() const { return frame().screen_rect(); }
std::array<Vec2, 4> RectTransform::screen_corners() const { return frame().corners(); }
bool RectTransform::contains(Vec2 screen) const { return frame().contains(screen); }

Vec2 RectTransform::screen_center() const {
    const UiFrame f = frame();
    return f.screen_point(f.rect.center());
}

void RectTransform::set_size(Vec2 size) {
    UiFrame parent;
    if (GameObject* p = object().parent()) ui_frame_of(*p, parent);
    // The size formula of child_frame_made solved for sizeDelta: 180 wide in a 200 wide parent
    // with anchors 0 and 1 gives -20. With no parent, or off a canvas, the parent size is zero and
    // sizeDelta becomes the size itself.
    sizeDelta = size - (anchorMax - anchorMin) * parent.rect.size();
}

}  // namespace platform
