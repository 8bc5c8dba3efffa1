#pragma once
// Turned quads drawn straight into a software frame. SDL's software renderer turns a picture by scaling it into a
// surface of its own, turning that into another and blending the second into the frame: two allocations and three
// passes per quad, about half of a frame full of smoke. Here one pass over the turned rectangle picks, for each
// frame pixel, the texel those three steps would have left there and blends it with the same integer arithmetic,
// so the pixels are SDL's own, bit for bit (tests compare the two).

#include <array>
#include <cstdint>
#include <vector>

#include <SDL.h>

namespace platform {

// A 32-bit picture in memory: `w` x `h` pixels, rows `pitch` bytes apart.
struct Pixels32 {
    std::uint8_t* data = nullptr;
    int pitch = 0;
    int w = 0, h = 0;
};

// What SDL_RenderCopyExF is given, plus a tint that a copy would have baked into the texels.
struct TurnedQuad {
    SDL_Rect src{};    // texels
    SDL_FRect dst{};   // the unturned rectangle, turned about its centre
    double angle = 0;  // degrees, clockwise on screen
    bool flip_vertical = false;
    SDL_Color mod{255, 255, 255, 255};  // the blend's tint and fade
    // Set: the texels are tinted first, as copying the texture tinted and unblended would (the blend's own tint
    // is then white).
    bool pre_tinted = false;
    SDL_Color pre{255, 255, 255, 255};
};

// Draws `q` from an ARGB8888 texture into an ARGB8888 frame (or an RGB888 one, `frame_alpha` false: its unused
// byte may then differ from SDL's). False, with nothing drawn, for what SDL would draw another way (a quarter or
// no turn, an empty or huge rectangle): draw those through SDL. `scratch` keeps its storage between calls.
bool draw_turned(const Pixels32& frame, bool frame_alpha, const Pixels32& texture, const TurnedQuad& q,
                 std::vector<int>& scratch);

// A skewed quad (turned about two axes) as the renderer draws it in software: its two triangles filled from
// whole-pixel corners into a clear copy by SDL's triangle filler, unblended, the copy then blended at `copy` with
// `mod`. Here the same texels go straight into the frame.
struct SkewedQuad {
    std::array<SDL_Point, 6> corners{};  // the two triangles, in frame pixels
    std::array<SDL_Point, 6> texels{};   // their texels, as SDL cuts them to whole texels
    SDL_Rect copy{};                     // the copy's place: every corner, and no bigger than 512 a side
    SDL_Color mod{255, 255, 255, 255};
};

// Draws `q` from an ARGB8888 texture into the frame (as draw_turned); false, with nothing drawn, for a quad SDL
// would fill another way (one that is upright after all).
bool draw_skewed(const Pixels32& frame, bool frame_alpha, const Pixels32& texture, const SkewedQuad& q,
                 std::vector<int>& scratch);

// The copy SDL's fill leaves for `q`: `copy` (q.copy's size) holds its texels, clear where neither triangle is.
bool fill_skewed(const Pixels32& copy, const Pixels32& texture, const SkewedQuad& q, std::vector<int>& scratch);

// An upright quad as SDL blits it unscaled: `src` texels to `dst` (the same size), blended with `mod`. False, with
// nothing drawn, when the sizes differ (SDL would scale it).
bool draw_upright(const Pixels32& frame, bool frame_alpha, const Pixels32& texture, SDL_Rect src, SDL_Rect dst,
                  SDL_Color mod);

// An upright quad drawn from the whole texture stretched to `dst` (nearest texels), as blitting its copy made at
// that size (tinted first when `pre_tinted`) would leave it.
void draw_stretched(const Pixels32& frame, bool frame_alpha, const Pixels32& texture, SDL_Rect dst, SDL_Color mod,
                    bool pre_tinted, SDL_Color pre, std::vector<int>& scratch);

// What SDL leaves in a w x h copy of `from` drawn unblended with a tint (nearest texels): `to` holds w x h pixels.
void copy_scaled(const Pixels32& from, const Pixels32& to, SDL_Color mod, std::vector<int>& scratch);

}  // namespace platform
