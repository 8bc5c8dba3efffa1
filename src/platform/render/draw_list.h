#pragma once
// What one frame draws, back to front, gathered by the runtime: a renderer draws this list and needs to know no
// component class.

#include <array>
#include <memory>
#include <vector>

#include "platform/math.h"
#include "platform/res/assets.h"
#include "platform/ui/ui_draw.h"

namespace platform {

class World;
class Texture;

// Screen corners are bottom left, bottom right, top right, top left; texture rows run top to bottom.
inline constexpr std::array<Vec2, 4> kQuadUv{Vec2{0, 1}, Vec2{1, 1}, Vec2{1, 0}, Vec2{0, 0}};

struct WorldDrawItem {
    enum class Kind : std::uint8_t {
        sprite,    // a sprite's picture (held in memory, or its file)
        particle,  // one particle's quad: the sprite's file, or a round disc when there is none
        plane,     // a camera feed on a plane
    };
    Kind kind = Kind::sprite;
    std::array<Vec2, 4> corners{};  // output pixels, y down, in the order of kQuadUv
    std::array<Vec2, 4> uv = kQuadUv;
    Color color;
    SpriteRef sprite;
    std::shared_ptr<Texture> feed;  // plane
    const void* plane = nullptr;    // plane: which one, so a copy made for it is kept for it
};

struct DrawList {
    bool has_camera = false;
    Color clear{0, 0, 0, 1};
    std::vector<WorldDrawItem> world;  // by sorting order, then tree order
    std::vector<UiDrawItem> ui;        // in the world's screen pixels, origin bottom left
};

// Fills the list for an output of out_w x out_h pixels (emptied first; its storage is kept for the next frame).
void collect_draw_list(World& w, float out_w, float out_h, DrawList& out);

}  // namespace platform
