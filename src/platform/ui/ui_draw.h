#pragma once
// What the renderer draws of the UI, back to front, and the walk over the canvases both drawing and pointer
// input share so what is hit is always what is seen.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/res/assets.h"
#include "platform/ui/rect_transform.h"

namespace platform {

class World;
class Canvas;
class Graphic;
struct Picture;

enum class TextAnchor {
    upperLeft,
    upperCenter,
    upperRight,
    middleLeft,
    middleCenter,
    middleRight,
    lowerLeft,
    lowerCenter,
    lowerRight
};

enum class UiDrawKind {
    image,    // a sprite (or a plain tinted quad when sprite is null)
    picture,  // pixels held in memory
    text,
};

struct UiDrawItem {
    UiDrawKind kind = UiDrawKind::image;
    const GameObject* object = nullptr;
    // Screen pixels, origin bottom left: bottom left, bottom right, top right, top left.
    std::array<Vec2, 4> corners{};
    UiRect rect;  // bounds of the corners
    Color color;
    // The region of the sprite or picture to show (a half-filled bar shows its left half).
    Vec2 uv_min{0, 0}, uv_max{1, 1};
    SpriteRef sprite;
    std::shared_ptr<const Picture> picture;
    std::uint64_t picture_version = 0;  // changes whenever the picture is replaced, so uploads can be cached
    std::string text;
    float font_size = 0;      // screen pixels
    float min_font_size = 0;  // screen pixels: fit the text into its rect down to this size; 0: no fitting
    TextAnchor alignment = TextAnchor::upperLeft;
    int canvas_order = 0;
};

// Every active object of every shown root canvas, parents before children, canvases by sorting order (later
// ones on equal order): the order things are drawn in.
void ui_walk(World& w, const std::function<void(GameObject&, const UiFrame&, const Canvas&)>& visit);

// Draw items, back to front.
void collect_ui(World& w, std::vector<UiDrawItem>& out);

// The topmost shown graphic taking the pointer at a screen point; null when the point is over no UI.
Graphic* ui_raycast(World& w, Vec2 screen);

}  // namespace platform
