// Frame time of a busy scene at 1280 x 720 on SDL's software renderer: a few hundred sprites (a fifth of them
// turned), smoke and sparks, and a HUD with a counter that changes every frame. The goal is under 4 ms a frame.
// The other rows leave things out to show where the time goes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "platform/backend/sdl/sdl_renderer.h"
#include "platform/camera/camera_service.h"
#include "platform/particles/particle_system.h"
#include "platform/render/plane_renderer.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"

namespace {

using namespace platform;
using nlohmann::json;

constexpr int kWidth = 1280, kHeight = 720;

struct Screen {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<SdlRenderer> renderer;

    explicit Screen(bool accelerated) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
        if (window)
            sdl = SDL_CreateRenderer(window, -1, accelerated ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE);
        if (sdl) renderer = std::make_unique<SdlRenderer>(sdl);
    }
    ~Screen() {
        renderer.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

json particles(const char* name, std::vector<float> pos, float rate, float size, std::vector<float> colour, int order) {
    return {{"name", name},
            {"position", pos},
            {"components",
             {{{"type", "ParticleSystem"},
               {"rateOverTime", rate},
               {"startLifetime", {1.5, 2.5}},
               {"startSpeed", {0.5, 2}},
               {"startSize", {size * 0.5f, size}},
               {"startColor", colour},
               {"endColor", {colour[0], colour[1], colour[2], 0}},
               {"gravity", -0.3},
               {"sortingOrder", order},
               {"seed", 11}}}}};
}

struct SceneMix {
    int sprites;
    int turned_percent;
    bool particles, hud, backdrop;
};

// The bench scene with its camera showing 10 units of height.
void scene_with_camera(World& w) {
    w.create_scene("bench");
    w.build({{"name", "Main Camera"},
             {"tag", "MainCamera"},
             {"position", {0, 0, -10}},
             {"components", {{{"type", "Camera"}, {"orthographicSize", 5}}}}},
            nullptr, "bench");
}

void build_scene(World& w, const SceneMix& mix) {
    scene_with_camera(w);
    const char* paths[] = {"sample/red",    "sample/green", "sample/blue",
                           "sample/square", "sample/arrow", "sample/crate"};
    std::uint32_t seed = 12345;
    auto rnd = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < mix.sprites; ++i) {
        const float x = -8.5f + 17 * rnd(), y = -4.5f + 9 * rnd(), s = 0.3f + 0.9f * rnd();
        w.build({{"name", "s" + std::to_string(i)},
                 {"position", {x, y, 0}},
                 {"rotation", {0, 0, rnd() * 100 < static_cast<float>(mix.turned_percent) ? 360 * rnd() : 0}},
                 {"scale", {s, s, 1}},
                 {"components",
                  {{{"type", "SpriteRenderer"},
                    {"sprite", paths[i % 6]},
                    {"sortingOrder", i % 7},
                    {"color", {1, 1, 1, rnd() < 0.3f ? 0.6 : 1.0}}}}}},
                nullptr, "bench");
    }
    if (mix.particles) {
        w.build(particles("smoke", {-3, -2, 0}, 60, 1.2f, {0.8f, 0.8f, 0.8f, 0.5f}, 3), nullptr, "bench");
        w.build(particles("sparks", {2, 0, 0}, 80, 0.2f, {1, 0.8f, 0.3f, 1}, 8), nullptr, "bench");
    }
    if (mix.backdrop) {
        // The menus' and the gun view's full-screen picture behind everything: an opaque image.
        w.build({{"name", "Backdrop"},
                 {"components", {{{"type", "Canvas"}, {"sortingOrder", -1}}}},
                 {"children",
                  {{{"name", "bg"},
                    {"components",
                     {{{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}},
                      {{"type", "Image"}, {"sprite", "loading/bg"}}}}}}}},
                nullptr, "bench");
    }
    if (!mix.hud) return;

    json hud = {{"name", "HUD"}, {"components", {{{"type", "Canvas"}}}}, {"children", json::array()}};
    const char* labels[] = {"Rounds", "Selector: FIRE", "Zoom x2", "Settings"};
    for (int i = 0; i < 4; ++i)
        hud["children"].push_back(
            {{"name", std::string("label") + std::to_string(i)},
             {"components",
              {{{"type", "RectTransform"},
                {"anchorMin", {0, 1}},
                {"anchorMax", {0, 1}},
                {"pivot", {0, 1}},
                {"anchoredPosition", {40, -40 - 70 * i}},
                {"sizeDelta", {600, 60}}},
               {{"type", "Text"}, {"text", labels[i]}, {"fontSize", 44}, {"color", {1, 1, 1, 1}}}}}});
    for (int i = 0; i < 8; ++i)
        hud["children"].push_back(
            {{"name", std::string("button") + std::to_string(i)},
             {"components",
              {{{"type", "RectTransform"},
                {"anchorMin", {1, 0}},
                {"anchorMax", {1, 0}},
                {"pivot", {1, 0}},
                {"anchoredPosition", {-30, 30 + 120 * i}},
                {"sizeDelta", {100, 100}}},
               {{"type", "Image"}, {"sprite", "sample/square"}, {"color", {0.2, 0.2, 0.2, 0.7}}}}}});
    hud["children"].push_back({{"name", "counter"},
                               {"components",
                                {{{"type", "RectTransform"},
                                  {"anchorMin", {0.5, 0}},
                                  {"anchorMax", {0.5, 0}},
                                  {"pivot", {0.5, 0}},
                                  {"anchoredPosition", {0, 40}},
                                  {"sizeDelta", {400, 100}}},
                                 {{"type", "Text"},
                                  {"text", "200"},
                                  {"fontSize", 80},
                                  {"alignment", "middleCenter"},
                                  {"color", {1, 0.9, 0.2, 1}}}}}});
    w.build(hud, nullptr, "bench");
}

void run_frames(benchmark::State& state, bool accelerated) {
    Screen screen(accelerated);
    if (!screen.renderer) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(screen.sdl, &info);
    state.SetLabel(info.name);
    World w(WorldConfig{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, {}, kWidth, kHeight});
    const SceneMix mix{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0,
                       state.range(3) != 0, state.range(4) != 0};
    build_scene(w, mix);
    screen.renderer->attach(w);
    GameObject* counter_object = w.find_path("HUD/counter");
    auto* counter = counter_object ? counter_object->get<Text>() : nullptr;
    // Let the smoke fill in before timing.
    for (int i = 0; i < 120; ++i) w.step(1.0 / 60);
    int rounds = 200;
    for (auto _ : state) {
        if (counter) counter->set_text(std::to_string(rounds = rounds > 0 ? rounds - 1 : 200));
        w.step(1.0 / 60);
        if (accelerated) {
            // Wait for the GPU to finish the frame, or only the queueing of its commands is timed.
            std::uint32_t px = 0;
            SDL_Rect one{0, 0, 1, 1};
            SDL_RenderReadPixels(screen.sdl, &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
        }
        screen.renderer->present();
    }
    std::size_t live = 0;
    w.each_object([&](GameObject& o) {
        if (auto* ps = o.get<ParticleSystem>()) live += ps->alive();
    });
    state.counters["particles"] = static_cast<double>(live);
    state.counters["errors"] = static_cast<double>(std::count_if(
        w.log().lines().begin(), w.log().lines().end(), [](const LogLine& l) { return l.level == LogLevel::error; }));
    screen.renderer->detach(w);
}
void BM_FrameSoftware1280x720(benchmark::State& state) { run_frames(state, false); }
// SDL's first accelerated renderer: OpenGL on a GPU; on a machine without one, Mesa's CPU rasteriser.
void BM_FrameAccelerated1280x720(benchmark::State& state) { run_frames(state, true); }

// The camera background alone, as the gun view shows a 1280 x 720 feed: a 10 x 10 plane scaled to cover the
// screen (camera size 5), the feed's square crop (texture scale 0.5625). Rows: no plane (the empty frame, the
// baseline), a new picture every frame that costs nothing to make (what the renderer spends), the synthetic
// camera (its test pattern copied each frame too), and the same picture again (nothing new arrived).
struct BumpedPicture final : Texture {
    std::shared_ptr<Picture> pic = std::make_shared<Picture>();
    std::uint64_t v = 1;
    BumpedPicture() {
        pic->width = kWidth, pic->height = kHeight;
        pic->rgba.resize(static_cast<std::size_t>(kWidth) * kHeight * 4);
        for (std::size_t i = 0; i < pic->rgba.size(); ++i) pic->rgba[i] = static_cast<std::uint8_t>(i * 7 / 5);
    }
    std::shared_ptr<const Picture> picture() const override { return pic; }
    std::uint64_t version() const override { return v; }
};

void BM_CameraPlaneSoftware1280x720(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));  // 0 no plane, 1 new picture, 2 synthetic camera, 3 same picture
    Screen screen(false);
    if (!screen.renderer) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    World w(WorldConfig{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, {}, kWidth, kHeight});
    scene_with_camera(w);
    std::shared_ptr<BumpedPicture> bumped;
    std::shared_ptr<WebCamTexture> feed;
    if (mode != 0) {
        const float k = 2.0f * 5 / kHeight * kWidth / 10;  // the plane fit at 16:9
        GameObject* o =
            w.build({{"name", "camera_background"},
                     {"position", {0, 0, 5}},
                     {"scale", {k, k, 1}},
                     {"components", {{{"type", "PlaneRenderer"}, {"size", {10, 10}}, {"sortingOrder", -90}}}}},
                    nullptr, "bench");
        auto* plane = o->get<PlaneRenderer>();
        plane->material.mainTextureScale = {static_cast<float>(kHeight) / kWidth, 1};
        if (mode == 2) {
            auto& cams = w.service<CameraService>();
            synthetic_cameras(cams).add({"test-pattern", true, kWidth, kHeight, 0, 0});
            feed = cams.create("test-pattern");
            feed->Play();
            plane->material.mainTexture = feed;
        } else {
            plane->material.mainTexture = bumped = std::make_shared<BumpedPicture>();
        }
    }
    screen.renderer->attach(w);
    for (int i = 0; i < 10; ++i) w.step(1.0 / 60), screen.renderer->present();
    const auto uploads = screen.renderer->live_uploads();
    for (auto _ : state) {
        if (bumped && mode == 1) ++bumped->v;
        w.step(1.0 / 60);
        screen.renderer->present();
    }
    state.counters["scaled"] = benchmark::Counter(static_cast<double>(screen.renderer->live_uploads() - uploads),
                                                  benchmark::Counter::kAvgIterations);
    screen.renderer->detach(w);
}
BENCHMARK(BM_CameraPlaneSoftware1280x720)->ArgName("plane")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FrameAccelerated1280x720)
    ->ArgNames({"sprites", "turned", "particles", "hud", "backdrop"})
    ->Args({300, 20, 1, 1, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameSoftware1280x720)
    ->ArgNames({"sprites", "turned", "particles", "hud", "backdrop"})
    ->Args({300, 20, 1, 1, 0})  // the fixture scene
    ->Args({300, 20, 1, 1, 1})  // the same over a full-screen picture, as the game draws it
    ->Args({100, 20, 1, 1, 0})
    ->Args({300, 0, 0, 0, 0})  // upright sprites alone
    ->Args({300, 20, 0, 0, 0})
    ->Args({300, 100, 0, 0, 0})
    ->Args({0, 0, 1, 0, 0})  // smoke and sparks alone
    ->Args({0, 0, 0, 1, 0})  // the HUD alone
    ->Args({0, 0, 0, 0, 1})  // the full-screen picture alone
    ->Unit(benchmark::kMillisecond);

}  // namespace
