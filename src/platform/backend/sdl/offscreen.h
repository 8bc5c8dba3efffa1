#pragma once
// Drawing without any window: the software renderer on a surface of exactly the wanted size. Screenshots use it,
// so they come out at the size asked for whatever display (or none) the machine has.

#include <functional>
#include <memory>

#include "platform/backend/sdl/sdl_renderer.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace platform {

class OffscreenTarget {
public:
    OffscreenTarget(int width, int height, SdlRendererOptions options = {});
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    // Sets the world's screen to this size and makes this its renderer.
    void attach(World& w);
    SdlRenderer* renderer() const { return renderer_.get(); }

private:
    int width_, height_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
};

// For the scenario `draw` command: each world it is given draws every frame offscreen at that world's screen size
// (the benches pass a window's renderer options, so they time what a window does).
std::function<void(World&)> offscreen_drawing(SdlRendererOptions options = {});

}  // namespace platform
