#pragma once
// Inside the SDL renderer: the batch every drawing path hands its quads to, and what they share.

#include <array>
#include <cmath>
#include <unordered_set>
#include <vector>

#include <SDL.h>

#include "platform/backend/sdl/sdl_direct.h"
#include "platform/backend/sdl/sdl_renderer.h"
#include "platform/math.h"

namespace platform {

SDL_Color to_sdl(const Color& c);
inline bool color_shows(const Color& c) { return std::isfinite(c.a) && c.a > 0; }

struct SdlRenderer::Warp {
    std::array<SDL_Vertex, 6> corners;  // the two triangles, shifted to the copy's top left
    WarpKey key;
};

// Consecutive quads on one texture go to SDL in one call.
struct SdlRenderer::DrawBatch {
    SdlRenderer* owner = nullptr;
    SDL_Renderer* target = nullptr;
    SDL_Texture* texture = nullptr;
    // Pictures with no transparent pixel. Drawn untinted they are copied instead of blended, several times
    // faster in software: the full-screen backdrops are most of a frame's pixels.
    static constexpr float kCopyArea = 256.0f * 256.0f;  // screen pixels
    std::unordered_set<SDL_Texture*>* opaque = nullptr;
    bool solid = false;  // the batch's texture is drawn copied
    bool software = false;
    float out_w = 0, out_h = 0;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    bool failed = false;
    // The software frame's own pixels, when turned quads can be drawn straight into them (sdl_direct.h).
    bool direct = false;
    bool frame_alpha = false;
    Pixels32 frame;
    std::vector<int> scratch;

    // Swaps a sized copy and its tint for the copy with the tint baked in (the fade rounded to a step). False when
    // the fade rounds to nothing and there is nothing to draw.
    bool baked(SDL_Texture*& sized, SDL_Color& c);
    // The fade rounded to that step; false when it rounds to nothing.
    static bool fade_step(SDL_Color& c);

    // The frame's clear waits for the first quad drawn: a backdrop copied over the whole output leaves it nothing
    // to do.
    bool clear_pending = false;
    SDL_Color clear_colour{};
    void clear_unless_covered(bool covered);

    // Smoke and the like: big, soft, tinted and fading quads. In software their tint and fade are baked into a
    // copy (the fade in steps too faint to see), which then blends untinted, at about a third of the cost.
    static constexpr float kBakeArea = 48.0f * 48.0f;  // screen pixels
    static constexpr int kFadeStep = 4;                // of 255

    void quad(SDL_Texture* t, std::array<Vec2, 4> p, std::array<Vec2, 4> uv, SDL_Color c, bool bake = false);

    // SDL's software renderer blits a quad as a rectangle (three to four times faster than two triangles) only
    // when it is upright and its corners come top left, top right, bottom right, bottom left. Each corner keeps
    // its own texture coordinate, so flips and the mirror still show.
    static bool upright_first(std::array<Vec2, 4>& p, std::array<Vec2, 4>& uv);

    // The software renderer fills triangles at about a quarter of its blit speed, so a turned but unskewed
    // sprite goes through its rotating copy instead. False when the quad is skewed (turned about two axes) or
    // its texture coordinates are not a plain rectangle.
    bool turned_copy(SDL_Texture* t, const std::array<Vec2, 4>& p, const std::array<Vec2, 4>& uv, SDL_Color c,
                     bool bake);
    // The same turned quad drawn straight into the frame (no copy made at any size or tint); false when it
    // cannot be, and nothing was drawn.
    bool turned_direct(SDL_Texture* t, TurnedQuad q, bool sized, bool bake);
    // Whether the texture's own pixels can be read (a streaming ARGB8888 texture of the software renderer, drawn
    // with the nearest texel).
    static bool direct_source(SDL_Texture* t);
    // An upright quad drawn straight into the frame stretched, as its copy at the drawn size would be blitted.
    static constexpr int kStretchedPuffArea = 256 * 256;  // screen pixels
    bool stretched_direct(SDL_Texture* t, const std::array<Vec2, 4>& p, const std::array<Vec2, 4>& uv, SDL_Color c,
                          bool bake);
    // An upright quad blended straight into the frame, as SDL blits it unscaled; false when it cannot be.
    bool upright_direct(SDL_Texture* t, const std::array<Vec2, 4>& p, const std::array<Vec2, 4>& uv, SDL_Color c);
    // Runs draw on the texture's own pixels, once SDL has drawn what it holds; false when it has none to read.
    template <class Draw>
    bool with_pixels(SDL_Texture* t, Draw draw);

    // A skewed quad (a belt link under an unevenly scaled, turned parent) is filled by SDL's software renderer
    // texel by texel through its slowest blend. It fills from whole-pixel corners, so the same corners shifted by
    // whole pixels give the same pixels shifted: the quad is filled once, unblended, into a copy of its own,
    // which then draws as one plain blend wherever those corners come again.
    bool warped_copy(SDL_Texture* t, const std::array<Vec2, 4>& p, const std::array<Vec2, 4>& uv, SDL_Color c);

    // SDL's software renderer blends a scaled picture texel by texel (three to four times the cost of a plain
    // blend): an upright quad showing the whole texture draws its copy made at the quad's pixel size instead. SDL
    // cuts the quad to whole pixels the same way, so the copy covers exactly the pixels the scaled one would.
    SDL_Texture* unscaled(SDL_Texture* t, const std::array<Vec2, 4>& p, const std::array<Vec2, 4>& uv);

    static void set_blend(SDL_Texture* t, SDL_BlendMode want);

    void flush();
};

}  // namespace platform
