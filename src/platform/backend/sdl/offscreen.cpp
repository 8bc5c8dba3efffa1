/*
 * Draws worlds into a memory surface through SDL's software renderer. The constructor builds
 * surface, SDL renderer and SdlRenderer in turn, each only if the one before succeeded, so ok()
 * needs to look at the last alone. offscreen_drawing() wraps this in a hook that makes a fresh
 * target for each world.
 */
#include "platform/backend/sdl/offscreen.h"

#include <SDL.h>

#include <string>

#include "platform/world.h"

namespace platform {

OffscreenTarget::OffscreenTarget(int width, int height, SdlRendererOptions options) : width_(width), height_(height) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) sdl_ = SDL_CreateSoftwareRenderer(surface_);
    if (sdl_) renderer_ = std::make_unique<SdlRenderer>(sdl_, std::move(options));
    if (renderer_) renderer_->draw_into(surface_);
}

OffscreenTarget::~OffscreenTarget() {
    // Reverse order of creation: each of these uses the next.
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
}

void OffscreenTarget::attach(World& w) {
    if (!renderer_) return;
    w.set_screen(width_, height_);
    renderer_->attach(w);
}

std::function<void(World&)> offscreen_drawing(SdlRendererOptions options) {
    // std::function needs a copyable callable, which a captured unique_ptr would prevent; copies
    // of the hook share this one slot.
    auto target = std::make_shared<std::unique_ptr<OffscreenTarget>>();
    return [target, options](World& w) {
        // One target per world: the last world has ended (or is about to) when the next one is made.
        *target = std::make_unique<OffscreenTarget>(w.screen_width(), w.screen_height(), options);
        if ((*target)->ok()) {
            (*target)->attach(w);
        } else {
            w.log().error("draw: cannot make a " + std::to_string(w.screen_width()) + "x" +
                          std::to_string(w.screen_height()) + " picture to draw on");
        }
    };
}

}  // namespace platform
