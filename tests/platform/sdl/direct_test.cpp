// Turned quads drawn straight into a software frame must leave exactly the pixels SDL_RenderCopyEx leaves: scaled,
// turned, mirrored, tinted, faded, cut from a part of the texture, hanging off the frame's edges, and with a tint
// that SDL would take from a tinted copy.

#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <tuple>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/backend/sdl/sdl_direct.h"

namespace {

using platform::Pixels32;
using platform::TurnedQuad;

constexpr int kW = 160, kH = 120;
// Odd, unequal sizes that share no factor with the frame's, so scaling steps seldom land on whole
// texels and rounding differences have a chance to show.
constexpr int kTw = 37, kTh = 23;

// One turned quad. `mod` is applied while the quad is blended into the frame. With `pre_tinted`
// set, `pre` is first baked into a copy at the drawn size, so colours are rounded in two steps
// instead of one.
struct Case {
    const char* name;
    SDL_Rect src;
    SDL_FRect dst;
    double angle;
    bool flip;
    SDL_Color mod;
    bool pre_tinted = false;
    SDL_Color pre{255, 255, 255, 255};
};

const SDL_Color kWhite{255, 255, 255, 255};

// Owns a surface, a software renderer that draws into that surface's memory, and one texture.
// SDL's drawing and the direct drawing therefore end up in the same kind of buffer and can be
// compared byte for byte.
struct Frame {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    SDL_Texture* texture = nullptr;
    explicit Frame(Uint32 format) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, format);
        if (surface) sdl = SDL_CreateSoftwareRenderer(surface);
    }
    // The order matters: destroying a renderer also frees its textures, so the texture goes first,
    // and the surface goes last because the renderer draws into it.
    ~Frame() {
        if (texture) SDL_DestroyTexture(texture);
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
    }
    // A view into the surface's own memory, not a copy. It must not outlive the Frame.
    Pixels32 pixels() const { return {static_cast<std::uint8_t*>(surface->pixels), surface->pitch, kW, kH}; }
    // The texture as the renderer makes them in software, and a background of every colour.
    bool load(const std::vector<Uint32>& texels);
};

// Texels of every kind: see-through, opaque and in between.
std::vector<Uint32> texels() {
    // The fixed seed gives the same texels on each run, so a failing pixel can be found again.
    std::mt19937 random(7);
    auto next = [&] { return static_cast<Uint32>(random()); };
    std::vector<Uint32> t(kTw * kTh);
    for (Uint32& p : t) {
        // Picks alpha 0 for about a quarter of the texels, 255 for another quarter and a random
        // value for the rest. See-through texels keep random colours, so a routine that lets those
        // colours leak into the frame is caught.
        const Uint32 alpha[] = {0, 255, next() & 0xff, next() & 0xff};
        p = alpha[next() % 4] << 24 | (next() & 0xffffff);
    }
    return t;
}

// The seed is fixed here as well: both frames of a pair must start from the same background, or
// they would differ before anything is drawn. The random top byte fills the alpha, or the unused
// byte in a format without alpha.
void paint_background(Frame& f) {
    std::mt19937 random(11);
    for (int y = 0; y < kH; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(f.surface->pixels) + y * f.surface->pitch);
        for (int x = 0; x < kW; ++x) row[x] = static_cast<Uint32>(random());
    }
}

bool Frame::load(const std::vector<Uint32>& texels) {
    // Streaming access is what allows the tests to lock the texture and hand its memory to the
    // direct routines.
    texture = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kTw, kTh);
    if (!texture || SDL_UpdateTexture(texture, nullptr, texels.data(), kTw * 4) != 0) return false;
    // Nearest sampling picks one texel per pixel, with no mixing of neighbours that the direct
    // routines would have to match.
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    paint_background(*this);
    return true;
}

// What the renderer does without drawing directly: SDL turns the texture, or (tinted first) a copy of it made at
// the rectangle's whole-pixel size with the tint baked in, unblended.
void draw_with_sdl(Frame& f, const Case& c) {
    SDL_Texture* t = f.texture;
    SDL_Texture* copy = nullptr;
    SDL_Rect src = c.src;
    SDL_Color mod = c.mod;
    if (c.pre_tinted) {
        // The copy's size is cut, not rounded: a rectangle of 66.6 by 41.2 gets a copy of 66 by
        // 41. The later turn still uses the full fractional rectangle.
        const int w = static_cast<int>(c.dst.w), h = static_cast<int>(c.dst.h);
        copy = SDL_CreateTexture(f.sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        ASSERT_NE(copy, nullptr) << SDL_GetError();
        SDL_SetTextureScaleMode(copy, SDL_ScaleModeNearest);
        // Without blending, the tinted texels and their alpha land in the copy as they are.
        // Blending them here as well as into the frame would apply the alpha twice.
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(t, c.pre.r, c.pre.g, c.pre.b);
        SDL_SetTextureAlphaMod(t, c.pre.a);
        ASSERT_EQ(SDL_SetRenderTarget(f.sdl, copy), 0);
        ASSERT_EQ(SDL_RenderCopy(f.sdl, t, nullptr, nullptr), 0);
        ASSERT_EQ(SDL_SetRenderTarget(f.sdl, nullptr), 0);
        // From here on the copy stands in for the texture. The source becomes the whole copy,
        // because the case's own source rectangle refers to the texture.
        t = copy, src = {0, 0, w, h}, mod = c.mod;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(t, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(t, mod.a);
    // The null centre makes SDL turn the quad around the middle of its rectangle.
    ASSERT_EQ(SDL_RenderCopyExF(f.sdl, t, &src, &c.dst, c.angle, nullptr, c.flip ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE),
              0)
        << SDL_GetError();
    // SDL may hold drawing commands back in a queue. The surface is read directly afterwards, so
    // they have to be carried out first.
    SDL_RenderFlush(f.sdl);
    if (copy) SDL_DestroyTexture(copy);
}

// Draws the case by writing into the surface's memory, with the renderer left out of it. The
// texture stays locked for as long as the routine reads its texels. The result tells whether the
// routine took the quad or declined it.
bool draw_direct(Frame& f, const Case& c, bool frame_alpha) {
    void* pixels = nullptr;
    int pitch = 0;
    EXPECT_EQ(SDL_LockTexture(f.texture, nullptr, &pixels, &pitch), 0) << SDL_GetError();
    TurnedQuad q{c.src, c.dst, c.angle, c.flip, c.mod, c.pre_tinted, c.pre};
    std::vector<int> scratch;
    const bool drawn = platform::draw_turned(f.pixels(), frame_alpha,
                                             {static_cast<std::uint8_t*>(pixels), pitch, kTw, kTh}, q, scratch);
    SDL_UnlockTexture(f.texture);
    return drawn;
}

// "" when the two frames hold the same pixels (without an alpha byte, the unused byte is not compared).
std::string differing_pixels(const Frame& a, const Frame& b, bool frame_alpha) {
    int differing = 0, first = -1;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const auto at = [&](const Frame& f) {
                const Uint32 p = reinterpret_cast<const Uint32*>(static_cast<std::uint8_t*>(f.surface->pixels) +
                                                                 y * f.surface->pitch)[x];
                // A format without alpha leaves the top byte unused, and the two ways of drawing
                // may leave different values there.
                return frame_alpha ? p : p & 0xffffff;
            };
            if (at(a) != at(b)) {
                // Position packed into one number: x 5, y 2 becomes 2 * 160 + 5 = 325, and the
                // message unpacks it with 325 % 160 = 5 and 325 / 160 = 2.
                if (first < 0) first = y * kW + x;
                ++differing;
            }
        }
    if (differing == 0) return "";
    return std::to_string(differing) + " pixels differ, the first at x " + std::to_string(first % kW) + ", y " +
           std::to_string(first / kW);
}

// The parameter is the pixel format of the frame. The texture is ARGB8888 in either case.
class DirectTurn : public testing::TestWithParam<Uint32> {};

TEST_P(DirectTurn, LeavesTheFrameSdlLeaves) {
    const Uint32 format = GetParam();
    const bool frame_alpha = format == SDL_PIXELFORMAT_ARGB8888;
    // Each entry aims at one thing that can go wrong by a pixel or a colour step. In the mirrored
    // quad off the left, for instance, the rectangle runs from x -9.5 to 16, so its first columns
    // must be skipped without shifting the texels that remain visible.
    const Case cases[] = {
        {"scaled up and turned", {0, 0, kTw, kTh}, {40.3f, 30.7f, 61.4f, 44.9f}, 33.3, false, kWhite},
        {"scaled down, turned back", {0, 0, kTw, kTh}, {70.5f, 50.2f, 20.6f, 13.1f}, -147.2, false, kWhite},
        {"its own size, a hair turned", {0, 0, kTw, kTh}, {10.0f, 12.0f, kTw, kTh}, 0.7, false, kWhite},
        {"nearly upside down", {0, 0, kTw, kTh}, {50.9f, 20.1f, 48.0f, 30.0f}, 179.9, false, kWhite},
        {"mirrored", {0, 0, kTw, kTh}, {60.2f, 40.8f, 55.5f, 35.3f}, 71.0, true, kWhite},
        {"mirrored, unturned", {0, 0, kTw, kTh}, {60.2f, 40.8f, 55.5f, 35.3f}, 0.0, true, kWhite},
        {"mirrored, unturned, tinted, off the left",
         {3, 2, 30, 20},
         {-9.5f, 40.8f, 25.5f, 15.3f},
         0.0,
         true,
         {255, 180, 90, 200}},
        {"tinted and faded", {0, 0, kTw, kTh}, {30.0f, 25.0f, 70.0f, 50.0f}, 200.0, false, {200, 120, 40, 150}},
        {"faded only", {0, 0, kTw, kTh}, {30.0f, 25.0f, 52.3f, 52.3f}, 300.5, false, {255, 255, 255, 90}},
        {"tinted only, mirrored", {0, 0, kTw, kTh}, {30.0f, 25.0f, 40.0f, 60.0f}, 12.0, true, {90, 255, 255, 255}},
        {"part of the texture", {5, 3, 20, 15}, {50.0f, 40.0f, 33.3f, 27.7f}, 45.0, false, {255, 200, 255, 200}},
        {"off the top left", {0, 0, kTw, kTh}, {-30.6f, -20.4f, 70.0f, 50.0f}, 20.0, false, kWhite},
        {"off the bottom right", {0, 0, kTw, kTh}, {130.2f, 95.9f, 60.0f, 40.0f}, -60.0, true, {255, 255, 255, 128}},
        {"tinted copy, drawn white",
         {0, 0, kTw, kTh},
         {45.0f, 35.0f, 66.6f, 41.2f},
         123.4,
         false,
         kWhite,
         true,
         {153, 158, 166, 76}},
        {"faded copy, mirrored",
         {0, 0, kTw, kTh},
         {45.0f, 35.0f, 30.2f, 19.7f},
         -33.0,
         true,
         kWhite,
         true,
         {255, 255, 255, 200}},
    };
    const std::vector<Uint32> t = texels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new pair of frames, so a difference in one cannot carry over into the
        // next.
        Frame sdl(format), direct(format);
        ASSERT_TRUE(sdl.sdl && direct.sdl) << SDL_GetError();
        ASSERT_TRUE(sdl.load(t) && direct.load(t)) << SDL_GetError();
        draw_with_sdl(sdl, c);
        // A refusal fails the test here: without this check the untouched frame would show up
        // merely as many differing pixels.
        ASSERT_TRUE(draw_direct(direct, c, frame_alpha));
        EXPECT_EQ(differing_pixels(sdl, direct, frame_alpha), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, DirectTurn, testing::Values(SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888),
                         [](const auto& info) {
                             // Names the two runs after their format, so a failure says which one
                             // it came from.
                             return std::string(info.param == SDL_PIXELFORMAT_ARGB8888 ? "Argb" : "Rgb");
                         });

// A four-cornered shape given in whole pixels. Corners and `uv` go together by index, and the
// corners may run either way round. `uv` counts from 0 to 1 across the texture.
struct SkewCase {
    const char* name;
    std::array<SDL_Point, 4> corners;  // frame pixels, going round
    std::array<SDL_FPoint, 4> uv;
    SDL_Color mod;
};

// The renderer's way without drawing directly: both triangles filled unblended into a clear copy, which is then
// blended into the frame.
void skew_with_sdl(Frame& f, const SkewCase& c, const std::array<int, 6>& order, SDL_Rect copy_at) {
    SDL_Texture* copy =
        SDL_CreateTexture(f.sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, copy_at.w, copy_at.h);
    ASSERT_NE(copy, nullptr) << SDL_GetError();
    std::array<SDL_Vertex, 6> v;
    for (int k = 0; k < 6; ++k) {
        const int i = order[static_cast<std::size_t>(k)];
        // Positions are moved so that the copy's top left corner becomes 0, 0. The vertex colour
        // is white because the tint is applied later, when the copy is blended into the frame.
        v[static_cast<std::size_t>(k)] = {
            {static_cast<float>(c.corners[i].x - copy_at.x), static_cast<float>(c.corners[i].y - copy_at.y)},
            {255, 255, 255, 255},
            c.uv[i]};
    }
    // The two triangles meet along a diagonal. Written unblended, a pixel covered by both is
    // simply replaced; blended, its alpha would count twice and leave a visible seam.
    SDL_SetTextureBlendMode(f.texture, SDL_BLENDMODE_NONE);
    ASSERT_EQ(SDL_SetRenderTarget(f.sdl, copy), 0);
    // The copy is cleared to full transparency, so the parts of its rectangle outside the quad
    // leave the frame unchanged when it is blended.
    SDL_SetRenderDrawColor(f.sdl, 0, 0, 0, 0);
    SDL_SetRenderDrawBlendMode(f.sdl, SDL_BLENDMODE_NONE);
    SDL_RenderClear(f.sdl);
    ASSERT_EQ(SDL_RenderGeometry(f.sdl, f.texture, v.data(), 6, nullptr, 0), 0) << SDL_GetError();
    ASSERT_EQ(SDL_SetRenderTarget(f.sdl, nullptr), 0);
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(copy, c.mod.r, c.mod.g, c.mod.b);
    SDL_SetTextureAlphaMod(copy, c.mod.a);
    ASSERT_EQ(SDL_RenderCopy(f.sdl, copy, nullptr, &copy_at), 0);
    SDL_RenderFlush(f.sdl);
    SDL_DestroyTexture(copy);
}

TEST_P(DirectTurn, SkewedQuadsLeaveTheFrameSdlLeaves) {
    const Uint32 format = GetParam();
    const bool frame_alpha = format == SDL_PIXELFORMAT_ARGB8888;
    const std::array<SDL_FPoint, 4> whole{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    const SkewCase cases[] = {
        {"a belt link", {{{40, 30}, {71, 41}, {62, 80}, {33, 66}}}, whole, kWhite},
        {"the other way round", {{{33, 66}, {62, 80}, {71, 41}, {40, 30}}}, whole, kWhite},
        {"long and thin", {{{10, 10}, {90, 25}, {92, 31}, {11, 17}}}, whole, {255, 200, 120, 180}},
        {"mirrored texels", {{{50, 20}, {80, 28}, {76, 70}, {43, 59}}}, {{{1, 0}, {0, 0}, {0, 1}, {1, 1}}}, kWhite},
        {"part of the texture",
         {{{20, 40}, {50, 45}, {47, 90}, {15, 81}}},
         {{{0.2f, 0.1f}, {0.8f, 0.1f}, {0.8f, 0.9f}, {0.2f, 0.9f}}},
         {90, 90, 255, 255}},
        {"over the right edge", {{{140, 90}, {171, 101}, {162, 140}, {133, 126}}}, whole, {255, 255, 255, 100}},
    };
    const std::vector<Uint32> t = texels();
    for (const SkewCase& c : cases) {
        SCOPED_TRACE(c.name);
        Frame sdl(format), direct(format);
        ASSERT_TRUE(sdl.sdl && direct.sdl) << SDL_GetError();
        ASSERT_TRUE(sdl.load(t) && direct.load(t)) << SDL_GetError();
        const auto& p = c.corners;
        // The sign tells which way round the corners go. The belt link gives 31 * 50 - 22 * 11 =
        // 1308, and the same corners reversed give -1257. The second vertex order then swaps two
        // corners in each triangle, so both shapes are filled with the same winding.
        const int cross = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
        const std::array<int, 6> order =
            cross >= 0 ? std::array<int, 6>{0, 1, 2, 0, 2, 3} : std::array<int, 6>{0, 2, 1, 0, 3, 2};
        int x0 = p[0].x, y0 = p[0].y, x1 = p[0].x, y1 = p[0].y;
        for (const SDL_Point& q : p)
            x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
        // Corners are pixels that belong to the shape, hence the + 1: x from 33 to 71 makes a copy
        // 39 wide.
        const SDL_Rect copy_at{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
        skew_with_sdl(sdl, c, order, copy_at);
        platform::SkewedQuad q;
        for (int k = 0; k < 6; ++k) {
            const int i = order[static_cast<std::size_t>(k)];
            // The six corners are spelled out in the order SDL received them, so both sides split
            // the quad along the same diagonal.
            q.corners[static_cast<std::size_t>(k)] = p[i];
            // Texel positions are cut to whole numbers: 0.8 across 37 texels is 29.6 and becomes
            // 29. A `uv` of 1 gives 37, one past the last column.
            q.texels[static_cast<std::size_t>(k)] = {static_cast<int>(c.uv[i].x * static_cast<float>(kTw)),
                                                     static_cast<int>(c.uv[i].y * static_cast<float>(kTh))};
        }
        q.copy = copy_at;
        q.mod = c.mod;
        void* pixels = nullptr;
        int pitch = 0;
        ASSERT_EQ(SDL_LockTexture(direct.texture, nullptr, &pixels, &pitch), 0);
        std::vector<int> scratch;
        EXPECT_TRUE(platform::draw_skewed(direct.pixels(), frame_alpha,
                                          {static_cast<std::uint8_t*>(pixels), pitch, kTw, kTh}, q, scratch));
        SDL_UnlockTexture(direct.texture);
        EXPECT_EQ(differing_pixels(sdl, direct, frame_alpha), "");
    }
}

// Upright quads blitted unscaled, and the copies made at a drawn size (with a tint baked in), as SDL makes them.
TEST_P(DirectTurn, UprightBlitsAndScaledCopiesAreSdls) {
    const Uint32 format = GetParam();
    const bool frame_alpha = format == SDL_PIXELFORMAT_ARGB8888;
    // Source and target have the same size in each entry, since this path copies texels one to
    // one. The target may still hang over an edge of the frame.
    struct Blit {
        const char* name;
        SDL_Rect src, dst;
        SDL_Color mod;
    } blits[] = {
        {"inside", {0, 0, kTw, kTh}, {30, 20, kTw, kTh}, kWhite},
        {"tinted", {0, 0, kTw, kTh}, {30, 20, kTw, kTh}, {200, 100, 50, 255}},
        {"faded, off the top left", {0, 0, kTw, kTh}, {-10, -7, kTw, kTh}, {255, 255, 255, 120}},
        {"part, off the bottom right", {4, 3, 20, 15}, {150, 110, 20, 15}, {90, 200, 255, 200}},
    };
    const std::vector<Uint32> t = texels();
    for (const Blit& b : blits) {
        SCOPED_TRACE(b.name);
        Frame sdl(format), direct(format);
        ASSERT_TRUE(sdl.sdl && direct.sdl) << SDL_GetError();
        ASSERT_TRUE(sdl.load(t) && direct.load(t)) << SDL_GetError();
        SDL_SetTextureBlendMode(sdl.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(sdl.texture, b.mod.r, b.mod.g, b.mod.b);
        SDL_SetTextureAlphaMod(sdl.texture, b.mod.a);
        ASSERT_EQ(SDL_RenderCopy(sdl.sdl, sdl.texture, &b.src, &b.dst), 0);
        SDL_RenderFlush(sdl.sdl);
        void* pixels = nullptr;
        int pitch = 0;
        ASSERT_EQ(SDL_LockTexture(direct.texture, nullptr, &pixels, &pitch), 0);
        EXPECT_TRUE(platform::draw_upright(direct.pixels(), frame_alpha,
                                           {static_cast<std::uint8_t*>(pixels), pitch, kTw, kTh}, b.src, b.dst, b.mod));
        SDL_UnlockTexture(direct.texture);
        EXPECT_EQ(differing_pixels(sdl, direct, frame_alpha), "");
    }
    // Copies: bigger, smaller, the same size; plain and tinted.
    for (auto [w, h, mod] : {std::tuple{61, 44, kWhite}, {20, 13, SDL_Color{153, 158, 166, 76}}, {kTw, kTh, kWhite}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        Frame f(format);
        ASSERT_TRUE(f.sdl) << SDL_GetError();
        ASSERT_TRUE(f.load(t)) << SDL_GetError();
        SDL_Texture* made = SDL_CreateTexture(f.sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        ASSERT_NE(made, nullptr);
        // The copy must hold the tinted texels themselves, so nothing is blended while it is made.
        SDL_SetTextureBlendMode(f.texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(f.texture, mod.r, mod.g, mod.b);
        SDL_SetTextureAlphaMod(f.texture, mod.a);
        ASSERT_EQ(SDL_SetRenderTarget(f.sdl, made), 0);
        ASSERT_EQ(SDL_RenderCopy(f.sdl, f.texture, nullptr, nullptr), 0);
        std::vector<Uint32> want(static_cast<std::size_t>(w * h)), got(want.size());
        // Reads the current render target, so it has to come before the target is set back to the
        // frame.
        ASSERT_EQ(SDL_RenderReadPixels(f.sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, want.data(), w * 4), 0);
        ASSERT_EQ(SDL_SetRenderTarget(f.sdl, nullptr), 0);
        std::vector<int> scratch;
        // Looks at the texel list in place. The cast is there because the view holds a pointer to
        // non-const bytes.
        const Pixels32 texture{reinterpret_cast<std::uint8_t*>(const_cast<Uint32*>(t.data())), kTw * 4, kTw, kTh};
        platform::copy_scaled(texture, {reinterpret_cast<std::uint8_t*>(got.data()), w * 4, w, h}, mod, scratch);
        // The whole pixel is compared here, alpha included, whatever the frame's format, because
        // the copy is ARGB8888.
        EXPECT_EQ(got, want);
        // The copy blended half off the frame, and the texture stretched there without a copy.
        Frame stretched(format);
        // So far `f` has been drawn to through its copy and its own background is untouched, so a
        // newly loaded frame matches it.
        ASSERT_TRUE(stretched.sdl && stretched.load(t)) << SDL_GetError();
        // Starts half the copy's width before the right edge. A copy 61 wide begins at x 130 and
        // has 31 columns outside the frame.
        const SDL_Rect at{kW - w / 2, 40, w, h};
        const SDL_Color fade{255, 220, 200, 180};
        SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(made, fade.r, fade.g, fade.b);
        SDL_SetTextureAlphaMod(made, fade.a);
        ASSERT_EQ(SDL_RenderCopy(f.sdl, made, nullptr, &at), 0);
        SDL_RenderFlush(f.sdl);
        SDL_DestroyTexture(made);
        // Receives the baked tint and the fade separately. Folding them into one colour could
        // round differently from SDL, which tints the copy first and fades it afterwards.
        platform::draw_stretched(stretched.pixels(), frame_alpha, texture, at, fade, true, mod, scratch);
        EXPECT_EQ(differing_pixels(f, stretched, frame_alpha), "");
    }
}

// What SDL draws its own way is left to it: a quarter turn, no turn and no mirror, a rectangle under a pixel.
TEST(DirectTurnRefuses, QuarterTurnsAndEmptyRectangles) {
    // The frame starts at zero and the texture is opaque grey, so even one drawn pixel would show
    // in the final comparison.
    std::vector<Uint32> frame(kW * kH), tex(kTw * kTh, 0xff808080u);
    const Pixels32 f{reinterpret_cast<std::uint8_t*>(frame.data()), kW * 4, kW, kH};
    const Pixels32 t{reinterpret_cast<std::uint8_t*>(tex.data()), kTw * 4, kTw, kTh};
    std::vector<int> scratch;
    // A turn of 360 degrees counts as no turn, and a half turn is refused even when mirrored. A
    // width of 0.5 is cut to 0 whole pixels, which leaves nothing to draw.
    for (auto [angle, flip, w] :
         {std::tuple{90.0, false, 20.0f}, {-180.0, true, 20.0f}, {360.0, false, 20.0f}, {30.0, false, 0.5f}}) {
        const TurnedQuad q{{0, 0, kTw, kTh}, {10, 10, w, 20}, angle, flip, kWhite};
        EXPECT_FALSE(platform::draw_turned(f, true, t, q, scratch)) << angle << " degrees, width " << w;
    }
    // Refusing must leave the frame untouched, because a caller that falls back to SDL would
    // otherwise draw over a half-finished quad.
    EXPECT_EQ(frame, std::vector<Uint32>(kW * kH)) << "nothing drawn";
}

}  // namespace
