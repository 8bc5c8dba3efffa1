#include <cmath>

#include "platform/particles/particle_system.h"
#include "sdl_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define FIRELINE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FIRELINE_LEAK_CHECKED 1
#endif
#endif

namespace fireline_test {
namespace {

// The software renderer's shortcuts (copies made at the drawn size, tints and fades baked into them, spinning smoke
// turned from such a copy) must look like the same frame drawn plainly by an accelerated renderer (a GPU, or
// Mesa's llvmpipe on the CPU).
TEST_F(RenderWorld, TheSoftwareFrameLooksLikeTheAcceleratedOne) {
#ifdef FIRELINE_LEAK_CHECKED
    GTEST_SKIP() << "the GL driver's own allocations (unloaded at exit) read as leaks under LeakSanitizer";
#endif
    sprite("big", "sample/crate", {-4, 0, 0}, 0);
    w->find("big")->transform().local_scale = {3.3f, 2.7f, 1};
    sprite("small", "sample/arrow", {3, 2, 0}, 1, {{"color", {1, 0.6, 0.3, 0.7}}});
    w->find("small")->transform().local_scale = {0.55f, 0.55f, 1};
    sprite("square", "sample/square", {2, -2, 0}, 2, {{"color", {0.3, 0.9, 0.5, 1}}});
    w->find("square")->transform().local_scale = {1.7f, 1.3f, 1};
    puffs("smoke", {1, 0, 0}, {0.6f, 0.62f, 0.65f, 0.3f}, 3, 5, 12, true);
    for (int i = 0; i < 30; ++i) w->step(kFrame);
    draw();
    const Picture soft = screen->frame;

    SDL_Window* window = SDL_CreateWindow("gpu", 0, 0, soft.width, soft.height, SDL_WINDOW_HIDDEN);
    SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    SDL_RendererInfo info{};
    if (!sdl || SDL_GetRendererInfo(sdl, &info) != 0 || !(info.flags & SDL_RENDERER_ACCELERATED)) {
        const std::string why = SDL_GetError();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (window) SDL_DestroyWindow(window);
        GTEST_SKIP() << "no accelerated renderer on this machine: " << why;
    }
    Picture gpu;
    {
        SdlRenderer r(sdl);
        r.render(*w);
        ASSERT_TRUE(r.read_pixels(gpu)) << SDL_GetError();
    }
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    ASSERT_EQ(gpu.width, soft.width);
    ASSERT_EQ(gpu.height, soft.height);

    // The two sample textures differently (nearest against linear), so single pixels along edges differ: compare
    // the mean colour of each 8 x 8 block, where that washes out and a wrong tint, fade, size or place does not.
    constexpr int kBlock = 8;
    double worst = 0, sum = 0;
    int blocks = 0;
    for (int by = 0; by + kBlock <= soft.height; by += kBlock)
        for (int bx = 0; bx + kBlock <= soft.width; bx += kBlock) {
            for (int c = 0; c < 3; ++c) {
                double d = 0;
                for (int y = by; y < by + kBlock; ++y)
                    for (int x = bx; x < bx + kBlock; ++x) {
                        const std::size_t i = (static_cast<std::size_t>(y) * soft.width + x) * 4 + c;
                        d += soft.rgba[i] - gpu.rgba[i];
                    }
                d = std::abs(d) / (kBlock * kBlock);
                worst = std::max(worst, d);
                sum += d;
            }
            ++blocks;
        }
    EXPECT_LE(sum / (blocks * 3), 1.2) << "mean block difference per channel, of 255 (" << info.name << ")";
    EXPECT_LE(worst, 45.0) << "largest block difference, of 255 (" << info.name << ")";
}

}  // namespace
}  // namespace fireline_test
