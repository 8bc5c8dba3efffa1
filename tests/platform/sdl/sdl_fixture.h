/*
 * Draws a small world into a hidden SDL window and copies the screen back, so that tests can
 * compare pixel colours. OffscreenVideo starts SDL video, Offscreen owns the window with its
 * renderers, and RenderWorld attaches a World of the same size. A test adds objects, calls draw()
 * to step one frame and fill Offscreen::frame, then samples that copy, so a sample is as old as
 * the last grab. The renderer is detached before the world goes, and the world goes before the
 * screen.
 */
#pragma once
// An offscreen SDL window with the software renderer, a world drawn into it, and pixel reading.

#include <cstdlib>
#include <memory>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/backend/sdl/sdl_renderer.h"
#include "platform/image/picture.h"
#include "platform/particles/particle_system.h"
#include "platform/render/camera.h"
#include "platform/res/resources.h"
#include "platform/world.h"

namespace fireline_test {

using namespace platform;

constexpr double kFrame = 1.0 / 60.0;

struct Rgb {
    int r, g, b;
};

// The tolerance is per channel and inclusive: at 12, a red of 32 matches 20 and a red of 33 does
// not.
inline bool near(Rgb a, Rgb b, int tol = 12) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

inline std::ostream& operator<<(std::ostream& o, Rgb c) { return o << "(" << c.r << "," << c.g << "," << c.b << ")"; }

inline testing::AssertionResult looks(Rgb got, Rgb want, int tol = 12) {
    if (near(got, want, tol)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "pixel " << got << ", wanted " << want << " +-" << tol;
}
// Variadic because the preprocessor splits a braced Rgb{1, 2, 3} at its commas; __VA_ARGS__ joins
// the pieces again.
#define EXPECT_RGB(...) EXPECT_TRUE(looks(__VA_ARGS__))

// SDL video on the offscreen driver, up for one test.
struct OffscreenVideo {
    OffscreenVideo() {
        // Has to come before SDL_InitSubSystem(), which picks the driver; the 1 replaces a value
        // already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // The software renderer writes straight into the offscreen window's surface; no GL stand-in in between.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    ~OffscreenVideo() { stop(); }
    // Clearing ok makes a second call harmless, so a test may stop video early and the destructor
    // will not quit it twice.
    void stop() {
        if (ok) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ok = false;
    }
    bool ok = false;
};

struct Offscreen {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
    Picture frame;

    Offscreen(int w, int h, SdlRendererOptions options = {}) {
        // Each step runs only if the one before it worked, so a null renderer tells the caller
        // that setup failed.
        window = SDL_CreateWindow("test", 0, 0, w, h, SDL_WINDOW_HIDDEN);
        if (window) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (sdl) renderer = std::make_unique<SdlRenderer>(sdl, std::move(options));
    }
    ~Offscreen() {
        // Reverse order of creation: SdlRenderer was built on the SDL renderer, which in turn
        // belongs to the window.
        renderer.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (window) SDL_DestroyWindow(window);
    }
    bool grab() { return renderer->read_pixels(frame); }
    // Screen pixels with the origin at the bottom left, as the game counts them.
    Rgb at(int x, int y) const {
        // Picture rows run from the top down. With a height of 360, y = 0 reads row 359 and y =
        // 359 reads row 0.
        const int row = frame.height - 1 - y;
        // Four bytes a pixel, alpha ignored. x and y must lie inside a frame that grab() has
        // already filled.
        const std::uint8_t* p = &frame.rgba[(static_cast<std::size_t>(row) * frame.width + x) * 4];
        return {p[0], p[1], p[2]};
    }
};

// A world the size of the offscreen window, with the built sample sprites and a camera showing 10 units of height.
struct RenderWorld : ::testing::Test {
    // Declared first, so it is destroyed after the screen and the world.
    OffscreenVideo video;
    std::unique_ptr<Offscreen> screen;
    std::unique_ptr<World> w;
    // Owned by the world; null when make() was told to leave the camera out.
    Camera* camera = nullptr;

    static constexpr Rgb kBackground{20, 40, 60};

    void SetUp() override {
        ASSERT_TRUE(video.ok) << SDL_GetError();
        make(640, 360, true);
    }
    void TearDown() override {
        if (w && screen && screen->renderer) screen->renderer->detach(*w);
        w.reset();
        screen.reset();
    }

    // A test may call this again for another size or other options; the old world is detached and
    // dropped first.
    void make(int width, int height, bool with_camera, SdlRendererOptions options = {}) {
        if (w && screen && screen->renderer) screen->renderer->detach(*w);
        w.reset();
        screen = std::make_unique<Offscreen>(width, height, std::move(options));
        ASSERT_TRUE(screen->renderer) << SDL_GetError();
        w = std::make_unique<World>(WorldConfig{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, {}, width, height});
        w->create_scene("test");
        screen->renderer->attach(*w);
        camera = nullptr;
        if (with_camera) {
            // Half the view height is 5, hence 10 units from bottom to top. The background repeats
            // kBackground as fractions of 255.
            GameObject* cam = w->build({{"name", "Main Camera"},
                                        {"tag", "MainCamera"},
                                        {"position", {0, 0, -10}},
                                        {"components",
                                         {{{"type", "Camera"},
                                           {"orthographicSize", 5},
                                           {"backgroundColor", {20 / 255.0, 40 / 255.0, 60 / 255.0, 1}}}}}},
                                       nullptr, "test");
            camera = cam->get<Camera>();
        }
    }

    // Pixels per world unit with the camera above.
    float ppu() const { return static_cast<float>(screen->frame.height ? screen->frame.height : 360) / 10.0f; }

    GameObject* object(const nlohmann::json& doc) { return w->build(doc, nullptr, "test"); }

    // Big, soft, slow puffs that fade over ten seconds (smoke, steam), all emitted at once; spinning ones turn.
    GameObject* puffs(const std::string& name, std::vector<float> pos, std::vector<float> colour, int order, int seed,
                      int count, bool spinning) {
        // With no emission rate and no play on awake, emit() below supplies the particles. colour
        // needs at least three entries, since the end colour reuses them with alpha 0.
        nlohmann::json ps = {{"type", "ParticleSystem"}, {"playOnAwake", false},
                             {"rateOverTime", 0},        {"startLifetime", {10, 10}},
                             {"startSpeed", {0.2, 0.6}}, {"startSize", {2, 4}},
                             {"startColor", colour},     {"endColor", {colour[0], colour[1], colour[2], 0}},
                             {"sortingOrder", order},    {"seed", seed}};
        if (spinning) ps.update({{"startRotation", {10, 170}}, {"angularVelocity", {-40, 40}}});
        GameObject* o = object({{"name", name}, {"position", pos}, {"components", {ps}}});
        o->get<ParticleSystem>()->emit(count);
        return o;
    }

    GameObject* sprite(const std::string& name, const std::string& path, std::vector<float> pos, int order = 0,
                       nlohmann::json extra = nlohmann::json::object()) {
        nlohmann::json sr = {{"type", "SpriteRenderer"}, {"sprite", path}, {"sortingOrder", order}};
        // Merged last, so a key in extra replaces the sprite path or order set above.
        sr.update(extra);
        nlohmann::json doc = {{"name", name}, {"position", pos}, {"components", {sr}}};
        return object(doc);
    }

    void draw() {
        w->step(kFrame);
        ASSERT_TRUE(screen->grab()) << SDL_GetError();
    }

    // The screen pixel of a world point (camera at the origin, 36 pixels a unit at 640 x 360).
    Rgb world_at(float x, float y) const {
        // At 640 x 360 a unit is 36 pixels, so world (1, 0) lands on pixel (356, 180).
        const float unit = static_cast<float>(screen->frame.height) / 10.0f;
        return screen->at(static_cast<int>(static_cast<float>(screen->frame.width) / 2 + x * unit),
                          static_cast<int>(static_cast<float>(screen->frame.height) / 2 + y * unit));
    }

    int errors_containing(const std::string& text) const {
        int n = 0;
        for (const auto& l : w->log().lines())
            if (l.level == LogLevel::error && l.text.find(text) != std::string::npos) ++n;
        return n;
    }
};

}  // namespace fireline_test
