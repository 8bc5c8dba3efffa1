#pragma once
// Layout of UI elements: each rect is placed against its parent's rect by anchors, pivot and offsets, in canvas
// units, and mapped to screen pixels (origin bottom left, y up) through its ancestors up to the canvas.

#include <array>
#include <optional>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/object.h"

namespace platform {

template <class T>
class Describe;
class Canvas;

// An axis-aligned rectangle; screen rects are in pixels.
struct UiRect {
    Vec2 min{0, 0}, max{0, 0};
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// Where an element sits: its rect in its own local space and the matrix from that space to screen pixels.
struct UiFrame {
    Mat4 to_screen{1.0f};
    UiRect rect;

    Vec2 screen_point(Vec2 local) const;
    // Screen pixels back to local space; nullopt when the element is squashed to nothing (zero scale).
    std::optional<Vec2> local_point(Vec2 screen) const;
    // Bottom left, bottom right, top right, top left.
    std::array<Vec2, 4> corners() const { return corners_of(rect); }
    std::array<Vec2, 4> corners_of(const UiRect& local) const;
    // Bounding box of the corners on screen.
    UiRect screen_rect() const;
    bool contains(Vec2 screen) const;
    // Screen pixels per local unit along the local y axis (text size).
    float y_scale() const;
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    static void describe(Describe<RectTransform>& d);
    void snapshot(nlohmann::json& out) const override;

    void set_anchors(Vec2 min, Vec2 max) { anchorMin = min, anchorMax = max; }
    void set_pivot(Vec2 v) { pivot = v; }
    void set_anchored_position(Vec2 v) { anchoredPosition = v; }
    void set_size_delta(Vec2 v) { sizeDelta = v; }
    // Sets sizeDelta so the rect gets this size (canvas units) with its current anchors and parent.
    void set_size(Vec2 size);

    // The outermost canvas above (or on) this object; null when the element is not under a canvas.
    Canvas* canvas() const;
    // Local rect in canvas units, relative to the pivot.
    UiRect rect() const;
    UiFrame frame() const;
    // Screen pixels. Off any canvas every answer is empty: the element is not on screen.
    UiRect screen_rect() const;
    std::array<Vec2, 4> screen_corners() const;
    Vec2 screen_center() const;
    bool contains(Vec2 screen) const;

private:
    friend UiFrame ui_child_frame(const UiFrame& parent, const GameObject& child);
    // The frame last worked out inside a parent frame, and everything it was made from (compared bit for bit):
    // asked again with the same, it is the answer working it out again would give.
    struct FrameKey {
        UiFrame parent;
        Transform transform;
        Vec2 anchor_min, anchor_max, pivot, anchored_position, size_delta;
    };
    mutable FrameKey made_from_{};
    mutable UiFrame kept_;
    mutable bool kept_valid_ = false;
};

// The outermost canvas on or above an object, enabled or not.
Canvas* ui_canvas_of(const GameObject& o);
// The frame of any object under a canvas: its RectTransform's, or its parent's when it has none.
// False (and a default frame) when the object is not under a canvas.
bool ui_frame_of(const GameObject& o, UiFrame& out);
// One step down the tree: where a child sits inside its parent's frame.
UiFrame ui_child_frame(const UiFrame& parent, const GameObject& child);

}  // namespace platform
